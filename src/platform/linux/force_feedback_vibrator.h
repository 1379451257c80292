// Vibration through a kernel force-feedback device (an input event device
// that can rumble, as phone vibration motors are).
#pragma once

#include <QString>
#include <QTimer>

#include "platform/vibration.h"

namespace zelkova::platform {

class ForceFeedbackVibrator : public Vibrator {
 public:
  // Picks the first event device ("event<N>", lowest N first) under
  // `inputDir` that this user can open for writing and that can rumble.
  explicit ForceFeedbackVibrator(const QString& inputDir = QStringLiteral("/dev/input"));
  ~ForceFeedbackVibrator() override;
  ForceFeedbackVibrator(const ForceFeedbackVibrator&) = delete;
  ForceFeedbackVibrator& operator=(const ForceFeedbackVibrator&) = delete;

  bool Available() const override { return !device_.isEmpty(); }
  // Uploads a rumble effect of `milliseconds` and plays it. The device is
  // kept open until the effect has run: closing it erases the effect.
  void Vibrate(int milliseconds) override;

  // The chosen device; empty when none.
  QString DevicePath() const { return device_; }
  // True when `path` is an event device that can rumble.
  static bool CanRumble(const QString& path);

 private:
  void Release();

  QString device_;
  int playingFd_ = -1;
  QTimer release_;
};

}  // namespace zelkova::platform
