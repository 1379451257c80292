// The call alerts: a buzz when a followed call connects and one at a chosen
// second of every minute of the call.
#pragma once

#include <QTimer>
#include <QtGlobal>
#include <functional>

namespace zelkova {

class Settings;

namespace platform {
class Vibrator;
}

// Milliseconds from an arbitrary start that never jump: wall-clock changes
// and midnight do not disturb the minute count.
using MonotonicClock = std::function<qint64()>;
// The process's steady clock.
qint64 SteadyMilliseconds();

class CallAlerts {
 public:
  // Length of every buzz, in milliseconds.
  static constexpr int kBuzzMilliseconds = 300;
  // Period of the alert timer.
  static constexpr int kTimerMilliseconds = 1000;

  // `settings` and `vibrator` must outlive this object; the settings are read
  // when a call connects.
  CallAlerts(const Settings& settings, platform::Vibrator& vibrator,
             MonotonicClock clock = SteadyMilliseconds);
  CallAlerts(const CallAlerts&) = delete;
  CallAlerts& operator=(const CallAlerts&) = delete;

  // A followed call connected: starts the minute alerts when PhoneAlert is
  // on (restarting the count if they were running) and buzzes once when
  // ConnectAlert is on.
  void OnCallConnected();
  // A call disconnected: stops the minute alerts.
  void OnCallDisconnected();
  // One tick of the alert timer: buzzes when the next minute alert is due.
  void OnTimer();

  // True while the minute alerts are running.
  bool Timing() const;

 private:
  const Settings& settings_;
  platform::Vibrator& vibrator_;
  MonotonicClock clock_;
  QTimer timer_;
  qint64 callStartMs_ = 0;
  qint32 NextAlertSecond = 0;  // seconds after connection of the next alert
};

}  // namespace zelkova
