// Vibration through the feedback daemon of Linux phones (feedbackd), which
// owns the motor and honours the user's feedback profile.
#pragma once

#include <QDBusConnection>
#include <QString>
#include <functional>
#include <memory>

#include "platform/vibration.h"

namespace zelkova::platform {

class FeedbackdVibrator : public Vibrator {
 public:
  // Asks `bus` (the session bus) once whether the daemon offers its haptic
  // interface, without waiting for the answer (a daemon started on demand
  // or a wedged bus may take seconds); the answer is kept for the whole run.
  // Until it comes the vibrator is not available.
  explicit FeedbackdVibrator(QDBusConnection bus, QString appId = QStringLiteral("zelkova"));
  ~FeedbackdVibrator() override;

  bool Available() const override { return available_; }
  // True until the daemon answered (or the question timed out).
  bool Probing() const { return probe_ != nullptr; }
  // One full-strength step of `milliseconds`. The call is sent without
  // waiting for the answer; the daemon stops the motor itself.
  void Vibrate(int milliseconds) override;

 private:
  QDBusConnection bus_;
  QString appId_;
  bool available_ = false;
  std::unique_ptr<QObject> probe_;
};

}  // namespace zelkova::platform
