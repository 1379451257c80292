// Reading Plasma Mobile's dialer's history, both of its schemas, beside
// GNOME Calls' history: what each row means, the merge of both, the file told
// apart by its tables, and the files that cannot be read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "history_entries.h"
#include "history_file.h"
#include "platform/call_history_merge.h"
#include "platform/linux/call_history_sqlite.h"
#include "table_rows.h"
#include "time_zone.h"

namespace zelkova::testing {
namespace {

using locdb::testing::TempDir;
using platform::CallHistoryEntry;
using platform::DialerCallHistory;
using DialerCall = HistoryWriter::DialerCall;

// A moment on 1 May 2024 in UTC, as microseconds since 1970. Expected values are written in UTC
// while the dialer's texts are local, so 09:00 in a row becomes At(1) here.
constexpr std::int64_t At(int hour, int minute = 0, int second = 0, int milli = 0) {
  return kMay1 + ((hour * 60LL + minute) * 60 + second) * kSecond + milli * 1000LL;
}

// The dialer stores local time: these tests run in China Standard Time.
class InChinaTime : public ::testing::Test {
 protected:
  ScopedTimeZone zone_{"CST-8"};
  TempDir dir;
};

// ---- What a row means ----

struct DialerRow {
  const char* name;
  DialerCall call;
  // When false, the read must succeed with no entry, and the fields after this one are not looked
  // at.
  bool listed;
  int direction;
  std::int64_t start, end;
};

class DialerRowTest : public InChinaTime, public ::testing::WithParamInterface<DialerRow> {};

TEST_P(DialerRowTest, ReadsAsTheDialerListsIt) {
  const std::string path = dir / "calls.sqlite";
  {
    // The inner scope closes the database before it is read, so the reader meets a finished file
    // without a lock.
    HistoryWriter w(path);
    w.Exec(kDialerSchema);
    w.AddDialerCall(GetParam().call);
  }
  DialerCallHistory history({path});
  std::vector<CallHistoryEntry> entries;
  std::string why;
  ASSERT_TRUE(history.Read(entries, &why)) << why;
  // A row whose time cannot be understood is skipped; it does not make the whole read fail.
  ASSERT_EQ(entries.size(), GetParam().listed ? 1u : 0u);
  if (!GetParam().listed) return;
  // Read on its own, a dialer history keeps its row ids; the shift by 2^48 comes in only with the
  // merge.
  EXPECT_EQ(entries[0].id, 1);
  EXPECT_EQ(entries[0].number, u"13800138000");
  EXPECT_EQ(entries[0].direction, GetParam().direction);
  EXPECT_EQ(entries[0].startUtc, GetParam().start);
  EXPECT_EQ(entries[0].endUtc, GetParam().end);
}

// By default the start is local time with 30 ms, so a reader that dropped the fraction would miss
// kNine.
DialerCall Row(int direction, long long attempt, long long duration,
               std::optional<std::string> startedAt = "2024-05-01T09:00:00.030", int state = 7) {
  DialerCall c;
  c.number = "13800138000";
  c.direction = direction;
  c.attempt = attempt;
  c.duration = duration;
  c.startedAt = std::move(startedAt);
  c.state = state;
  return c;
}

// Leaves the text time null and gives the start as a count of milliseconds instead, for a dialled
// call of 30 s.
DialerCall RowAtMs(long long ms) {
  DialerCall c = Row(2, 0, 30, std::nullopt);
  c.startedAtMs = ms;
  return c;
}

const std::int64_t kNine = At(1, 0, 0, 30);  // 09:00:00.030 in UTC+8

// An incoming call ends by its ringing count, which already includes the talk: 70 s, not 65 and
// not 135. Its talk time only tells received from missed. Counts below zero are taken as zero,
// which makes that call a missed one of no length, and counts beyond 366 days are cut to that. A
// text time is local unless it names its zone, so 09:00+02:00 is 07:00 UTC. A day that does not
// exist drops the row rather than rolling over into March.
INSTANTIATE_TEST_SUITE_P(
    Rows, DialerRowTest,
    ::testing::Values(
        // Rang 12 s, never connected.
        DialerRow{"missed", Row(1, 12, 0), true, 0, kNine, kNine + 12 * kSecond},
        // Rang 5 s and talked 65 s: the ringing count runs on through the call.
        DialerRow{"received", Row(1, 70, 65), true, 1, kNine, kNine + 70 * kSecond},
        DialerRow{"dialled", Row(2, 0, 30), true, 2, kNine, kNine + 30 * kSecond},
        DialerRow{"dialled_never_answered", Row(2, 0, 0), true, 2, kNine, kNine},
        DialerRow{"no_direction", Row(0, 0, 3), true, -1, kNine, kNine + 3 * kSecond},
        // The dialer writes a row when a call ends; one still active is
        // listed all the same.
        DialerRow{"in_progress", Row(1, 8, 4, "2024-05-01T09:00:00.030", 4), true, 1, kNine,
                  kNine + 8 * kSecond},
        DialerRow{"without_milliseconds", Row(2, 0, 0, "2024-05-01 09:00:00"), true, 2, At(1),
                  At(1)},
        DialerRow{"with_an_offset", Row(2, 0, 0, "2024-05-01T09:00:00+02:00"), true, 2, At(7),
                  At(7)},
        DialerRow{"in_utc", Row(2, 0, 0, "2024-05-01T09:00:00.030Z"), true, 2, At(9, 0, 0, 30),
                  At(9, 0, 0, 30)},
        DialerRow{"milliseconds_since_1970", RowAtMs(1714525200000LL), true, 2, At(1),
                  At(1, 0, 30)},
        DialerRow{"counts_below_zero", Row(1, -5, -7), true, 0, kNine, kNine},
        DialerRow{"counts_beyond_a_year", Row(2, 0, 1LL << 40), true, 2, kNine,
                  kNine + 366LL * 24 * 3600 * kSecond},
        DialerRow{"no_time", Row(2, 0, 0, "yesterday"), false, 0, 0, 0},
        DialerRow{"null_time", Row(2, 0, 0, std::nullopt), false, 0, 0, 0},
        DialerRow{"february_30", Row(2, 0, 0, "2024-02-30T09:00:00.000"), false, 0, 0, 0}),
    RowName());

// This schema keeps the start in milliseconds and the duration in seconds: 1714532400000 is 03:00
// UTC, and 7 more seconds give the end of 03:00:07.
TEST_F(InChinaTime, OldSchemaReadsTheSame) {
  const std::string path = dir / "calls.sqlite";
  HistoryWriter w(path);
  w.Exec(kOldDialerSchema);
  // 09:00, 10:00 and 11:00 in UTC+8; missed, answered, outgoing.
  w.Exec(
      "INSERT INTO History (number, time, duration, callType) VALUES "
      "('13800138000', 1714525200000, 0, 0), ('01012345678', 1714528800000, 42, 1),"
      "('075512345678', 1714532400000, 7, 2), ('999', 1714536000000, 1, 5)");
  std::vector<CallHistoryEntry> entries;
  std::string why;
  ASSERT_TRUE(DialerCallHistory({path}).Read(entries, &why)) << why;
  ASSERT_EQ(entries.size(), 4u);
  // Entries come newest first, so index 0 is the last row inserted. Its callType 5 is none of the
  // three known kinds; the call is still listed, with direction -1.
  EXPECT_EQ(entries[0].direction, -1);
  EXPECT_EQ(entries[1].direction, 2);
  EXPECT_EQ(entries[1].endUtc, At(3, 0, 7));
  EXPECT_EQ(entries[2].direction, 1);
  EXPECT_EQ(entries[2].number, u"01012345678");
  EXPECT_EQ(entries[3].direction, 0);
  EXPECT_EQ(entries[3].startUtc, At(1));
}

TEST_F(InChinaTime, NewerFolderFirstOlderWhenAlone) {
  const std::string newer = dir / "newer.sqlite", older = dir / "older.sqlite";
  {
    HistoryWriter w(older);
    w.Exec(kDialerSchema);
    w.AddDialerCall(Row(1, 0, 0));
  }
  // The paths are in order of preference and only one file is read; they are not merged. The
  // choice is made at each Read, so the same object moves to the newer file once that exists.
  DialerCallHistory history({newer, older});
  std::vector<CallHistoryEntry> entries;
  ASSERT_TRUE(history.Read(entries));
  EXPECT_EQ(entries.size(), 1u);
  {
    HistoryWriter w(newer);
    w.Exec(kDialerSchema);
  }
  ASSERT_TRUE(history.Read(entries));
  // The newer file has tables but no calls, and it still wins over the older one with a call in
  // it. The entry from the first read is cleared.
  EXPECT_TRUE(entries.empty());
}

// ---- Both phone apps' histories ----

class MergeTest : public InChinaTime {
 protected:
  // The calls of the two files alternate in time, at 00:30, 01:00, 02:00 and 03:00 UTC, so simply
  // joining the lists could not give the right order. Both writers are local and closed when SetUp
  // ends.
  void SetUp() override {
    InChinaTime::SetUp();
    HistoryWriter gnome(gnomePath);
    gnome.Create(Schema::Current, Journal::Wal);
    gnome.AddCall("13912345678", true, "2024-05-01T00:30:00Z", std::nullopt,
                  "2024-05-01T00:30:10Z");
    gnome.AddCall("01087654321", false, "2024-05-01T02:00:00Z", "2024-05-01T02:00:03Z",
                  "2024-05-01T02:01:00Z");
    HistoryWriter dialer(dialerPath);
    dialer.Exec(kDialerSchema);
    dialer.AddDialerCall(Row(1, 20, 15, "2024-05-01T09:00:00.000"));  // 01:00 UTC
    dialer.AddDialerCall(Row(2, 0, 5, "2024-05-01T11:00:00.000"));    // 03:00 UTC
  }
  // Builds a new history on each call, so a test can damage or remove files first. The order of
  // the parts matters: the second one gets the shifted ids, and FilePaths keeps the same order.
  std::unique_ptr<platform::CallHistory> Merged() {
    std::vector<std::unique_ptr<platform::CallHistory>> parts;
    parts.push_back(std::make_unique<platform::SqliteCallHistory>(gnomePath));
    parts.push_back(std::make_unique<DialerCallHistory>(std::vector<std::string>{dialerPath}));
    return std::make_unique<platform::MergedCallHistory>(std::move(parts));
  }
  // The base class holds the folder and is constructed first, so the path can be formed here.
  std::string gnomePath = dir / "records.db";
  std::string dialerPath = dir / "calls.sqlite";
};

TEST_F(MergeTest, NewestFirstWithDistinctIds) {
  std::vector<CallHistoryEntry> entries;
  // A read in which nothing went wrong must clear the text of an earlier one.
  std::string why = "stale";
  ASSERT_TRUE(Merged()->Read(entries, &why)) << why;
  EXPECT_TRUE(why.empty());
  ASSERT_EQ(entries.size(), 4u);
  const std::int64_t second = std::int64_t{1} << 48;
  const std::vector<std::pair<std::int64_t, int>> idAndDirection = {
      {second + 2, 2}, {2, 2}, {second + 1, 1}, {1, 0}};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].id, idAndDirection[i].first) << i;
    EXPECT_EQ(entries[i].direction, idAndDirection[i].second) << i;
  }
  EXPECT_EQ(Merged()->FilePaths(), (std::vector<std::string>{gnomePath, dialerPath}));
}

