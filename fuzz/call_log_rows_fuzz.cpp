// Writes the rows of a GNOME Calls or Plasma dialer history file from the
// input, reads the file as the call log does and checks every row shown:
// the number exactly as logged, the rows of the chosen direction in the
// history's order, the direction's word and colour, a place that only the
// location database can have put there, an end time "MM-DD hh:mm" of a real
// calendar moment, and a duration "mm:ss" or "h+:mm:ss" (at most a year for
// the dialer, which counts seconds). Any pair of times goes through the
// formatting directly too.
//
// The input is text. Its first line is "<history> <filter> [<zone>]":
// history gnome, dialer, olddialer or times; filter all, missed, received
// or dialled; zone 0-3. Every further line is one row, its fields
// separated by '|':
//   gnome      target|inbound|start|answered|end
//   dialer     communicationWith|direction|callAttemptDuration|startedAt|duration
//   olddialer  number|time|duration|callType
//   times      microseconds|microseconds
// A field is NULL, an integer, "~" and a real, or else text, in which \\,
// \|, \n and \xHH stand for a backslash, a bar, a line feed and any byte.
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "../tests/calllog/history_entries.h"
#include "../tests/calllog/history_schemas.h"
#include "calllog/call_log_rows.h"
#include "locdb/database_source.h"
#include "locdb/from_abroad.h"
#include "locdb/location_database.h"
#include "locdb/utf.h"
#include "platform/linux/call_history_sqlite.h"
#include "work_dir.h"

namespace {

using zelkova::CallLogFilter;
using zelkova::CallLogRow;
using zelkova::CallTime;

[[noreturn]] void Fail(const char* what, std::u16string_view text = {}) {
  std::fprintf(stderr, "call_log_rows_fuzz: %s \"%s\"\n", what,
               zelkova::locdb::Utf16ToUtf8(text).c_str());
  std::abort();
}

// The call log test's database: places for 010, 0512, 138 and 0044.
const zelkova::locdb::LocationDatabase& Places() {
  static zelkova::locdb::LocationDatabase* db = [] {
    const std::string& dir = FuzzWorkDir();
    const zelkova::locdb::ConvertResult compiled =
        zelkova::locdb::CompileSource(zelkova::testing::kCallLogDatabase);
    if (compiled.error) std::abort();
    std::ofstream(dir + "86.dat", std::ios::binary) << compiled.output;
    auto* made = new zelkova::locdb::LocationDatabase(dir);
    if (!zelkova::locdb::ReloadDatabase(*made, dir + "user.dat", dir + "86.dat") ||
        !made->loaded()) {
      std::abort();
    }
    return made;
  }();
  return *db;
}

// Every place the rows may show: the database's answers, each after the
// mark of a call from abroad too, the mark alone, and nothing.
const std::set<std::u16string>& KnownPlaces() {
  static const std::set<std::u16string> places = [] {
    std::set<std::u16string> known = {u"", std::u16string(zelkova::locdb::kFromAbroadMark)};
    for (const char16_t* answer : {u"北京", u"江苏苏州", u"移动", u"英国"}) {
      known.insert(answer);
      known.insert(std::u16string(zelkova::locdb::kFromAbroadMark) + u" " + answer);
    }
    return known;
  }();
  return places;
}

struct Null {};
struct Real {
  double value;
};
using Value = std::variant<Null, std::int64_t, Real, std::string>;

Value ParseField(std::string_view field) {
  if (field == "NULL") return Null{};
  if (!field.empty() && field.size() < 32) {
    const std::string text(field);
    char* end = nullptr;
    errno = 0;
    if (text[0] == '~') {
      const double value = std::strtod(text.c_str() + 1, &end);
      if (*end == '\0' && end != text.c_str() + 1) return Real{value};
    } else {
      const long long value = std::strtoll(text.c_str(), &end, 10);
      if (*end == '\0' && errno == 0) return static_cast<std::int64_t>(value);
    }
  }
  std::string text;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\' || i + 1 == field.size()) {
      text += field[i];
      continue;
    }
    const char c = field[++i];
    if (c == 'n') {
      text += '\n';
    } else if (c == 'x' && i + 2 < field.size() &&
               std::isxdigit(static_cast<unsigned char>(field[i + 1])) &&
               std::isxdigit(static_cast<unsigned char>(field[i + 2]))) {
      text += static_cast<char>(std::stoi(std::string(field.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      text += c;
    }
  }
  return text;
}

std::vector<Value> ParseRow(std::string_view line) {
  std::vector<Value> fields;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= line.size(); ++i) {
    if (i < line.size() && line[i] == '\\') {
      ++i;
      continue;
    }
    if (i == line.size() || line[i] == '|') {
      fields.push_back(ParseField(line.substr(start, i - start)));
      start = i + 1;
    }
  }
  return fields;
}

void Bind(sqlite3_stmt* s, int column, const Value& value) {
  if (const auto* i = std::get_if<std::int64_t>(&value)) {
    sqlite3_bind_int64(s, column, *i);
  } else if (const auto* r = std::get_if<Real>(&value)) {
    sqlite3_bind_double(s, column, r->value);
  } else if (const auto* t = std::get_if<std::string>(&value)) {
    sqlite3_bind_text(s, column, t->data(), static_cast<int>(t->size()), SQLITE_TRANSIENT);
  } else {
    sqlite3_bind_null(s, column);
  }
}

void Exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(sqlite3_errmsg(db));
}

