// Reading GNOME Calls' history file: every kind of row, both schemas and
// journal modes, a writer at work beside the reader, and every way the file
// can fail to open.
#include "platform/linux/call_history_sqlite.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "history_entries.h"
#include "history_file.h"
#include "table_rows.h"
#include "time_zone.h"

namespace zelkova::testing {
namespace {

using locdb::testing::TempDir;
using platform::CallHistoryEntry;
using platform::ParseHistoryTime;
using platform::SqliteCallHistory;
// Table rows print as their names in failure output.
using ::zelkova::testing::PrintTo;

// Microseconds since 1970 UTC of a moment of 2024-05-01.
constexpr std::int64_t At(int hour, int minute = 0, int second = 0, int micro = 0) {
  // At(8, 30, 15) adds (8 * 60 + 30) * 60 + 15 = 30615 seconds to midnight, then scales to
  // microseconds. The LL keeps the arithmetic in 64 bits.
  return kMay1 + ((hour * 60LL + minute) * 60 + second) * kSecond + micro;
}

// ---- Times as stored ----

struct TimeRow {
  const char* name;
  const char* text;
  // Empty where the text has to be refused.
  std::optional<std::int64_t> expected;
};

class HistoryTimeTest : public ::testing::TestWithParam<TimeRow> {};

// Uses the default for times without a zone, which the table expects to be UTC.
TEST_P(HistoryTimeTest, ParsesOrRefuses) {
  EXPECT_EQ(ParseHistoryTime(GetParam().text), GetParam().expected);
}

// Offsets are taken off to reach UTC: 16:30:15+08:00 and 03:30:15-0500 are both 08:30:15. Digits
// beyond microseconds are cut, not rounded, so .123456789 gives 123456. From 29 February to 1 May
// 2024 is 1 + 31 + 30 = 62 days. 29 February is refused for 2023, which is no leap year.
INSTANTIATE_TEST_SUITE_P(
    Times, HistoryTimeTest,
    ::testing::Values(TimeRow{"microseconds", "2024-05-01T08:30:15.250000Z", At(8, 30, 15, 250000)},
                      TimeRow{"whole_second", "2024-05-01T08:30:15Z", At(8, 30, 15)},
                      TimeRow{"short_fraction", "2024-05-01T08:30:15.5Z", At(8, 30, 15, 500000)},
                      TimeRow{"nanoseconds_cut", "2024-05-01T08:30:15.123456789Z",
                              At(8, 30, 15, 123456)},
                      TimeRow{"offset", "2024-05-01T16:30:15+08:00", At(8, 30, 15)},
                      TimeRow{"offset_without_colon", "2024-05-01T03:30:15-0500", At(8, 30, 15)},
                      TimeRow{"no_zone_is_utc", "2024-05-01 08:30:15", At(8, 30, 15)},
                      TimeRow{"leap_day", "2024-02-29T00:00:00Z", kMay1 - 62LL * 86400 * kSecond},
                      TimeRow{"empty", "", std::nullopt},
                      TimeRow{"words", "yesterday", std::nullopt},
                      TimeRow{"month_13", "2024-13-01T00:00:00Z", std::nullopt},
                      TimeRow{"february_30", "2023-02-29T00:00:00Z", std::nullopt},
                      TimeRow{"hour_24", "2024-05-01T24:00:00Z", std::nullopt},
                      TimeRow{"dot_without_digits", "2024-05-01T08:30:15.Z", std::nullopt},
                      TimeRow{"trailing_text", "2024-05-01T08:30:15Zjunk", std::nullopt},
                      TimeRow{"date_only", "2024-05-01", std::nullopt}),
    ::zelkova::testing::RowName());

// Local times (the dialer's) in a zone with summer time: US Eastern, written
// so that no zone files are needed.
struct LocalTimeRow {
  const char* name;
  const char* text;
  // Whole seconds since 1970; the test scales them to the microseconds the parser returns.
  std::int64_t utcSeconds;
};

class LocalHistoryTimeTest : public ::testing::TestWithParam<LocalTimeRow> {
 protected:
  // A POSIX rule: five hours behind UTC, with summer time from the second Sunday in March to the
  // first Sunday in November. As a member it is in force before the test body runs.
  ScopedTimeZone zone_{"EST5EDT,M3.2.0,M11.1.0"};
};

TEST_P(LocalHistoryTimeTest, TheSameWhateverWasReadBefore) {
  // The text is parsed once after a summer time and once after a winter one. An offset carried
  // over from the previous parse would then give a wrong result in one of the passes.
  for (const char* before : {"2024-05-01T09:00:00", "2024-12-01T09:00:00"}) {
    SCOPED_TRACE(before);
    ASSERT_TRUE(ParseHistoryTime(before, platform::UnzonedTime::Local));
    EXPECT_EQ(ParseHistoryTime(GetParam().text, platform::UnzonedTime::Local),
              GetParam().utcSeconds * kSecond);
  }
}

// In summer the zone is four hours behind UTC, so 09:00 on 1 May is 13:00 UTC; in December it is
// five, giving 14:00 UTC. The repeated 01:30 counts as 05:30 UTC and the skipped 02:30 as 07:30
// UTC.
INSTANTIATE_TEST_SUITE_P(
    SummerTime, LocalHistoryTimeTest,
    ::testing::Values(LocalTimeRow{"summer", "2024-05-01T09:00:00", 1714568400},
                      LocalTimeRow{"winter", "2024-12-01T09:00:00", 1733061600},
                      // 01:30 comes twice on 3 November: the first, in summer time.
                      LocalTimeRow{"repeated_hour", "2024-11-03T01:30:00", 1730611800},
                      // 02:30 never came on 10 March: as standard time.
                      LocalTimeRow{"skipped_hour", "2024-03-10T02:30:00", 1710055800}),
    ::zelkova::testing::RowName());

// ---- Reading the rows ----

struct ExpectedEntry {
  std::int64_t id;
  // 0 is an incoming call nobody answered, 1 an incoming call that was answered, 2 an outgoing
  // call whether answered or not.
  int direction;
  std::u16string number;
  // Without a recorded end, `end` is the time of the answer, and without that the start. The call
  // answered at 12:00:04 and still running ends at 12:00:04; the one still ringing at 12:30 ends
  // at 12:30.
  std::int64_t start, end;
};

// One call of each kind as GNOME Calls records them, oldest first.
std::vector<ExpectedEntry> WriteCalls(HistoryWriter& w) {
  std::vector<ExpectedEntry> newestFirst;
  // Takes the stored texts and the expected numbers separately, so the expectation does not come
  // from the parser under test.
  auto add = [&](std::optional<std::string> target, bool inbound, const char* start,
                 std::optional<std::string> answered, std::optional<std::string> end, int direction,
                 std::int64_t s, std::int64_t e) {
    const std::int64_t id = w.AddCall(target, inbound, start, answered, end);
    // Calls are written oldest first, so putting each at the front yields the newest-first order
    // the reader must return. A call without a target is expected with an empty number.
    newestFirst.insert(newestFirst.begin(),
                       {id, direction, target ? locdb::testing::U(*target) : u"", s, e});
  };
  // Rang and was never answered.
  add("13800138000", true, "2024-05-01T08:00:00.000001Z", std::nullopt,
      "2024-05-01T08:00:20.000001Z", 0, At(8, 0, 0, 1), At(8, 0, 20, 1));
  // Answered: 7 min 10 s.
  add("(010) 1234-5678", true, "2024-05-01T09:00:00.250000Z", "2024-05-01T09:00:05.100000Z",
      "2024-05-01T09:07:10.250000Z", 1, At(9, 0, 0, 250000), At(9, 7, 10, 250000));
  // Dialled and answered, whole seconds.
  add("075512345678", false, "2024-05-01T10:00:00Z", "2024-05-01T10:00:03Z", "2024-05-01T10:59:59Z",
      2, At(10), At(10, 59, 59));
  // Dialled, nobody answered; no number known.
  add(std::nullopt, false, "2024-05-01T11:00:00Z", std::nullopt, "2024-05-01T11:00:20Z", 2, At(11),
      At(11, 0, 20));
  // In progress: answered, no end yet.
  add("02087654321", true, "2024-05-01T12:00:00Z", "2024-05-01T12:00:04Z", std::nullopt, 1, At(12),
      At(12, 0, 4));
  // Still ringing.
  add("", true, "2024-05-01T12:30:00Z", std::nullopt, std::nullopt, 0, At(12, 30), At(12, 30));
  // Not a call anyone can place in time: never listed.
  w.AddCall("999", true, "garbage", std::nullopt, std::nullopt);
  // This row has no start given at all, and the one before it an unreadable one. Neither joins the
  // expectation: eight rows are written and six entries expected.
  w.Exec("INSERT INTO calls (target, inbound) VALUES ('998', 1)");
  return newestFirst;
}

void ExpectEntries(const std::vector<CallHistoryEntry>& got,
                   const std::vector<ExpectedEntry>& expected) {
  // A different size leaves this helper at once, so the loop cannot index past the shorter list.
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE("entry " + std::to_string(i));
    EXPECT_EQ(got[i].id, expected[i].id);
    EXPECT_EQ(got[i].direction, expected[i].direction);
    EXPECT_EQ(got[i].number, expected[i].number);
    EXPECT_EQ(got[i].startUtc, expected[i].start);
    EXPECT_EQ(got[i].endUtc, expected[i].end);
    // The history supplies numbers only; a contact's name and type have to stay empty.
    EXPECT_TRUE(got[i].name.empty());
    EXPECT_TRUE(got[i].nameType.empty());
  }
}

struct SchemaRow {
  const char* name;
  Schema schema;
  Journal journal;
};

class HistoryReadTest : public ::testing::TestWithParam<SchemaRow> {
 protected:
  // Declared before `path`, which is built from it: members are initialised in the order of their
  // declaration.
  TempDir dir;
  std::string path = dir / "records.db";
};

TEST_P(HistoryReadTest, EveryCallNewestFirst) {
  std::vector<ExpectedEntry> expected;
  {
    HistoryWriter w(path);
    w.Create(GetParam().schema, GetParam().journal);
    expected = WriteCalls(w);
  }
  SqliteCallHistory history(path);
  std::vector<CallHistoryEntry> entries;
  std::string why;
  ASSERT_TRUE(history.Read(entries, &why)) << why;
  ExpectEntries(entries, expected);
}

TEST_P(HistoryReadTest, ReadsWhileTheWriterKeepsItOpen) {
  // Lives to the end of the test, so all three reads happen beside an open writer.
  HistoryWriter w(path);
  w.Create(GetParam().schema, GetParam().journal);
  const std::vector<ExpectedEntry> expected = WriteCalls(w);
  SqliteCallHistory history(path);
  std::vector<CallHistoryEntry> entries;
  std::string why;
  ASSERT_TRUE(history.Read(entries, &why)) << why;
  ExpectEntries(entries, expected);

  // A new call shows on the next read.
  const std::int64_t id =
      w.AddCall("13912345678", false, "2024-05-01T13:00:00Z", std::nullopt, std::nullopt);
  // The same vector is passed again. One entry more than before shows that Read replaces the
  // contents instead of adding to them.
  ASSERT_TRUE(history.Read(entries, &why)) << why;
  ASSERT_EQ(entries.size(), expected.size() + 1);
  EXPECT_EQ(entries[0].id, id);
  // Neither answered nor ended yet, so the end equals the start until SetEnd records one.
  EXPECT_EQ(entries[0].endUtc, At(13));
  w.SetEnd(id, "2024-05-01T13:01:00Z");
  ASSERT_TRUE(history.Read(entries, &why)) << why;
  EXPECT_EQ(entries[0].endUtc, At(13, 1));
}

TEST_P(HistoryReadTest, ChangesNothingInTheFiles) {
  {
    HistoryWriter w(path);
    w.Create(GetParam().schema, GetParam().journal);
    WriteCalls(w);
  }
  // Each file by name: its size and a hash of its bytes.
  auto snapshot = [&] {
    std::map<std::string, std::pair<std::size_t, std::size_t>> files;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
      const std::string name = e.path().filename().string();
      const std::string bytes = dir.Read(name);
      files[name] = {bytes.size(), std::hash<std::string>()(bytes)};
    }
    return files;
  };
  // Taken once the writer is gone, so any difference afterwards comes from the reader.
  const auto before = snapshot();
  SqliteCallHistory history(path);
  std::vector<CallHistoryEntry> entries;
  ASSERT_TRUE(history.Read(entries));
  const auto after = snapshot();
  for (const auto& [name, file] : after) {
    SCOPED_TRACE(name);
    if (before.count(name)) {
      EXPECT_EQ(file, before.at(name));
    } else {
      // Opening a database in WAL mode makes its shared-memory index and an
      // empty log, as any reader does; the calls themselves stay untouched.
      EXPECT_TRUE(name == "records.db-shm" || (name == "records.db-wal" && file.first == 0));
    }
  }
  // The loop looks at files that exist afterwards, so a database that had disappeared would go
  // unnoticed without this check.
  EXPECT_EQ(after.count("records.db"), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Schemas, HistoryReadTest,
    ::testing::Values(SchemaRow{"gnome_calls_44", Schema::Current, Journal::Wal},
                      SchemaRow{"rollback_journal", Schema::Current, Journal::Rollback},
                      SchemaRow{"without_protocol", Schema::WithoutProtocol, Journal::Wal},
                      SchemaRow{"without_protocol_rollback", Schema::WithoutProtocol,
                                Journal::Rollback}),
    ::zelkova::testing::RowName());

TEST(HistoryRead, UncommittedCallsStayUnseen) {
  TempDir dir;
  const std::string path = dir / "records.db";
  HistoryWriter w(path);
  w.Create(Schema::Current, Journal::Wal);
  const std::vector<ExpectedEntry> expected = WriteCalls(w);
  // Takes the write lock straight away and keeps the following insert in an open transaction. In
  // WAL mode a reader is not blocked by it and sees the last committed state, so the new call
  // appears only after COMMIT.
  w.Exec("BEGIN IMMEDIATE");
  w.AddCall("13912345678", false, "2024-05-01T13:00:00Z", std::nullopt, std::nullopt);
  SqliteCallHistory history(path);
  std::vector<CallHistoryEntry> entries;
  std::string why;
  ASSERT_TRUE(history.Read(entries, &why)) << why;
  ExpectEntries(entries, expected);
  w.Exec("COMMIT");
  ASSERT_TRUE(history.Read(entries, &why)) << why;
  EXPECT_EQ(entries.size(), expected.size() + 1);
}

TEST(HistoryRead, EmptyHistoryHasNoEntries) {
  TempDir dir;
  const std::string path = dir / "records.db";
  // The temporary writer is gone at the end of this statement, leaving a database with its tables
  // and no calls.
  HistoryWriter(path).Create(Schema::Current, Journal::Wal);
  SqliteCallHistory history(path);
  // Starts with one entry, so a successful read of an empty history has to clear it.
  std::vector<CallHistoryEntry> entries(1);
  ASSERT_TRUE(history.Read(entries));
  EXPECT_TRUE(entries.empty());
}

// ---- Histories that cannot be read ----

// Runs `check` as the unprivileged user "nobody" when the tests run as root
// (root reads any file), else in this process. Waits at most 10 s.
bool RunUnprivileged(const std::function<bool()>& check) {
  if (::geteuid() != 0) return check();
  // Privileges are dropped in a child process, because the test process could not take root back.
  // Only the exit status returns to the parent, so `check` must report through its result.
  const pid_t child = ::fork();
  if (child == 0) {
    // The group goes first: once setuid has given up root, setgid would be refused.
    const bool dropped = ::setgid(65534) == 0 && ::setuid(65534) == 0;
    ::_exit(dropped && check() ? 0 : 1);
  }
  if (child < 0) return false;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Polls every 5 ms so that the deadline can be enforced. A child that overruns it is killed and
  // then waited for, which keeps it from staying behind as a zombie.
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // A child ended by a signal counts as a failure too.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct FailureRow {
  const char* name;
  // Makes the file at `path`; what it returns is held while reading.
  std::function<std::shared_ptr<void>(TempDir&, const std::string& path)> make;
  bool unprivileged = false;
};

// For rows where nothing has to stay open during the read.
std::shared_ptr<void> Nothing() { return nullptr; }

// The returned pointer keeps the writer and its connection alive. Callers that want a closed file
// reset it at once.
std::shared_ptr<void> History(const std::string& path, Journal journal) {
  auto w = std::make_shared<HistoryWriter>(path);
  w->Create(Schema::Current, journal);
  WriteCalls(*w);
  return w;
}

class HistoryFailureTest : public ::testing::TestWithParam<FailureRow> {};

TEST_P(HistoryFailureTest, FailsAndKeepsWhatWasThere) {
  TempDir dir;
  const std::string path = dir / "records.db";
  // Held to the end of the test, so a lock taken by `make` is still in place while `check` reads.
  const std::shared_ptr<void> held = GetParam().make(dir, path);

  // Returns a bool instead of using expectations, since it may run in a forked child whose
  // recorded failures would never reach this process.
  auto check = [&] {
    SqliteCallHistory history(path, 50);
    std::vector<CallHistoryEntry> entries(1);
    // A recognisable entry: a failed read must leave the list exactly as it was, and its message
    // must name the file.
    entries[0].id = 42;
    std::string why;
    const bool read = history.Read(entries, &why);
    return !read && entries.size() == 1 && entries[0].id == 42 &&
           why.find(path) != std::string::npos;
  };
  if (GetParam().unprivileged) {
    EXPECT_TRUE(RunUnprivileged(check));
  } else {
    EXPECT_TRUE(check());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Failures, HistoryFailureTest,
    ::testing::Values(FailureRow{"missing", [](TempDir&, const std::string&) { return Nothing(); }},
                      FailureRow{"directory",
                                 [](TempDir&, const std::string& p) {
                                   std::filesystem::create_directory(p);
                                   return Nothing();
                                 }},
                      FailureRow{"pipe",
                                 [](TempDir&, const std::string& p) {
                                   ::mkfifo(p.c_str(), 0600);
                                   return Nothing();
                                 }},
                      FailureRow{"not_a_database",
                                 [](TempDir& d, const std::string&) {
                                   // Two pages' worth of one repeated byte, with no SQLite header
                                   // at the front.
                                   d.Write("records.db", std::string(8192, '\x5a'));
                                   return Nothing();
                                 }},
                      FailureRow{"empty_file",
                                 [](TempDir& d, const std::string&) {
                                   // SQLite accepts an empty file as a database without tables, so
                                   // the failure has to come from the missing calls.
                                   d.Write("records.db", "");
                                   return Nothing();
                                 }},
                      FailureRow{"torn_pages",
                                 [](TempDir& d, const std::string& p) {
                                   // The writer is closed before its file is rewritten. With a
                                   // rollback journal the calls are in the main file itself and
                                   // not in a separate log.
                                   History(p, Journal::Rollback).reset();
                                   std::string bytes = d.Read("records.db");
                                   // Keep the header, wipe the pages behind it.
                                   for (std::size_t i = 100; i < bytes.size(); ++i)
                                     bytes[i] = char(0xA5);
                                   d.Write("records.db", bytes);
                                   return Nothing();
                                 }},
                      FailureRow{"another_program's_database",
                                 [](TempDir&, const std::string& p) {
                                   auto w = std::make_shared<HistoryWriter>(p);
                                   // A sound database, but without a table of calls.
                                   w->Exec("CREATE TABLE notes (text TEXT)");
                                   return w;
                                 }},
                      FailureRow{"locked_by_a_writer",
                                 [](TempDir&, const std::string& p) {
                                   // Valid because History made the object as a HistoryWriter; the
                                   // cast only restores the type it had hidden.
                                   auto w = std::static_pointer_cast<HistoryWriter>(
                                       History(p, Journal::Rollback));
                                   // With a rollback journal an exclusive transaction also shuts
                                   // readers out; in WAL mode they could go on reading. It stays
                                   // open in the returned writer.
                                   w->Exec("BEGIN EXCLUSIVE");
                                   w->AddCall("1", true, "2024-05-01T13:00:00Z", std::nullopt,
                                              std::nullopt);
                                   return std::shared_ptr<void>(w);
                                 }},
                      FailureRow{"unreadable",
                                 [](TempDir& d, const std::string& p) {
                                   // The directory is then opened to other users, so that the
                                   // refusal comes from the file's own mode. Root would read it
                                   // regardless, which is why this row asks for the unprivileged
                                   // run.
                                   History(p, Journal::Rollback).reset();
                                   ::chmod(d.path().c_str(), 0755);
                                   ::chmod(p.c_str(), 0);
                                   return Nothing();
                                 },
                                 true}),
    [](const auto& info) {
      // Test names may hold letters, digits and underscores, so the apostrophe in
      // "another_program's_database" is dropped.
      std::string name = info.param.name;
      std::erase(name, '\'');
      return name;
    });

TEST(HistoryPath, FollowsTheDataHome) {
  const char* saved = std::getenv("XDG_DATA_HOME");
  // Copied at once, because setenv may invalidate the pointer that getenv returned. Later `saved`
  // only tells whether the variable was set.
  const std::string keep = saved ? saved : "";
  ::setenv("XDG_DATA_HOME", "/srv/data", 1);
  EXPECT_EQ(SqliteCallHistory::DefaultPath(), "/srv/data/calls/records.db");
  ::setenv("XDG_DATA_HOME", "relative", 1);
  // A relative data home is ignored in favour of the default below the home directory.
  EXPECT_EQ(SqliteCallHistory::DefaultPath(),
            std::string(std::getenv("HOME")) + "/.local/share/calls/records.db");
  // An unset variable is removed again rather than left empty, so later tests find the environment
  // as it was.
  if (saved)
    ::setenv("XDG_DATA_HOME", keep.c_str(), 1);
  else
    ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace zelkova::testing
