// The device's call history as the call log reads it: one entry per call,
// newest first. Plain C++ (no Qt), so the command-line tools can print it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelkova::platform {

// Where GNOME Calls keeps its history, below the XDG data folder.
inline constexpr char kCallHistoryInDataHome[] = "/calls/records.db";
// Where Plasma Mobile's dialer keeps its history: releases since 2024 use the
// first folder and move the second (older releases', Debian 12's) into it.
inline constexpr const char* kDialerHistoriesInDataHome[] = {"/plasma-dialer/calls.sqlite",
                                                             "/plasmaphonedialer/calls.sqlite"};

// Directions as the call log numbers them; a call the phone app logged
// without a direction is listed under "all" only.
enum CallDirection : int {
  kCallMissed = 0,
  kCallReceived = 1,
  kCallDialled = 2,
  kCallUnknownDirection = -1
};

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
  // `entries` as it was and, when `why` is given, says why in one line. On
  // success `why` names any part of the history that had to be left out
  // (empty when none). May be called from any thread, one call at a time.
  virtual bool Read(std::vector<CallHistoryEntry>& entries, std::string* why = nullptr) = 0;

  // The files that hold the history (or may, once the phone app has run),
  // for watching them; none when the history is not a file.
  virtual std::vector<std::string> FilePaths() const { return {}; }
};

}  // namespace zelkova::platform
