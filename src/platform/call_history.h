// The device's call history as the call log reads it: one entry per call,
// newest first. Plain C++ (no Qt), so the command-line tools can print it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelkova::platform {

// Where GNOME Calls keeps its history, below the XDG data folder.
inline constexpr char kCallHistoryInDataHome[] = "/calls/records.db";

// Directions as the call log numbers them.
enum CallDirection : int { kCallMissed = 0, kCallReceived = 1, kCallDialled = 2 };

struct CallHistoryEntry {
  // The history's own key of the call; stays the same while the call's row
  // is updated, so a view can keep its selection across reads.
  std::int64_t id = 0;
  // Microseconds since 1970-01-01 00:00:00 UTC.
  std::int64_t startUtc = 0;
  std::int64_t endUtc = 0;
  int direction = kCallMissed;
  std::u16string number;  // exactly as logged; empty when unknown
  std::u16string name;
  std::u16string nameType;
};

class CallHistory {
 public:
  virtual ~CallHistory() = default;

  // Reads every call, newest first, into `entries`. On failure (the history
  // is missing, locked, damaged or unreadable) returns false, leaves
  // `entries` as it was and, when `why` is given, says why in one line.
  virtual bool Read(std::vector<CallHistoryEntry>& entries, std::string* why = nullptr) = 0;

  // The file that holds the history, for watching it; empty when the
  // history is not a file.
  virtual std::string FilePath() const { return {}; }
};

}  // namespace zelkova::platform
