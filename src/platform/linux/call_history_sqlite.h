// The phone apps' call histories: SQLite files that GNOME Calls and Plasma
// Mobile's dialer keep writing while they run, read here without ever
// changing them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/call_history.h"

namespace zelkova::platform {

// How long a read waits for the phone app to finish writing.
inline constexpr int kDefaultHistoryBusyTimeoutMs = 500;

// GNOME Calls' history (table `calls`).
class SqliteCallHistory : public CallHistory {
 public:
  static constexpr int kDefaultBusyTimeoutMs = kDefaultHistoryBusyTimeoutMs;

  // $XDG_DATA_HOME/calls/records.db, with ~/.local/share when the variable
  // is unset or not absolute.
  static std::string DefaultPath();

  explicit SqliteCallHistory(std::string path = DefaultPath(),
                             int busyTimeoutMs = kDefaultBusyTimeoutMs);

  // A call's entry: inbound and never answered is missed, inbound and
  // answered is received, outbound is dialled. A call still in progress
  // (no end yet) ends at its last known moment, so it shows at once and is
  // corrected by the next read. Rows without a readable start are skipped.
  bool Read(std::vector<CallHistoryEntry>& entries, std::string* why = nullptr) override;
  std::vector<std::string> FilePaths() const override { return {path_}; }

 private:
  std::string path_;
  int busyTimeoutMs_;
};

// Plasma Mobile's dialer's history (table `History`): the first of `paths`
// that exists, as the dialer itself uses the newer folder once it exists.
class DialerCallHistory : public CallHistory {
 public:
  // $XDG_DATA_HOME/plasma-dialer/calls.sqlite, then the older
  // $XDG_DATA_HOME/plasmaphonedialer/calls.sqlite.
  static std::vector<std::string> DefaultPaths();

  explicit DialerCallHistory(std::vector<std::string> paths = DefaultPaths(),
                             int busyTimeoutMs = kDefaultHistoryBusyTimeoutMs);

  // The dialer keeps ModemManager's direction (1 incoming, 2 outgoing) and
  // counts a call's seconds while it rings (callAttemptDuration, incoming
  // calls only) and while it is connected (duration). Like the dialer's own
  // list: incoming with no connected second is missed, incoming otherwise
  // received, outgoing dialled. Its start is local time; it ends when the
  // longer of the two counts does. Files from before 2021 (`number`,
  // `callType`, `time` in milliseconds) read the same.
  bool Read(std::vector<CallHistoryEntry>& entries, std::string* why = nullptr) override;
  std::vector<std::string> FilePaths() const override { return paths_; }

 private:
  std::vector<std::string> paths_;
  int busyTimeoutMs_;
};

// Every history the phone apps of this machine keep, merged.
std::unique_ptr<CallHistory> DeviceCallHistory(int busyTimeoutMs = kDefaultHistoryBusyTimeoutMs);

// The history in the file at `path`, of whichever phone app its tables say;
// none (with `why`) when it cannot be opened or is no history this program
// knows.
std::unique_ptr<CallHistory> CallHistoryOfFile(const std::string& path, std::string* why,
                                               int busyTimeoutMs = kDefaultHistoryBusyTimeoutMs);

// How a time that names no zone is meant.
enum class UnzonedTime { Utc, Local };

// A time as the phone apps store it ("2024-05-01T08:30:15.250000Z", fraction
// optional, "Z" or a "+08:00" offset or nothing) in microseconds since
// 1970-01-01 UTC; none when the text is no such time.
std::optional<std::int64_t> ParseHistoryTime(std::string_view text,
                                             UnzonedTime unzoned = UnzonedTime::Utc);

}  // namespace zelkova::platform
