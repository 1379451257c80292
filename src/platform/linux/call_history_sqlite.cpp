/*
 * Reads the SQLite call histories of GNOME Calls and of Plasma's dialer, old and new layout, as
 * one kind of entry. ReadFile opens the database read-only and calls a reader, which picks the
 * query; ReadRows steps through the result, lets a row function turn each row into an entry with
 * UTC microseconds, and sorts. Rows gather in a local vector that reaches the caller only on
 * success. The row functions address columns by position, so a query and its row function must
 * change together.
 */
#include "platform/linux/call_history_sqlite.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

#include "locdb/xdg_dirs.h"
#include "platform/call_history_merge.h"

namespace zelkova::platform {

namespace {

// Only the columns every version of GNOME Calls' history has: files written
// before it added `protocol` read the same. Nothing from outside goes into
// any of these texts.
constexpr const char* kGnomeQuery =
    "SELECT id, target, inbound, start, answered, \"end\" FROM calls WHERE start IS NOT NULL";
// The dialer's history since 2021, and before.
constexpr const char* kDialerQuery =
    "SELECT id, communicationWith, direction, callAttemptDuration, duration, startedAt "
    "FROM History";
// Recasts the old layout in the newer one's columns, so that DialerRow serves both: call types 0
// and 1 become incoming (1), 2 stays outgoing, anything else becomes 0, which DialerRow lists as
// unknown. The constant 0 stands for the ringing seconds.
constexpr const char* kOldDialerQuery =
    "SELECT id, number, CASE callType WHEN 0 THEN 1 WHEN 1 THEN 1 WHEN 2 THEN 2 ELSE 0 END, "
    "0, duration, time FROM History";
constexpr const char* kTables = "SELECT name FROM sqlite_master WHERE type = 'table'";
constexpr const char* kDialerColumns = "SELECT name FROM pragma_table_info('History')";

// ModemManager's call directions, as the dialer stores them.
constexpr int kDialerIncoming = 1;
constexpr int kDialerOutgoing = 2;
// A call's counted seconds are believed up to a year.
constexpr std::int64_t kLongestCallSeconds = 366LL * 24 * 3600;

struct CloseDatabase {
  // close_v2 puts off the real close while a statement is still open, so a statement that outlives
  // its connection does no harm.
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct FinalizeStatement {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};

std::u16string Text16(sqlite3_stmt* s, int column) {
  const void* text = sqlite3_column_text16(s, column);
  if (!text) return {};
  // Asked after the text call, which may convert the value to UTF-16; the size is that of the
  // converted text, in bytes. Using it instead of looking for a terminator keeps embedded zero
  // units.
  const auto bytes = static_cast<std::size_t>(sqlite3_column_bytes16(s, column));
  return std::u16string(static_cast<const char16_t*>(text), bytes / sizeof(char16_t));
}

std::optional<std::int64_t> Time(sqlite3_stmt* s, int column,
                                 UnzonedTime unzoned = UnzonedTime::Utc) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
  // A NULL column is no time, the same as text that does not parse.
  if (!text) return std::nullopt;
  return ParseHistoryTime({text, static_cast<std::size_t>(sqlite3_column_bytes(s, column))},
                          unzoned);
}

// Reads `count` digits at `pos` into `value`.
bool Digits(std::string_view t, std::size_t& pos, int count, int& value) {
  // On failure `pos` stays where it was, though `value` may already be overwritten.
  if (pos + count > t.size()) return false;
  value = 0;
  for (int i = 0; i < count; ++i) {
    const char c = t[pos + i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  pos += count;
  return true;
}

// Moves on only when `c` is there, so a caller may ignore the result to skip an optional
// character.
bool Expect(std::string_view t, std::size_t& pos, char c) {
  if (pos >= t.size() || t[pos] != c) return false;
  ++pos;
  return true;
}

// A local calendar time as a moment. Left to decide (tm_isdst -1), mktime
// reads the hour that repeats when summer time ends as its previous call
// did, so the same row could move between two reads: each reading is tried
// and the earlier one kept. A time the clock skipped reads as standard time.
std::time_t LocalToUtc(int year, int month, int day, int hour, int minute, int second) {
  const auto make = [&](int dst, bool& exact) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = dst;
    const std::time_t when = std::mktime(&t);
    // mktime rewrites the fields to a time that exists. If they come back changed, this time does
    // not occur under the given summer-time flag, and the result is not exact.
    exact = when != static_cast<std::time_t>(-1) && t.tm_isdst == dst && t.tm_year == year - 1900 &&
            t.tm_mon == month - 1 && t.tm_mday == day && t.tm_hour == hour && t.tm_min == minute &&
            t.tm_sec == second;
    return when;
  };
  bool summerExact = false, standardExact = false;
  const std::time_t summer = make(1, summerExact);
  const std::time_t standard = make(0, standardExact);
  // In Berlin, 02:30 on 27 October 2024 happens twice: as summer time it is 00:30 UTC, as standard
  // time 01:30 UTC. Both are exact, and the earlier is returned.
  if (summerExact && (!standardExact || summer < standard)) return summer;
  return standard;
}

}  // namespace

// Moves one position through the text: date, 'T' or a blank, time, optional fraction, optional
// zone. "2024-03-01T12:00:00.5+01:00" is 11:00:00.5 UTC and gives 1709290800500000.
std::optional<std::int64_t> ParseHistoryTime(std::string_view t, UnzonedTime unzoned) {
  std::size_t pos = 0;
  int year, month, day, hour, minute, second;
  if (!Digits(t, pos, 4, year) || !Expect(t, pos, '-') || !Digits(t, pos, 2, month) ||
      !Expect(t, pos, '-') || !Digits(t, pos, 2, day)) {
    return std::nullopt;
  }
  if (pos >= t.size() || (t[pos] != 'T' && t[pos] != ' ')) return std::nullopt;
  ++pos;
  if (!Digits(t, pos, 2, hour) || !Expect(t, pos, ':') || !Digits(t, pos, 2, minute) ||
      !Expect(t, pos, ':') || !Digits(t, pos, 2, second)) {
    return std::nullopt;
  }
  // A leap second is kept as the last second of its minute.
  if (hour > 23 || minute > 59 || second > 60) return std::nullopt;
  second = std::min(second, 59);

  std::int64_t micro = 0;
  if (pos < t.size() && t[pos] == '.') {
    ++pos;
    // Each digit is worth a tenth of the one before: ".5" gives 500000. After six digits the scale
    // is 0, so further ones are consumed but add nothing: ".123456789" gives 123456.
    int scale = 100000, digits = 0;
    for (; pos < t.size() && t[pos] >= '0' && t[pos] <= '9'; ++pos, ++digits) {
      micro += (t[pos] - '0') * scale;
      scale /= 10;
    }
    if (digits == 0) return std::nullopt;
  }

  int offsetMinutes = 0;
  bool zoned = true;
  if (pos < t.size() && t[pos] == 'Z') {
    ++pos;
  } else if (pos < t.size() && (t[pos] == '+' || t[pos] == '-')) {
    const int sign = t[pos++] == '-' ? -1 : 1;
    int oh, om = 0;
    if (!Digits(t, pos, 2, oh)) return std::nullopt;
    // Minutes and their colon are optional: "+01", "+0130" and "+01:30" are all taken, but "+01:"
    // is refused.
    if (pos < t.size()) {
      Expect(t, pos, ':');
      if (!Digits(t, pos, 2, om)) return std::nullopt;
    }
    if (oh > 23 || om > 59) return std::nullopt;
    // Minutes ahead of UTC, to be subtracted later: "-05:30" gives -330, which moves the moment
    // 330 minutes forward.
    offsetMinutes = sign * (oh * 60 + om);
  } else {
    zoned = false;
  }
  // Leftover text makes the whole time invalid instead of being ignored.
  if (pos != t.size()) return std::nullopt;

  using namespace std::chrono;
  const year_month_day date{std::chrono::year{year}, std::chrono::month{unsigned(month)},
                            std::chrono::day{unsigned(day)}};
  // So far month and day are only known to be two digits each; this refuses month 13 or 30
  // February.
  if (!date.ok()) return std::nullopt;
  // `unzoned` matters only for text without a zone; a stated offset or 'Z' takes precedence.
  if (!zoned && unzoned == UnzonedTime::Local) {
    return static_cast<std::int64_t>(LocalToUtc(year, month, day, hour, minute, second)) * 1000000 +
           micro;
  }
  const std::int64_t seconds = sys_days{date}.time_since_epoch() / std::chrono::seconds{1} +
                               hour * 3600 + minute * 60 + second - offsetMinutes * 60;
  // Four-digit years keep the product near 2.5e17 at most, well inside 64 bits.
  return seconds * 1000000 + micro;
}

std::string SqliteCallHistory::DefaultPath() { return XdgDataHome() + kCallHistoryInDataHome; }

namespace {

using Database = std::unique_ptr<sqlite3, CloseDatabase>;
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// Opens the file at `path` for reading only; on failure says why.
Database OpenReadOnly(const std::string& path, int busyTimeoutMs, std::string& reason) {
  // Only a regular file: SQLite would wait forever on a pipe.
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    reason = std::strerror(errno);
    return nullptr;
  }
  if (!S_ISREG(st.st_mode)) {
    reason = "not a file";
    return nullptr;
  }
  sqlite3* raw = nullptr;
  // A plain file name, never a URI: the path cannot switch options on.
  const int opened = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  // SQLite usually hands out a connection even when opening fails, and it must be closed as well,
  // so it is owned before the result is looked at.
  Database db(raw);
  if (opened != SQLITE_OK) {
    // Without a connection, as when memory ran out, only the code's general text is available. The
    // message is copied before the connection closes.
    reason = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(opened);
    return nullptr;
  }
  // Waits up to this long for another program's lock before a step fails as busy.
  sqlite3_busy_timeout(db.get(), busyTimeoutMs);
  return db;
}

Statement Prepare(sqlite3* db, const char* sql, std::string& reason) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) {
    // Copied at once, because SQLite may overwrite its message on the next call.
    reason = sqlite3_errmsg(db);
    return nullptr;
  }
  return Statement(raw);
}

