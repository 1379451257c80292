// The device's vibration motor: one short buzz on request.
#pragma once

namespace zelkova::platform {

class Vibrator {
 public:
  virtual ~Vibrator() = default;
  // False when this machine has no motor this backend can drive; Vibrate
  // then does nothing.
  virtual bool Available() const = 0;
  // Starts one buzz of `milliseconds` and returns at once; the buzz ends by
  // itself, so the caller's thread is never held up.
  virtual void Vibrate(int milliseconds) = 0;
};

}  // namespace zelkova::platform
