// A call history held in memory for tests: delivers the entries it was
// given, in that order, or fails like a history that cannot be opened.
#pragma once

#include <atomic>
#include <utility>

#include "platform/call_history.h"

namespace zelkova::platform {

class FakeCallHistory : public CallHistory {
 public:
  explicit FakeCallHistory(std::vector<CallHistoryEntry> entries = {})
      : entries(std::move(entries)) {}

  bool Read(std::vector<CallHistoryEntry>& out, std::string* why = nullptr) override {
    ++readCount;
    if (failOpen) {
      if (why) *why = "cannot open the history";
      return false;
    }
    out = entries;
    if (why) why->clear();
    return true;
  }

  std::vector<CallHistoryEntry> entries;
  bool failOpen = false;
  std::atomic<int> readCount = 0;
};

}  // namespace zelkova::platform