TEST_F(MergeTest, DamagedPartIsLeftOutAndNamed) {
  // These bytes replace the whole file, header included, so SQLite refuses it as no database.
  dir.Write("calls.sqlite", std::string(4096, '\x5a'));
  std::vector<CallHistoryEntry> entries;
  std::string why;
  ASSERT_TRUE(Merged()->Read(entries, &why));
  EXPECT_EQ(entries.size(), 2u);
  // Success with a message: the two calls of the other file are delivered, and the text still
  // names the file that was left out.
  EXPECT_NE(why.find(dialerPath), std::string::npos) << why;
}

TEST_F(MergeTest, MissingPartIsNoFailure) {
  std::filesystem::remove(gnomePath);
  // SQLite's side files go too, if they are there; remove reports an absent file by its result and
  // does not throw.
  std::filesystem::remove(gnomePath + "-wal");
  std::filesystem::remove(gnomePath + "-shm");
  std::vector<CallHistoryEntry> entries;
  std::string why;
  ASSERT_TRUE(Merged()->Read(entries, &why));
  EXPECT_EQ(entries.size(), 2u);
  // A part that does not exist passes in silence, unlike a damaged one, as a phone may well have
  // just one of the two apps.
  EXPECT_TRUE(why.empty()) << why;
}

TEST_F(MergeTest, FailsWhenNoneCanBeRead) {
  std::vector<CallHistoryEntry> entries(1);
  std::string why;
  // SQLite opens an empty file as a database without tables, so this part fails for want of its
  // tables and the other one for its bytes.
  dir.Write("calls.sqlite", "");
  std::filesystem::remove(gnomePath);
  std::filesystem::remove(gnomePath + "-wal");
  std::filesystem::remove(gnomePath + "-shm");
  dir.Write("records.db", std::string(4096, '\x5a'));
  EXPECT_FALSE(Merged()->Read(entries, &why));
  // A failed read leaves the caller's entries as they were.
  EXPECT_EQ(entries.size(), 1u);
  EXPECT_NE(why.find(gnomePath), std::string::npos) << why;
  EXPECT_NE(why.find(dialerPath), std::string::npos) << why;

  std::filesystem::remove(gnomePath);
  std::filesystem::remove(dialerPath);
  // With both files gone no part is damaged, but there is nothing to read either. Missing is
  // accepted only while some other part can be read.
  EXPECT_FALSE(Merged()->Read(entries, &why));
  EXPECT_NE(why.find("no call history"), std::string::npos) << why;
}