enum class Kind { Gnome, Dialer, OldDialer };

// Writes the history; returns, by row id, the number each row was given as
// valid UTF-8 text (what the row must show unchanged).
std::map<std::int64_t, std::u16string> WriteHistory(const std::string& path, Kind kind,
                                                    const std::vector<std::vector<Value>>& rows) {
  ::unlink(path.c_str());
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    Fail("cannot create the history");
  }
  Exec(db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN");
  const char* insert = nullptr;
  int columns = 0;
  switch (kind) {
    case Kind::Gnome:
      Exec(db, zelkova::testing::kGomVersion1);
      Exec(db, zelkova::testing::kGomVersion2);
      insert = "INSERT INTO calls (target, inbound, start, answered, \"end\") VALUES (?,?,?,?,?)";
      columns = 5;
      break;
    case Kind::Dialer:
      Exec(db, zelkova::testing::kDialerSchema);
      insert =
          "INSERT INTO History (protocol, communicationWith, direction, state, stateReason, "
          "callAttemptDuration, startedAt, duration) VALUES ('tel', ?, ?, 7, 4, ?, ?, ?)";
      columns = 5;
      break;
    case Kind::OldDialer:
      Exec(db, zelkova::testing::kOldDialerSchema);
      insert = "INSERT INTO History (number, time, duration, callType) VALUES (?,?,?,?)";
      columns = 4;
      break;
  }
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, insert, -1, &s, nullptr) != SQLITE_OK) Fail(sqlite3_errmsg(db));
  std::map<std::int64_t, std::u16string> numbers;
  for (const std::vector<Value>& row : rows) {
    sqlite3_reset(s);
    for (int c = 0; c < columns; ++c) {
      Bind(s, c + 1, c < static_cast<int>(row.size()) ? row[c] : Value(Null{}));
    }
    if (sqlite3_step(s) != SQLITE_DONE) Fail(sqlite3_errmsg(db));
    const auto* text = row.empty() ? nullptr : std::get_if<std::string>(&row[0]);
    if (text && text->find('\0') == std::string::npos) {
      if (const auto wide = zelkova::locdb::Utf8ToUtf16(*text)) {
        numbers[sqlite3_last_insert_rowid(db)] = *wide;
      }
    }
  }
  sqlite3_finalize(s);
  Exec(db, "COMMIT");
  sqlite3_close_v2(db);
  return numbers;
}

bool Digits(std::u16string_view text) {
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return false;
  }
  return !text.empty();
}

