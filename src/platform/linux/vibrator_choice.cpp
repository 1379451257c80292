#include "platform/linux/vibrator_choice.h"

#include "platform/linux/feedbackd_vibrator.h"
#include "platform/linux/force_feedback_vibrator.h"
#include "platform/linux/led_vibrator.h"

namespace zelkova::platform {

std::unique_ptr<Vibrator> ChooseVibrator(const VibratorPlaces& places) {
  // The daemon comes first: it owns the motor on phones that run it and
  // knows whether the user silenced feedback.
  if (auto daemon = std::make_unique<FeedbackdVibrator>(places.sessionBus); daemon->Available())
    return daemon;
  if (auto device = std::make_unique<ForceFeedbackVibrator>(places.inputDir); device->Available())
    return device;
  if (auto led = std::make_unique<LedVibrator>(places.ledsDir); led->Available()) return led;
  return std::make_unique<NoVibrator>();
}

}  // namespace zelkova::platform
