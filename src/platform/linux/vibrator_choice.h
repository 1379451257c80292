// Picks the vibration backend this machine has.
#pragma once

#include <QDBusConnection>
#include <QString>
#include <memory>

#include "platform/vibration.h"

namespace zelkova::platform {

// Where the backends look; tests point them at private buses and folders.
struct VibratorPlaces {
  QDBusConnection sessionBus = QDBusConnection::sessionBus();
  QString inputDir = QStringLiteral("/dev/input");
  QString ledsDir = QStringLiteral("/sys/class/leds");
};

// What a machine without a vibration motor has: never buzzes.
class NoVibrator : public Vibrator {
 public:
  bool Available() const override { return false; }
  void Vibrate(int) override {}
};

// The first available of: the feedback daemon, a force-feedback device, a
// vibrator LED; never buzzing when there is none. The daemon's answer comes
// later, from the event loop: until then (and without it) a buzz goes to the
// device or LED.
std::unique_ptr<Vibrator> ChooseVibrator(const VibratorPlaces& places = {});

}  // namespace zelkova::platform