// "mm:ss" under an hour, else the hours (two digits at least, no zero
// before more) then ":mm:ss"; returns the hours.
std::int64_t CheckDuration(std::u16string_view d) {
  if (d.size() < 5 || d.size() > 26) Fail("a duration of odd length", d);
  const std::u16string_view tail = d.substr(d.size() - 5);
  if (!Digits(tail.substr(0, 2)) || tail[2] != u':' || !Digits(tail.substr(3)) || tail[0] > u'5' ||
      tail[3] > u'5') {
    Fail("a duration without its minutes and seconds", d);
  }
  if (d.size() == 5) return 0;
  const std::u16string_view hours = d.substr(0, d.size() - 6);
  if (d[d.size() - 6] != u':' || !Digits(hours) || hours.size() < 2 ||
      (hours.size() > 2 && hours[0] == u'0') || hours == u"00") {
    Fail("a duration with odd hours", d);
  }
  std::int64_t h = 0;
  for (char16_t c : hours) h = h * 10 + (c - u'0');
  return h;
}

// A calendar moment, or all zero when the time could not be broken down.
bool CheckCallTime(const CallTime& t) {
  if (t.year == 0 && t.month == 0 && t.day == 0) return false;
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.dayOfWeek < 0 ||
      t.dayOfWeek > 6 || t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 ||
      t.second < 0 || t.second > 60 || t.millisecond < 0 || t.millisecond > 999) {
    Fail("a local time outside the calendar", zelkova::FormatEndTime(t));
  }
  const std::u16string shown = zelkova::FormatEndTime(t);
  if (shown.size() != 11 || !Digits(shown.substr(0, 2)) || shown[2] != u'-' ||
      !Digits(shown.substr(3, 2)) || shown[5] != u' ' || !Digits(shown.substr(6, 2)) ||
      shown[8] != u':' || !Digits(shown.substr(9, 2))) {
    Fail("an end time not shown as MM-DD hh:mm", shown);
  }
  return true;
}

void CheckTimes(const std::vector<std::vector<Value>>& rows) {
  for (const std::vector<Value>& row : rows) {
    const auto* a = row.size() > 0 ? std::get_if<std::int64_t>(&row[0]) : nullptr;
    const auto* b = row.size() > 1 ? std::get_if<std::int64_t>(&row[1]) : nullptr;
    if (!a || !b) continue;
    const std::u16string duration = zelkova::FormatDuration(*a, *b);
    CheckDuration(duration);
    if (*b <= *a && duration != u"00:00") Fail("an end before the start takes time", duration);
    for (const std::int64_t utc : {*a, *b}) {
      const CallTime t = zelkova::LocalCallTime(utc);
      if (CheckCallTime(t)) {
        const std::int64_t micros = (utc % 1000000 + 1000000) % 1000000;
        if (t.millisecond != micros / 1000) Fail("milliseconds lost", zelkova::FormatEndTime(t));
      }
      // Whatever the fields, the text stays short.
      if (zelkova::FormatEndTime(t).size() > 47) Fail("an end time too long");
    }
  }
}