// The first column of every row `sql` gives; false when it cannot be read.
bool Names(sqlite3* db, const char* sql, std::vector<std::string>& names, std::string& reason) {
  const Statement s = Prepare(db, sql, reason);
  if (!s) return false;
  for (;;) {
    const int step = sqlite3_step(s.get());
    if (step == SQLITE_DONE) return true;
    if (step != SQLITE_ROW) {
      reason = sqlite3_errmsg(db);
      return false;
    }
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
    names.emplace_back(name ? name : "");
  }
}

bool Contains(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Runs `sql` and hands each row to `row`, which adds its entry or skips it.
template <typename RowFn>
bool ReadRows(sqlite3* db, const char* sql, std::vector<CallHistoryEntry>& read,
              std::string& reason, RowFn row) {
  const Statement statement = Prepare(db, sql, reason);
  if (!statement) return false;
  for (;;) {
    const int step = sqlite3_step(statement.get());
    if (step == SQLITE_DONE) break;
    // Anything but a row or the end is a failure, even after good rows. Those stay in `read`,
    // which ReadFile then discards.
    if (step != SQLITE_ROW) {
      reason = sqlite3_errmsg(db);
      return false;
    }
    row(statement.get(), read);
  }
  // Newest first, as the phone apps list them.
  std::sort(read.begin(), read.end(), [](const CallHistoryEntry& a, const CallHistoryEntry& b) {
    // Equal starts are ordered by the higher id first, so that they don't change places between
    // reads.
    return a.startUtc != b.startUtc ? a.startUtc > b.startUtc : a.id > b.id;
  });
  return true;
}

void GnomeCallsRow(sqlite3_stmt* s, std::vector<CallHistoryEntry>& read) {
  const std::optional<std::int64_t> start = Time(s, 3);
  // Tested before the entry is added, so a row with an unreadable start leaves nothing behind.
  if (!start) return;
  const std::optional<std::int64_t> answered = Time(s, 4);
  const std::optional<std::int64_t> end = Time(s, 5);
  CallHistoryEntry& e = read.emplace_back();
  e.id = sqlite3_column_int64(s, 0);
  e.number = Text16(s, 1);
  const bool inbound = sqlite3_column_int(s, 2) != 0;
  // An outgoing call counts as dialled whether or not it was answered; an incoming one is received
  // only if its answer time can be read.
  e.direction = !inbound ? kCallDialled : answered ? kCallReceived : kCallMissed;
  e.startUtc = *start;
  // Without an end, the call ends when it was answered, or else when it started, so its end isn't
  // left at 1970.
  e.endUtc = end ? *end : answered ? *answered : *start;
}

std::int64_t Seconds(sqlite3_stmt* s, int column) {
  // Negative counts become 0 and larger ones stop at 31622400, which also keeps the later
  // conversion to microseconds in range.
  return std::clamp<std::int64_t>(sqlite3_column_int64(s, column), 0, kLongestCallSeconds);
}

// Columns: id, number, direction, ringing seconds, connected seconds, start
// (local time text, or milliseconds since 1970 as the oldest files and the
// dialer's own conversion of them keep it).
void DialerRow(sqlite3_stmt* s, std::vector<CallHistoryEntry>& read) {
  std::optional<std::int64_t> start;
  // The type has to be asked before the value is read as text, since after a conversion SQLite no
  // longer defines what it reports.
  if (sqlite3_column_type(s, 5) == SQLITE_INTEGER) {
    // Milliseconds are already UTC and need no zone: 1700000000000 becomes 1700000000000000
    // microseconds. Negative values are refused too, and the row is then skipped.
    const sqlite3_int64 ms = sqlite3_column_int64(s, 5);
    // Beyond the year 9999 is no time.
    if (ms >= 0 && ms < 253402300800000LL) start = ms * 1000;
  } else {
    start = Time(s, 5, UnzonedTime::Local);
  }
  if (!start) return;
  const std::int64_t ringing = Seconds(s, 3);
  const std::int64_t connected = Seconds(s, 4);
  CallHistoryEntry& e = read.emplace_back();
  e.id = sqlite3_column_int64(s, 0);
  e.number = Text16(s, 1);
  switch (sqlite3_column_int(s, 2)) {
    case kDialerIncoming:
      // The incoming direction alone doesn't tell whether the call was taken; at least one
      // connected second does.
      e.direction = connected > 0 ? kCallReceived : kCallMissed;
      break;
    case kDialerOutgoing:
      e.direction = kCallDialled;
      break;
    default:
      e.direction = kCallUnknownDirection;
  }
  e.startUtc = *start;
  // The longer of the two spans is used, not their sum: 20 seconds of ringing and 60 connected end
  // the call 60 seconds after its start.
  e.endUtc = *start + std::max(ringing, connected) * 1000000;
}

// Which of the two dialer schemas the file has; none for another file.
const char* DialerQuery(sqlite3* db, std::string& reason) {
  std::vector<std::string> columns;
  // A file without a History table is no error here: the list of columns comes back empty, and
  // both tests below fail.
  if (!Names(db, kDialerColumns, columns, reason)) return nullptr;
  if (Contains(columns, "communicationWith") && Contains(columns, "startedAt")) {
    return kDialerQuery;
  }
  if (Contains(columns, "number") && Contains(columns, "callType")) return kOldDialerQuery;
  reason = "no Plasma dialer call history";
  return nullptr;
}

bool ReadDialer(sqlite3* db, std::vector<CallHistoryEntry>& read, std::string& reason) {
  const char* query = DialerQuery(db, reason);
  // When no query was found, DialerQuery has already filled in the reason.
  return query && ReadRows(db, query, read, reason, DialerRow);
}

bool ReadGnomeCalls(sqlite3* db, std::vector<CallHistoryEntry>& read, std::string& reason) {
  return ReadRows(db, kGnomeQuery, read, reason, GnomeCallsRow);
}

using Reader = bool (*)(sqlite3*, std::vector<CallHistoryEntry>&, std::string&);

bool ReadFile(const std::string& path, int busyTimeoutMs, Reader reader,
              std::vector<CallHistoryEntry>& entries, std::string* why) {
  std::string reason;
  std::vector<CallHistoryEntry> read;
  const Database db = OpenReadOnly(path, busyTimeoutMs, reason);
  // The reader runs only on an open database, and whichever step failed has left its words in
  // `reason`.
  if (!db || !reader(db.get(), read, reason)) {
    if (why) *why = path + ": " + reason;
    return false;
  }
  entries.swap(read);
  if (why) why->clear();
  return true;
}

}  // namespace