// ---- A file told apart by its tables ----

struct FileRow {
  const char* name;
  const char* schema;  // run on a new file; nullptr: bytes that are no database
  bool known;
  std::size_t calls;
};

class FileKindTest : public ::testing::TestWithParam<FileRow> {};

TEST_P(FileKindTest, RecognisedByItsTables) {
  TempDir dir;
  // The name says nothing: the tables decide.
  const std::string path = dir / "history.any";
  if (GetParam().schema) {
    // The temporary writer is destroyed at the end of the statement, so the file is complete and
    // closed before it is examined.
    HistoryWriter(path).Exec(GetParam().schema);
  } else {
    dir.Write("history.any", std::string(4096, '\x5a'));
  }
  std::string why;
  const auto history = platform::CallHistoryOfFile(path, &why);
  // A null result stands for a file of no known kind, and the message must then name the path.
  ASSERT_EQ(history != nullptr, GetParam().known) << why;
  if (!history) {
    EXPECT_NE(why.find(path), std::string::npos) << why;
    return;
  }
  std::vector<CallHistoryEntry> entries;
  ASSERT_TRUE(history->Read(entries, &why)) << why;
  EXPECT_EQ(entries.size(), GetParam().calls);
}

std::string Joined(const char* a, const char* b) { return std::string(a) + b; }
// These texts live at namespace scope because the rows below keep only the c_str() pointers; a
// temporary string would be gone before the test ran.
const std::string kGnomeWithCall =
    Joined(kGomVersion1,
           "INSERT INTO calls (target, inbound, start) VALUES ('1', 1, '2024-05-01T00:00:00Z')");
