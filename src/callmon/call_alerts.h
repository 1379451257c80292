// The call alerts: a buzz when a followed call connects and one at a chosen
// second of every minute of the call.
#pragma once

#include <QTimer>
#include <QtGlobal>
#include <functional>
#include <vector>

#include "platform/telephony.h"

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

  // The second of the minute used when the stored one is no second of a
  // minute.
  static constexpr qint32 kDefaultSecondPerMin = 55;

  // A followed call connected: starts its minute alerts when PhoneAlert is
  // on (the newest connection is the one counted) and buzzes once when
  // ConnectAlert is on.
  void OnCallConnected(platform::CallHandle call);
  // A call disconnected: its minute alerts stop; those of a call still going
  // on carry on with that call's own count.
  void OnCallDisconnected(platform::CallHandle call);
  // One tick of the alert timer: buzzes when the next minute alert is due.
  void OnTimer();

  // True while the minute alerts are running.
  bool Timing() const;

 private:
  struct TimedCall {
    platform::CallHandle call;
    qint64 startMs;
    qint32 nextAlertSecond;  // seconds after connection of the next alert
  };

  const Settings& settings_;
  platform::Vibrator& vibrator_;
  MonotonicClock clock_;
  QTimer timer_;
  // In order of connection; the last one is counted.
  std::vector<TimedCall> timed_;
};

}  // namespace zelkova