SqliteCallHistory::SqliteCallHistory(std::string path, int busyTimeoutMs)
    : path_(std::move(path)), busyTimeoutMs_(busyTimeoutMs) {}

bool SqliteCallHistory::Read(std::vector<CallHistoryEntry>& entries, std::string* why) {
  return ReadFile(path_, busyTimeoutMs_, ReadGnomeCalls, entries, why);
}

std::vector<std::string> DialerCallHistory::DefaultPaths() {
  std::vector<std::string> paths;
  for (const char* inDataHome : kDialerHistoriesInDataHome) {
    paths.push_back(XdgDataHome() + inDataHome);
  }
  return paths;
}

DialerCallHistory::DialerCallHistory(std::vector<std::string> paths, int busyTimeoutMs)
    : paths_(std::move(paths)), busyTimeoutMs_(busyTimeoutMs) {}

bool DialerCallHistory::Read(std::vector<CallHistoryEntry>& entries, std::string* why) {
  if (paths_.empty()) {
    if (why) *why = "no Plasma dialer call history";
    return false;
  }
  // If no candidate exists, the first is still tried, so that the error names a path.
  const std::string* path = &paths_.front();
  for (const std::string& candidate : paths_) {
    struct stat st;
    // The first path that exists is used, and the later ones are not read even if opening it
    // fails.
    if (::stat(candidate.c_str(), &st) == 0) {
      path = &candidate;
      break;
    }
  }
  return ReadFile(*path, busyTimeoutMs_, ReadDialer, entries, why);
}

