// Vibration through a vibration motor that the kernel exposes as an LED
// (sysfs LED class), switched by the one-shot "transient" trigger.
#pragma once

#include <QString>

#include "platform/vibration.h"

namespace zelkova::platform {

class LedVibrator : public Vibrator {
 public:
  // Picks the first LED under `ledsDir` (the LED class folder, e.g.
  // "/sys/class/leds") whose function is a vibrator ("vibrator",
  // "<device>:vibrator", ...) and that offers the transient trigger.
  explicit LedVibrator(const QString& ledsDir = QStringLiteral("/sys/class/leds"));

  bool Available() const override { return !led_.isEmpty(); }
  // Arms the transient trigger for `milliseconds`: the kernel switches the
  // motor on and back off by itself.
  void Vibrate(int milliseconds) override;

  // The chosen LED's folder; empty when none.
  QString LedPath() const { return led_; }

 private:
  QString led_;
};

}  // namespace zelkova::platform
