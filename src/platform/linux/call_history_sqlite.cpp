#include "platform/linux/call_history_sqlite.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "locdb/xdg_dirs.h"

namespace zelkova::platform {

namespace {

// Only the columns every version of the history has: files written before
// GNOME Calls added `protocol` read the same. Nothing from outside goes into
// this text.
constexpr const char* kQuery =
    "SELECT id, target, inbound, start, answered, \"end\" FROM calls WHERE start IS NOT NULL";
constexpr const char* kCount = "SELECT count(*) FROM calls";

struct CloseDatabase {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct FinalizeStatement {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};

std::u16string Text16(sqlite3_stmt* s, int column) {
  const void* text = sqlite3_column_text16(s, column);
  if (!text) return {};
  const auto bytes = static_cast<std::size_t>(sqlite3_column_bytes16(s, column));
  return std::u16string(static_cast<const char16_t*>(text), bytes / sizeof(char16_t));
}

std::optional<std::int64_t> Time(sqlite3_stmt* s, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
  if (!text) return std::nullopt;
  return ParseHistoryTime({text, static_cast<std::size_t>(sqlite3_column_bytes(s, column))});
}

// Reads `count` digits at `pos` into `value`.
bool Digits(std::string_view t, std::size_t& pos, int count, int& value) {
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

bool Expect(std::string_view t, std::size_t& pos, char c) {
  if (pos >= t.size() || t[pos] != c) return false;
  ++pos;
  return true;
}

}  // namespace

std::optional<std::int64_t> ParseHistoryTime(std::string_view t) {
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
    int scale = 100000, digits = 0;
    for (; pos < t.size() && t[pos] >= '0' && t[pos] <= '9'; ++pos, ++digits) {
      micro += (t[pos] - '0') * scale;
      scale /= 10;
    }
    if (digits == 0) return std::nullopt;
  }

  int offsetMinutes = 0;
  if (pos < t.size() && t[pos] == 'Z') {
    ++pos;
  } else if (pos < t.size() && (t[pos] == '+' || t[pos] == '-')) {
    const int sign = t[pos++] == '-' ? -1 : 1;
    int oh, om = 0;
    if (!Digits(t, pos, 2, oh)) return std::nullopt;
    if (pos < t.size()) {
      Expect(t, pos, ':');
      if (!Digits(t, pos, 2, om)) return std::nullopt;
    }
    if (oh > 23 || om > 59) return std::nullopt;
    offsetMinutes = sign * (oh * 60 + om);
  }
  if (pos != t.size()) return std::nullopt;

  using namespace std::chrono;
  const year_month_day date{std::chrono::year{year}, std::chrono::month{unsigned(month)},
                            std::chrono::day{unsigned(day)}};
  if (!date.ok()) return std::nullopt;
  const std::int64_t seconds = sys_days{date}.time_since_epoch() / std::chrono::seconds{1} +
                               hour * 3600 + minute * 60 + second - offsetMinutes * 60;
  return seconds * 1000000 + micro;
}

std::string SqliteCallHistory::DefaultPath() { return XdgDataHome() + kCallHistoryInDataHome; }

SqliteCallHistory::SqliteCallHistory(std::string path, int busyTimeoutMs)
    : path_(std::move(path)), busyTimeoutMs_(busyTimeoutMs) {}

bool SqliteCallHistory::Read(std::vector<CallHistoryEntry>& entries, std::string* why) {
  auto fail = [&](const std::string& reason) {
    if (why) *why = path_ + ": " + reason;
    return false;
  };
  // Only a regular file: SQLite would wait forever on a pipe.
  struct stat st;
  if (::stat(path_.c_str(), &st) != 0) return fail(std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return fail("not a file");

  sqlite3* raw = nullptr;
  // A plain file name, never a URI: the path cannot switch options on.
  const int opened = sqlite3_open_v2(path_.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  const std::unique_ptr<sqlite3, CloseDatabase> db(raw);
  if (opened != SQLITE_OK) return fail(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(opened));
  sqlite3_busy_timeout(db.get(), busyTimeoutMs_);

  sqlite3_stmt* rawStatement = nullptr;
  if (sqlite3_prepare_v2(db.get(), kQuery, -1, &rawStatement, nullptr) != SQLITE_OK) {
    return fail(sqlite3_errmsg(db.get()));
  }
  const std::unique_ptr<sqlite3_stmt, FinalizeStatement> statement(rawStatement);
  sqlite3_stmt* s = statement.get();
  sqlite3_stmt* rawCount = nullptr;
  if (sqlite3_prepare_v2(db.get(), kCount, -1, &rawCount, nullptr) != SQLITE_OK) {
    return fail(sqlite3_errmsg(db.get()));
  }
  const std::unique_ptr<sqlite3_stmt, FinalizeStatement> count(rawCount);

  // One snapshot for the count and the rows, taken once GNOME Calls lets go.
  if (sqlite3_exec(db.get(), "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK ||
      sqlite3_step(count.get()) != SQLITE_ROW) {
    return fail(sqlite3_errmsg(db.get()));
  }
  std::vector<CallHistoryEntry> read;
  // Room for every row at once: a long history is not copied as it grows.
  read.reserve(
      static_cast<std::size_t>(std::max<sqlite3_int64>(0, sqlite3_column_int64(count.get(), 0))));
  for (;;) {
    const int step = sqlite3_step(s);
    if (step == SQLITE_DONE) break;
    if (step != SQLITE_ROW) return fail(sqlite3_errmsg(db.get()));
    const std::optional<std::int64_t> start = Time(s, 3);
    if (!start) continue;
    const std::optional<std::int64_t> answered = Time(s, 4);
    const std::optional<std::int64_t> end = Time(s, 5);
    CallHistoryEntry& e = read.emplace_back();
    e.id = sqlite3_column_int64(s, 0);
    e.number = Text16(s, 1);
    const bool inbound = sqlite3_column_int(s, 2) != 0;
    e.direction = !inbound ? kCallDialled : answered ? kCallReceived : kCallMissed;
    e.startUtc = *start;
    e.endUtc = end ? *end : answered ? *answered : *start;
  }
  sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr);
  // Newest first, as GNOME Calls lists them.
  std::sort(read.begin(), read.end(), [](const CallHistoryEntry& a, const CallHistoryEntry& b) {
    return a.startUtc != b.startUtc ? a.startUtc > b.startUtc : a.id > b.id;
  });
  entries.swap(read);
  return true;
}

}  // namespace zelkova::platform