const std::string kDialerWithCall =
    Joined(kDialerSchema,
           "INSERT INTO History (communicationWith, direction, callAttemptDuration, startedAt, "
           "duration) VALUES ('1', 2, 0, '2024-05-01T09:00:00.000', 3)");
const std::string kOldDialerWithCall =
    Joined(kOldDialerSchema, "INSERT INTO History (number, time, callType) VALUES ('1', 0, 2)");

// A sound database with foreign tables is refused just like bytes that are no database. The older
// dialer's call starts at time 0, and that is a valid start: it counts as one call.
INSTANTIATE_TEST_SUITE_P(
    Files, FileKindTest,
    ::testing::Values(FileRow{"gnome_calls", kGnomeWithCall.c_str(), true, 1},
                      FileRow{"plasma_dialer", kDialerWithCall.c_str(), true, 1},
                      FileRow{"older_plasma_dialer", kOldDialerWithCall.c_str(), true, 1},
                      FileRow{"another_program", "CREATE TABLE notes (text TEXT)", false, 0},
                      FileRow{"not_a_database", nullptr, false, 0}),
    RowName());

// ---- Dialer histories that cannot be read ----

struct DialerFailureRow {
  const char* name;
  // Prepares the broken file and returns whatever has to stay alive during the read, or null when
  // nothing does. A shared_ptr<void> still destroys the object by its real type.
  std::function<std::shared_ptr<void>(TempDir&, const std::string& path)> make;
};

