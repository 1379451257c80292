#include "callmon/call_alerts.h"

#include <algorithm>
#include <chrono>

#include "platform/log_categories.h"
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

void CallAlerts::OnCallConnected(platform::CallHandle call) {
  if (settings_.PhoneAlert != 0) {
    // 0 buzzes at the first tick, as documented for the field; anything past
    // 59 (a hand-edited settings file) would never or seldom come due.
    qint32 second = settings_.SecondPerMin;
    if (second < 0 || second > 59) second = kDefaultSecondPerMin;
    std::erase_if(timed_, [call](const TimedCall& timed) { return timed.call == call; });
    timed_.push_back({call, clock_(), second});
    // start() on a running timer restarts it: a second connection counts
    // from its own moment.
    timer_.start();
    qCInfo(lcVibration) << "minute alerts for call" << call << "at second" << second;
  }
  if (settings_.ConnectAlert != 0) vibrator_.Vibrate(kBuzzMilliseconds);
}

void CallAlerts::OnCallDisconnected(platform::CallHandle call) {
  auto it = std::find_if(timed_.begin(), timed_.end(),
                         [call](const TimedCall& timed) { return timed.call == call; });
  if (it == timed_.end()) return;
  const bool counted = std::next(it) == timed_.end();
  timed_.erase(it);
  if (timed_.empty()) {
    timer_.stop();
    return;
  }
  if (counted) {
    // The call counted before goes on from where its own minutes stand; the
    // alerts missed meanwhile are not made up for.
    TimedCall& resumed = timed_.back();
    const qint64 elapsed = (clock_() - resumed.startMs) / 1000;
    while (resumed.nextAlertSecond < elapsed) resumed.nextAlertSecond += 60;
  }
}

void CallAlerts::OnTimer() {
  if (timed_.empty()) return;
  TimedCall& counted = timed_.back();
  // Whole seconds since connection, as a time of day in seconds would give,
  // but from a clock that keeps counting past midnight.
  const qint64 elapsed = (clock_() - counted.startMs) / 1000;
  if (elapsed >= counted.nextAlertSecond) {
    counted.nextAlertSecond += 60;
    vibrator_.Vibrate(kBuzzMilliseconds);
  }
}

bool CallAlerts::Timing() const { return timer_.isActive(); }

}  // namespace zelkova