std::unique_ptr<CallHistory> DeviceCallHistory(int busyTimeoutMs) {
  std::vector<std::unique_ptr<CallHistory>> parts;
  // The order fixes the ids: GNOME Calls is part 0 and keeps its own, the dialer is part 1.
  // Reordering the parts would change the ids callers hold.
  parts.push_back(
      std::make_unique<SqliteCallHistory>(SqliteCallHistory::DefaultPath(), busyTimeoutMs));
  parts.push_back(
      std::make_unique<DialerCallHistory>(DialerCallHistory::DefaultPaths(), busyTimeoutMs));
  return std::make_unique<MergedCallHistory>(std::move(parts));
}

// Tells the app by the tables in the file. The connection opened here serves only for that; the
// returned history keeps the path and opens the file again on each read. `why` is written only on
// failure.
std::unique_ptr<CallHistory> CallHistoryOfFile(const std::string& path, std::string* why,
                                               int busyTimeoutMs) {
  std::string reason;
  std::vector<std::string> tables;
  const Database db = OpenReadOnly(path, busyTimeoutMs, reason);
  if (db && Names(db.get(), kTables, tables, reason)) {
    if (Contains(tables, "calls")) {
      return std::make_unique<SqliteCallHistory>(path, busyTimeoutMs);
    }
    if (Contains(tables, "History")) {
      return std::make_unique<DialerCallHistory>(std::vector<std::string>{path}, busyTimeoutMs);
    }
    reason = "neither GNOME Calls' nor Plasma dialer's call history";
  }
  if (why) *why = path + ": " + reason;
  return nullptr;
}

}  // namespace zelkova::platform
