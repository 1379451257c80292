#include "callmon/call_alerts.h"

#include <chrono>

#include "platform/vibration.h"
#include "shell/settings.h"

namespace zelkova {

qint64 SteadyMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

CallAlerts::CallAlerts(const Settings& settings, platform::Vibrator& vibrator, MonotonicClock clock)
    : settings_(settings), vibrator_(vibrator), clock_(std::move(clock)) {
  timer_.setInterval(kTimerMilliseconds);
  QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { OnTimer(); });
}

void CallAlerts::OnCallConnected() {
  if (settings_.PhoneAlert != 0) {
    NextAlertSecond = settings_.SecondPerMin;
    callStartMs_ = clock_();
    // start() on a running timer restarts it: a second connection counts
    // from its own moment.
    timer_.start();
  }
  if (settings_.ConnectAlert != 0) vibrator_.Vibrate(kBuzzMilliseconds);
}

void CallAlerts::OnCallDisconnected() { timer_.stop(); }

void CallAlerts::OnTimer() {
  // Whole seconds since connection, as a time of day in seconds would give,
  // but from a clock that keeps counting past midnight.
  const qint64 elapsed = (clock_() - callStartMs_) / 1000;
  if (elapsed >= NextAlertSecond) {
    NextAlertSecond += 60;
    vibrator_.Vibrate(kBuzzMilliseconds);
  }
}

bool CallAlerts::Timing() const { return timer_.isActive(); }

}  // namespace zelkova
