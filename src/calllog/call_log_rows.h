// The call log's rows: each call of the history that passes the direction
// filter, its texts formatted once when the history is read. Plain C++ (no
// Qt), shared by the call log window and `zelkova-lookup --call-log`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelkova {

namespace locdb {
class LocationDatabase;
}
namespace platform {
class CallHistory;
}

// A moment in local time, broken into calendar fields.
struct CallTime {
  int year = 0;
  int month = 0;
  int dayOfWeek = 0;  // 0 Sunday
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

struct CallLogRecord {
  std::u16string name;
  std::u16string number;  // exactly as logged: this is what is dialled
  CallTime endTime;
  std::u16string directionAndPlace;
  std::u16string duration;
  std::u16string nameType;
};

struct CallLogRow {
  CallLogRecord record;
  int colourTag = 0;
  // The history's key of the call, to find the row again after a reread.
  std::int64_t historyId = 0;
};

// What the rows show: every call, or the calls of one direction (0 missed,
// 1 received, 2 dialled).
struct CallLogFilter {
  int direction = 0;
  bool all = true;
};

// The direction's word ("未接", "已接", "拨出") and the colour tag of its
// rows (1, 3, 2); an empty word and tag 1 for any other direction.
std::u16string_view DirectionWord(int direction);
int ColourTag(int direction);

// The length of a call: "mm:ss" under an hour, else "hh:mm:ss" with the
// whole number of hours (a call of a day or more counts on past 24). An end
// before the start counts as no time at all.
std::u16string FormatDuration(std::int64_t startUtc, std::int64_t endUtc);

// `utc` (microseconds since 1970 UTC) in the local time zone.
CallTime LocalCallTime(std::int64_t utc);

// The end time as a row shows it: "MM-DD hh:mm".
std::u16string FormatEndTime(const CallTime& time);

// Reads the history and makes one row per call that passes `filter`, in the
// history's order, each number looked up (first match, punctuation
// stripped) in `database`. When the history cannot be read, returns false
// and leaves `rows` as they were (`why` says why when given).
// (`why` names any part of the history left out.) Safe on any thread while
// `database` is not reloaded.
bool ReadCallLog(platform::CallHistory& history, const locdb::LocationDatabase& database,
                 CallLogFilter filter, std::vector<CallLogRow>& rows, std::string* why = nullptr);

}  // namespace zelkova
