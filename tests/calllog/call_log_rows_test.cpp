// The call log's rows: durations, local end times, the direction filter,
// words, colour tags and places, and a history that cannot be read.
#include "calllog/call_log_rows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>

#include "../locdb/fixture.h"
#include "history_entries.h"
#include "platform/fake/fake_call_history.h"
#include "table_rows.h"
#include "time_zone.h"

namespace zelkova::testing {
namespace {

using locdb::testing::S;
using locdb::testing::U;
using platform::CallHistoryEntry;

// ---- Durations ----

struct DurationRow {
  const char* name;
  std::int64_t length;  // microseconds
  const char* expected;
};

class DurationTest : public ::testing::TestWithParam<DurationRow> {};

// kMay1 serves only as a fixed start, so the rows vary nothing but the difference of the two
// times. Fractions of a second are cut, not rounded: 3599 s and 999999 µs stay 59:59, and the
// hours field appears only from 3600 s on.
TEST_P(DurationTest, Formats) {
  EXPECT_EQ(S(FormatDuration(kMay1, kMay1 + GetParam().length)), GetParam().expected);
}

// Hours are not folded into days and may need more than two digits: 100 h and 61 s give 100:01:01.
// A negative length, here an end 90 s before its start, counts as zero.
INSTANTIATE_TEST_SUITE_P(
    Lengths, DurationTest,
    ::testing::Values(DurationRow{"none", 0, "00:00"},
                      DurationRow{"under_a_second", kSecond - 1, "00:00"},
                      DurationRow{"seven_ten", (7 * 60 + 10) * kSecond, "07:10"},
                      DurationRow{"just_under_an_hour", 3599 * kSecond + 999999, "59:59"},
                      DurationRow{"an_hour", 3600 * kSecond, "01:00:00"},
                      DurationRow{"hour_five", 3900 * kSecond, "01:05:00"},
                      DurationRow{"a_day_and_an_hour", 25 * 3600 * kSecond, "25:00:00"},
                      DurationRow{"a_hundred_hours", 100 * 3600 * kSecond + 61 * kSecond,
                                  "100:01:01"},
                      DurationRow{"end_before_start", -90 * kSecond, "00:00"}),
    ::zelkova::testing::RowName());

// ---- End times in local time ----

class LocalTimeTest : public ::testing::Test {
 protected:
  // POSIX zone strings count westwards, so the minus sign puts this zone east of Greenwich. As a
  // member it is set up before the SetUp or test body of a derived fixture runs.
  ScopedTimeZone zone_{"CST-8"};  // China Standard Time, UTC+8
};

TEST_F(LocalTimeTest, EndTimeIsLocal) {
  // 2024-05-01T16:30:15.250Z is 00:30 on Thursday 2 May in Beijing.
  const CallTime t = LocalCallTime(kMay1 + (16 * 3600 + 30 * 60 + 15) * kSecond + 250000);
  EXPECT_EQ(t.year, 2024);
  EXPECT_EQ(t.month, 5);
  EXPECT_EQ(t.day, 2);
  EXPECT_EQ(t.dayOfWeek, 4);
  EXPECT_EQ(t.hour, 0);
  EXPECT_EQ(t.minute, 30);
  EXPECT_EQ(t.second, 15);
  EXPECT_EQ(t.millisecond, 250);
  // The text keeps month, day, hour and minute; the year and the seconds are left out.
  EXPECT_EQ(S(FormatEndTime(t)), "05-02 00:30");
}

TEST_F(LocalTimeTest, BeforeNineteenSeventy) {
  // Half a second before 1970 is -500000 µs. Rounding toward zero would give second 0 and -500 ms;
  // the split must round down, to 23:59:59 and +500 ms, which is 07:59:59.5 on 1 January in UTC+8.
  const CallTime t = LocalCallTime(-kSecond / 2);  // 1969-12-31T23:59:59.5Z
  EXPECT_EQ(S(FormatEndTime(t)), "01-01 07:59");
  EXPECT_EQ(t.second, 59);
  EXPECT_EQ(t.millisecond, 500);
}

// Times no history writes, but the formatting takes any: no overflow.
TEST_F(LocalTimeTest, TheEndsOfTheRange) {
  constexpr std::int64_t kFirst = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t kLast = std::numeric_limits<std::int64_t>::max();
  // The difference is 2^64 - 1 µs, too large for a signed 64-bit value. It holds 18446744073709
  // whole seconds: 5124095576 hours and 109 s, hence 01:49 at the end.
  EXPECT_EQ(S(FormatDuration(kFirst, kLast)), "5124095576:01:49");
  EXPECT_EQ(S(FormatDuration(kLast, kFirst)), "00:00");
  // The lowest value lies 775808 µs before a whole second; counted up from the second below, that
  // is 224192 µs, so 224 ms.
  EXPECT_EQ(LocalCallTime(kFirst).millisecond, 224);
  EXPECT_EQ(LocalCallTime(kLast).millisecond, 775);
}

// ---- Reading passes ----

struct ExpectedRow {
  std::int64_t historyId;
  const char* number;
  // Word, one space, place. The space stays when either side is empty, so a missed call without a
  // place reads "未接 " with a trailing space.
  const char* directionAndPlace;
  const char* duration;
  // Not the direction code: missed (0) has tag 1, received (1) has tag 3 and dialled (2) has tag
  // 2.
  int colourTag;
};

struct PassRow {
  const char* name;
  // A direction code, then a flag that lifts the restriction: {0, true} lists every call, {0,
  // false} the missed ones.
  CallLogFilter filter;
  std::vector<ExpectedRow> rows;
};

// WithParamInterface rather than TestWithParam, because LocalTimeTest already brings in
// ::testing::Test and a second copy of that base would be ambiguous. The TEST_F tests on this
// fixture must not call GetParam, which has a value only under TEST_P.
class ReadingPassTest : public LocalTimeTest, public ::testing::WithParamInterface<PassRow> {
 protected:
  void SetUp() override {
    db.Load(kCallLogDatabase);
    // A fatal failure in SetUp skips the test body. Without it a failed load would surface only as
    // missing places in the rows.
    ASSERT_TRUE(db.db.loaded());
  }
  locdb::testing::Loaded db;
  // The history's order, newest first.
  platform::FakeCallHistory history{SixCalls()};
};

TEST_P(ReadingPassTest, RowsInHistoryOrder) {
  // A pass must replace these three rows, not append to them: the missed filter has to end with
  // two rows, not five.
  std::vector<CallLogRow> rows(3);  // whatever an earlier pass left
  std::string why;
  ASSERT_TRUE(ReadCallLog(history, db.db, GetParam().filter, rows, &why)) << why;
  ASSERT_EQ(rows.size(), GetParam().rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    const ExpectedRow& want = GetParam().rows[i];
    EXPECT_EQ(rows[i].historyId, want.historyId);
    EXPECT_EQ(S(rows[i].record.number), want.number);
    EXPECT_EQ(S(rows[i].record.directionAndPlace), want.directionAndPlace);
    EXPECT_EQ(S(rows[i].record.duration), want.duration);
    EXPECT_EQ(rows[i].colourTag, want.colourTag);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Filters, ReadingPassTest,
    ::testing::Values(PassRow{"all",
                              {0, true},
                              {{6, "0512 6666 7777", "拨出 江苏苏州", "01:05:00", 2},
                               {5, "", "未接 ", "00:00", 1},
                               {4, "13800138000", "已接 移动", "01:00:00", 3},
                               {3, "075512345678", "拨出 ", "59:59", 2},
                               {2, "(010) 1234-5678", "已接 北京", "07:10", 3},
                               {1, "13912345678", "未接 ", "00:00", 1}}},
                      PassRow{
                          "missed",
                          {0, false},
                          {{5, "", "未接 ", "00:00", 1}, {1, "13912345678", "未接 ", "00:00", 1}}},
                      PassRow{"received",
                              {1, false},
                              {{4, "13800138000", "已接 移动", "01:00:00", 3},
                               {2, "(010) 1234-5678", "已接 北京", "07:10", 3}}},
                      PassRow{"dialled",
                              {2, false},
                              {{6, "0512 6666 7777", "拨出 江苏苏州", "01:05:00", 2},
                               {3, "075512345678", "拨出 ", "59:59", 2}}}),
    ::zelkova::testing::RowName());

// With the received filter the first row is call 4, the newest of that direction.
TEST_F(ReadingPassTest, RecordCarriesContactAndLocalEnd) {
  std::vector<CallLogRow> rows;
  ASSERT_TRUE(ReadCallLog(history, db.db, {1, false}, rows));
  ASSERT_FALSE(rows.empty());
  const CallLogRecord& r = rows[0].record;
  EXPECT_EQ(S(r.name), "张三");
  EXPECT_EQ(S(r.nameType), "M");
  // Started 06:40Z, an hour long: 15:40 in Beijing.
  EXPECT_EQ(S(FormatEndTime(r.endTime)), "05-01 15:40");
}

TEST_F(ReadingPassTest, NoCallOfThatDirectionGivesNoRows) {
  history.entries = {Call(1, 1, u"13800138000", 0, 10), Call(2, 2, u"13800138000", 1, 10)};
  std::vector<CallLogRow> rows(2);
  // A read that matches nothing is still a success, so it returns true and clears the two old
  // rows; only a failed read keeps them.
  ASSERT_TRUE(ReadCallLog(history, db.db, {0, false}, rows));
  EXPECT_TRUE(rows.empty());
}

TEST_F(ReadingPassTest, UnreadableHistoryKeepsTheRows) {
  std::vector<CallLogRow> rows;
  ASSERT_TRUE(ReadCallLog(history, db.db, {0, true}, rows));
  const std::size_t before = rows.size();
  history.failOpen = true;
  std::string why;
  EXPECT_FALSE(ReadCallLog(history, db.db, {2, false}, rows, &why));
  // The count is what tells here: a dialled pass would also begin with call 6, but would leave two
  // rows instead of six.
  EXPECT_EQ(rows.size(), before);
  EXPECT_EQ(rows[0].historyId, 6);
  EXPECT_FALSE(why.empty());
}

TEST_F(ReadingPassTest, WithoutADatabaseEveryPlaceIsEmpty) {
  // Never loaded, so no number can be placed. Row 4 is call 2, which reads "已接 北京" when the
  // database is there.
  locdb::LocationDatabase empty;
  std::vector<CallLogRow> rows;
  ASSERT_TRUE(ReadCallLog(history, empty, {0, true}, rows));
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(S(rows[0].record.directionAndPlace), "拨出 ");
  EXPECT_EQ(S(rows[4].record.directionAndPlace), "已接 ");
}

// Calls that came in from abroad say so, as the popup does; a call dialled
// abroad only names the country; +86 is no call from abroad.
TEST_F(ReadingPassTest, IncomingCallsFromAbroadAreMarked) {
  // Both ways of writing the prefix, +44 and 0044, must lead to the same country. The +86 number
  // resolves like the plain 13800138000, to 移动.
  history.entries = {Call(1, 0, u"+44 20 7946 0000", 0, 0), Call(2, 1, u"0044 20 7946 0000", 1, 10),
                     Call(3, 2, u"+44 20 7946 0000", 2, 10),
                     Call(4, 1, u"+86 138 0013 8000", 3, 10)};
  std::vector<CallLogRow> rows;
  ASSERT_TRUE(ReadCallLog(history, db.db, {0, true}, rows));
  std::vector<std::string> places;
  for (const CallLogRow& row : rows) places.push_back(S(row.record.directionAndPlace));
  EXPECT_EQ(places, (std::vector<std::string>{"未接 境外来电 英国", "已接 境外来电 英国",
                                              "拨出 英国", "已接 移动"}));
}

// The history delivers only the three directions; anything else still
// lists, without a word, on the missed calls' white.
TEST_F(ReadingPassTest, UnknownDirectionHasNoWord) {
  history.entries = {Call(1, 7, u"(010) 1234-5678", 0, 10)};
  std::vector<CallLogRow> rows;
  ASSERT_TRUE(ReadCallLog(history, db.db, {0, true}, rows));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(S(rows[0].record.directionAndPlace), " 北京");
  EXPECT_EQ(rows[0].colourTag, 1);
  // The filter compares the direction itself, not the colour: direction 7 shares the missed calls'
  // tag 1, yet the missed filter leaves it out.
  ASSERT_TRUE(ReadCallLog(history, db.db, {0, false}, rows));
  EXPECT_TRUE(rows.empty());
}

}  // namespace
}  // namespace zelkova::testing
