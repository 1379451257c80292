#include "platform/linux/vibrator_choice.h"

#include "platform/linux/feedbackd_vibrator.h"
#include "platform/linux/force_feedback_vibrator.h"
#include "platform/linux/led_vibrator.h"
#include "platform/log_categories.h"

namespace zelkova::platform {

namespace {

// The daemon once it answered that it can buzz, the machine's own motor
// otherwise.
class PreferredVibrator : public Vibrator {
 public:
  PreferredVibrator(std::unique_ptr<FeedbackdVibrator> daemon, std::unique_ptr<Vibrator> local)
      : daemon_(std::move(daemon)), local_(std::move(local)) {}
  bool Available() const override { return daemon_->Available() || local_->Available(); }
  void Vibrate(int milliseconds) override {
    // The daemon comes first: it owns the motor on phones that run it and
    // knows whether the user silenced feedback.
    if (daemon_->Available()) {
      daemon_->Vibrate(milliseconds);
    } else {
      local_->Vibrate(milliseconds);
    }
  }

 private:
  std::unique_ptr<FeedbackdVibrator> daemon_;
  std::unique_ptr<Vibrator> local_;
};

std::unique_ptr<Vibrator> LocalVibrator(const VibratorPlaces& places) {
  if (auto device = std::make_unique<ForceFeedbackVibrator>(places.inputDir); device->Available()) {
    qCInfo(lcVibration) << "vibration: a force-feedback device in" << places.inputDir;
    return device;
  }
  if (auto led = std::make_unique<LedVibrator>(places.ledsDir); led->Available()) {
    qCInfo(lcVibration) << "vibration: the LED" << led->LedPath();
    return led;
  }
  qCInfo(lcVibration) << "vibration: no force-feedback device nor vibrator LED";
  return std::make_unique<NoVibrator>();
}

}  // namespace

std::unique_ptr<Vibrator> ChooseVibrator(const VibratorPlaces& places) {
  return std::make_unique<PreferredVibrator>(std::make_unique<FeedbackdVibrator>(places.sessionBus),
                                             LocalVibrator(places));
}

}  // namespace zelkova::platform
