// A vibrator for tests: records every buzz instead of making one.
#pragma once

#include <vector>

#include "platform/vibration.h"

namespace zelkova::platform {

class FakeVibrator : public Vibrator {
 public:
  bool Available() const override { return available; }
  void Vibrate(int milliseconds) override {
    if (available) buzzes.push_back(milliseconds);
  }

  bool available = true;
  std::vector<int> buzzes;  // the length of each buzz, in order
};

}  // namespace zelkova::platform