class DialerFailureTest : public ::testing::TestWithParam<DialerFailureRow> {};

TEST_P(DialerFailureTest, FailsAndKeepsWhatWasThere) {
  TempDir dir;
  const std::string path = dir / "calls.sqlite";
  // Kept until the end of the test, since letting go of it before the read would release the lock
  // in the last case. It is declared after the folder and so destroyed before it.
  const std::shared_ptr<void> held = GetParam().make(dir, path);
  DialerCallHistory history({path}, 50);
  std::vector<CallHistoryEntry> entries(1);
  // A marked entry shows that the vector was left alone, not cleared and refilled to the same
  // size.
  entries[0].id = 42;
  std::string why;
  EXPECT_FALSE(history.Read(entries, &why));
  EXPECT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].id, 42);
  EXPECT_NE(why.find(path), std::string::npos) << why;
}

// A missing file is a failure when the dialer's history is read alone, though the merge lets it
// pass.
INSTANTIATE_TEST_SUITE_P(
    Failures, DialerFailureTest,
    ::testing::Values(DialerFailureRow{"missing",
                                       [](TempDir&, const std::string&) { return nullptr; }},
                      DialerFailureRow{"not_a_database",
                                       [](TempDir& d, const std::string&) {
                                         d.Write("calls.sqlite", std::string(8192, '\x5a'));
                                         return nullptr;
                                       }},
                      DialerFailureRow{"torn_pages",
                                       [](TempDir& d, const std::string& p) {
                                         {
                                           HistoryWriter w(p);
                                           w.Exec(kDialerSchema);
                                           // One transaction for all the inserts, so SQLite does
                                           // not commit 200 times. The many rows make the table
                                           // span several pages.
                                           w.Exec("BEGIN");
                                           for (int i = 0; i < 200; ++i)
                                             w.AddDialerCall(Row(1, 3, 0));
                                           w.Exec("COMMIT");
                                         }
                                         std::string bytes = d.Read("calls.sqlite");
                                         // The first 100 bytes are SQLite's file header and stay
                                         // intact, so the file still passes for a database and the
                                         // failure comes only when its pages are read.
                                         for (std::size_t i = 100; i < bytes.size(); ++i)
                                           bytes[i] = char(0xA5);
                                         d.Write("calls.sqlite", bytes);
                                         return nullptr;
                                       }},
                      DialerFailureRow{"a_History_of_another_kind",
                                       [](TempDir&, const std::string& p) {
                                         // The table has the right name but none of the columns
                                         // needed, so the name alone must not be enough.
                                         HistoryWriter(p).Exec(
                                             "CREATE TABLE History (url TEXT, visited INT)");
                                         return nullptr;
                                       }},
                      DialerFailureRow{"locked_by_the_dialer",
                                       [](TempDir&, const std::string& p) {
                                         auto w = std::make_shared<HistoryWriter>(p);
                                         w->Exec(kDialerSchema);
                                         // Never committed: the lock lasts as long as the writer,
                                         // which is handed back to the test for that reason.
                                         w->Exec("BEGIN EXCLUSIVE");
                                         w->AddDialerCall(Row(1, 3, 0));
                                         return std::shared_ptr<void>(w);
                                       }}),
    RowName());

}  // namespace
}  // namespace zelkova::testing
