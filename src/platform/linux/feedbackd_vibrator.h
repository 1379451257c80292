// Vibration through the feedback daemon of Linux phones (feedbackd), which
// owns the motor and honours the user's feedback profile.
#pragma once

#include <QDBusConnection>
#include <QString>

#include "platform/vibration.h"

namespace zelkova::platform {

class FeedbackdVibrator : public Vibrator {
 public:
  // Asks `bus` (the session bus) once whether the daemon offers its haptic
  // interface; the answer is kept for the whole run.
  explicit FeedbackdVibrator(QDBusConnection bus, QString appId = QStringLiteral("zelkova"));

  bool Available() const override { return available_; }
  // One full-strength step of `milliseconds`. The call is sent without
  // waiting for the answer; the daemon stops the motor itself.
  void Vibrate(int milliseconds) override;

 private:
  QDBusConnection bus_;
  QString appId_;
  bool available_ = false;
};

}  // namespace zelkova::platform
