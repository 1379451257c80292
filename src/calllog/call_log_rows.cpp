#include "calllog/call_log_rows.h"

#include <cstdio>
#include <ctime>
#include <utility>

#include "locdb/from_abroad.h"
#include "locdb/location_database.h"
#include "locdb/number_punctuation.h"
#include "platform/call_history.h"

namespace zelkova {

namespace {

constexpr std::int64_t kMicrosPerSecond = 1000000;

// The same words as string-table entries 40191, 40193 and 40195; kept here
// too so the command-line tool needs no Qt.
constexpr std::u16string_view kDirectionWords[] = {u"未接", u"已接", u"拨出"};
constexpr int kColourTags[] = {1, 3, 2};

std::u16string Ascii(const char* text) {
  std::u16string out;
  for (; *text; ++text) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*text)));
  return out;
}

// Whole units of `divisor` in `value`, rounded down also below zero.
std::int64_t FloorDiv(std::int64_t value, std::int64_t divisor) {
  const std::int64_t q = value / divisor;
  return (value % divisor != 0 && value < 0) ? q - 1 : q;
}

}  // namespace

std::u16string_view DirectionWord(int direction) {
  return direction >= 0 && direction <= 2 ? kDirectionWords[direction] : std::u16string_view();
}

int ColourTag(int direction) {
  return direction >= 0 && direction <= 2 ? kColourTags[direction] : 1;
}

std::u16string FormatDuration(std::int64_t startUtc, std::int64_t endUtc) {
  // Unsigned: the difference of two far-apart times does not fit a signed
  // 64-bit count.
  const std::int64_t seconds =
      endUtc > startUtc ? static_cast<std::int64_t>((static_cast<std::uint64_t>(endUtc) -
                                                     static_cast<std::uint64_t>(startUtc)) /
                                                    kMicrosPerSecond)
                        : 0;
  const long long hours = seconds / 3600;
  const int minutes = static_cast<int>(seconds / 60 % 60);
  const int secs = static_cast<int>(seconds % 60);
  char text[32];
  if (hours != 0) {
    std::snprintf(text, sizeof text, "%.2lld:%.2d:%.2d", hours, minutes, secs);
  } else {
    std::snprintf(text, sizeof text, "%.2d:%.2d", minutes, secs);
  }
  return Ascii(text);
}

CallTime LocalCallTime(std::int64_t utc) {
  const std::time_t seconds = static_cast<std::time_t>(FloorDiv(utc, kMicrosPerSecond));
  std::tm local{};
  CallTime t;
  if (!::localtime_r(&seconds, &local)) return t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.dayOfWeek = local.tm_wday;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec;
  // From the remainder: the whole seconds in microseconds overflow at the
  // ends of the range.
  t.millisecond =
      static_cast<int>((utc % kMicrosPerSecond + kMicrosPerSecond) % kMicrosPerSecond / 1000);
  return t;
}

std::u16string FormatEndTime(const CallTime& time) {
  char text[48];
  std::snprintf(text, sizeof text, "%.2d-%.2d %.2d:%.2d", time.month, time.day, time.hour,
                time.minute);
  return Ascii(text);
}

namespace {

void MakeCallLogRows(std::vector<platform::CallHistoryEntry> entries,
                     const locdb::LocationDatabase& database, CallLogFilter filter,
                     std::vector<CallLogRow>& rows) {
  std::vector<CallLogRow> made;
  made.reserve(filter.all ? entries.size() : entries.size() / 2);
  std::u16string stripped, place;
  // The entries are read for these rows only: their texts move over.
  for (platform::CallHistoryEntry& entry : entries) {
    if (!filter.all && entry.direction != filter.direction) continue;
    const int direction = entry.direction;
    CallLogRow& row = made.emplace_back();
    row.colourTag = ColourTag(direction);
    row.historyId = entry.id;
    CallLogRecord& r = row.record;
    stripped = entry.number;
    locdb::StripNumberPunctuation(stripped);
    r.number = std::move(entry.number);
    r.endTime = LocalCallTime(entry.endUtc);
    r.duration = FormatDuration(entry.startUtc, entry.endUtc);
    r.name = std::move(entry.name);
    r.directionAndPlace = DirectionWord(direction);
    r.directionAndPlace += u' ';
    // Calls that came in from abroad are marked as the popup marks them.
    if (direction == platform::kCallDialled) {
      database.LookupFirst(stripped, place);
    } else {
      place = locdb::IncomingCallPlace(database, stripped);
    }
    r.directionAndPlace += place;
    r.nameType = std::move(entry.nameType);
  }
  rows.swap(made);
}

}  // namespace

bool ReadCallLog(platform::CallHistory& history, const locdb::LocationDatabase& database,
                 CallLogFilter filter, std::vector<CallLogRow>& rows, std::string* why) {
  std::vector<platform::CallHistoryEntry> entries;
  if (!history.Read(entries, why)) return false;
  MakeCallLogRows(std::move(entries), database, filter, rows);
  return true;
}

}  // namespace zelkova