void CheckRows(Kind kind, CallLogFilter filter, const std::vector<std::vector<Value>>& rows) {
  const std::string path = FuzzWorkDir() + "history.db";
  const std::map<std::int64_t, std::u16string> numbers = WriteHistory(path, kind, rows);

  std::string why;
  const std::unique_ptr<zelkova::platform::CallHistory> history =
      zelkova::platform::CallHistoryOfFile(path, &why);
  if (!history) Fail("a history not recognised");
  std::vector<zelkova::platform::CallHistoryEntry> entries;
  if (!history->Read(entries, &why)) {
    Fail("a well-formed history not read", zelkova::locdb::Utf8ToUtf16(why).value_or(u"?"));
  }
  std::vector<CallLogRow> shown(1);
  if (!zelkova::ReadCallLog(*history, Places(), filter, shown, &why)) {
    Fail("a well-formed history without rows");
  }

  std::size_t next = 0;
  for (const zelkova::platform::CallHistoryEntry& entry : entries) {
    if (const auto it = numbers.find(entry.id); it != numbers.end() && it->second != entry.number) {
      Fail("a number not read as logged", entry.number);
    }
    if (!filter.all && entry.direction != filter.direction) continue;
    if (next == shown.size()) Fail("a call of the direction shown is missing");
    const CallLogRow& row = shown[next++];
    const zelkova::CallLogRecord& r = row.record;
    if (row.historyId != entry.id) Fail("rows out of the history's order");
    if (r.number != entry.number) Fail("a number not shown as logged", r.number);
    if (!r.name.empty() || !r.nameType.empty()) Fail("a contact from nowhere", r.name);

    const std::u16string_view word = zelkova::DirectionWord(entry.direction);
    const std::u16string_view dp = r.directionAndPlace;
    if (dp.substr(0, word.size()) != word || dp.size() <= word.size() || dp[word.size()] != u' ') {
      Fail("a direction word that is not the call's", dp);
    }
    if (row.colourTag != zelkova::ColourTag(entry.direction)) Fail("a colour not the call's", dp);
    const std::u16string place(dp.substr(word.size() + 1));
    if (!KnownPlaces().count(place)) Fail("a place the database does not have", place);
    if (entry.direction == zelkova::platform::kCallDialled &&
        place.find(zelkova::locdb::kFromAbroadMark) != std::u16string::npos) {
      Fail("a dialled call marked as from abroad", place);
    }

    const std::int64_t hours = CheckDuration(r.duration);
    // The dialer counts seconds, believed up to a year.
    if (kind != Kind::Gnome && hours > 366 * 24) Fail("a dialer call over a year", r.duration);
    if (!CheckCallTime(r.endTime)) Fail("a call that ends at no time");
    if (r.endTime.year < -1 || r.endTime.year > 10001) {
      Fail("an end beyond the years a history can write", zelkova::FormatEndTime(r.endTime));
    }
  }
  if (next != shown.size()) Fail("a row of another direction");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t firstEnd = std::min(input.find('\n'), input.size());
  const std::string_view first = input.substr(0, firstEnd);

  const std::size_t space = first.find(' ');
  const std::string_view kindName = first.substr(0, space);
  const std::string_view rest = space == std::string_view::npos ? "" : first.substr(space + 1);
  const std::string_view filterName = rest.substr(0, rest.find(' '));
  const std::string_view zone =
      rest.find(' ') == std::string_view::npos ? "" : rest.substr(rest.find(' ') + 1);

  // Zones without a zone file: none, Beijing, one with summer time and one
  // whose offset is no whole hour.
  static constexpr const char* kZones[] = {"UTC0", "CST-8", "EST5EDT,M3.2.0,M11.1.0",
                                           "<+1245>-12:45<+1345>,M9.5.0/2:45,M4.1.0/3:45"};
  const int zoneIndex = zone.size() == 1 && zone[0] >= '0' && zone[0] <= '3' ? zone[0] - '0' : 1;
  ::setenv("TZ", kZones[zoneIndex], 1);
  ::tzset();

  std::vector<std::vector<Value>> rows;
  for (std::size_t at = firstEnd + 1; at < input.size() && rows.size() < 64;) {
    const std::size_t end = std::min(input.find('\n', at), input.size());
    rows.push_back(ParseRow(input.substr(at, end - at)));
    at = end + 1;
  }

  CallLogFilter filter;
  if (filterName == "missed") {
    filter = {zelkova::platform::kCallMissed, false};
  } else if (filterName == "received") {
    filter = {zelkova::platform::kCallReceived, false};
  } else if (filterName == "dialled") {
    filter = {zelkova::platform::kCallDialled, false};
  }

  if (kindName == "gnome") {
    CheckRows(Kind::Gnome, filter, rows);
  } else if (kindName == "dialer") {
    CheckRows(Kind::Dialer, filter, rows);
  } else if (kindName == "olddialer") {
    CheckRows(Kind::OldDialer, filter, rows);
  } else if (kindName == "times") {
    CheckTimes(rows);
  }
  return 0;
}
