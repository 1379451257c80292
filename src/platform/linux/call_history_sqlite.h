// GNOME Calls' call history: an SQLite file that GNOME Calls keeps writing
// while it runs, read here without ever changing it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/call_history.h"

namespace zelkova::platform {

class SqliteCallHistory : public CallHistory {
 public:
  // How long a read waits for GNOME Calls to finish writing.
  static constexpr int kDefaultBusyTimeoutMs = 500;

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
  std::string FilePath() const override { return path_; }

 private:
  std::string path_;
  int busyTimeoutMs_;
};

// A time as GNOME Calls stores it ("2024-05-01T08:30:15.250000Z", fraction
// optional, "Z" or a "+08:00" offset or nothing for UTC) in microseconds
// since 1970-01-01 UTC; none when the text is no such time.
std::optional<std::int64_t> ParseHistoryTime(std::string_view text);

}  // namespace zelkova::platform
