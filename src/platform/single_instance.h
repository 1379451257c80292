// One running program per user: a later start hands over to the running one
// (which shows its window) and ends.
#pragma once

#include <functional>

namespace zelkova::platform {

class SingleInstance {
 public:
  enum class Claim {
    First,   // no other instance: this one now answers later starts
    Other,   // another instance runs and was asked to show its window
    Failed,  // neither could be arranged
  };

  virtual ~SingleInstance() = default;
  virtual Claim ClaimOrSignal() = 0;

  // Runs in the first instance whenever a later start asks for the window.
  std::function<void()> onShowRequested;
};

}  // namespace zelkova::platform
