// The one table that says what ModemManager's call states and directions
// mean to the line callback.
#include "platform/linux/modem_manager_states.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/telephony.h"
#include "table_rows.h"

namespace zelkova::platform::mm {
namespace {

// The name is both the test's label and the text the table's own row must carry.
struct StateRow {
  const char* name;
  int state;
  bool announcesNumber;
  std::vector<quint32> lineStates;
};

// Without this gtest would print the struct as raw bytes.
void PrintTo(const StateRow& row, std::ostream* os) { *os << row.name; }

class CallStateTableTest : public ::testing::TestWithParam<StateRow> {};

TEST_P(CallStateTableTest, SaysWhatTheStateMeans) {
  const StateRow& expected = GetParam();
  const CallStateRow* row = FindCallState(expected.state);
  ASSERT_NE(row, nullptr);
  EXPECT_STREQ(row->name, expected.name);
  EXPECT_EQ(row->announcesNumber, expected.announcesNumber);
  std::vector<quint32> lineStates;
  // A 0 in the table's row means no report, so it is dropped before comparing. What remains is
  // compared in order: TERMINATED must give Disconnected before Idle.
  for (quint32 s : row->lineStates) {
    if (s != 0) lineStates.push_back(s);
  }
  EXPECT_EQ(lineStates, expected.lineStates);
}

using namespace LineCallState;
INSTANTIATE_TEST_SUITE_P(
    EveryState, CallStateTableTest,
    ::testing::Values(StateRow{"UNKNOWN", 0, true, {}}, StateRow{"DIALING", 1, true, {}},
                      StateRow{"RINGING_OUT", 2, true, {}}, StateRow{"RINGING_IN", 3, true, {}},
                      StateRow{"ACTIVE", 4, false, {Connected}}, StateRow{"HELD", 5, false, {}},
                      StateRow{"WAITING", 6, true, {}},
                      StateRow{"TERMINATED", 7, false, {Disconnected, Idle}}),
    ::zelkova::testing::RowName());

// The counter must match each row's state and end at 8, so a missing, repeated or misplaced row
// fails. If state 3 were left out, the fourth row would hold 4 against an expected 3.
TEST(CallStateTable, HasEveryStateOnceInOrder) {
  int expected = 0;
  for (const CallStateRow& row : CallStateTable()) EXPECT_EQ(row.state, expected++);
  EXPECT_EQ(expected, 8);
}

TEST(CallStateTable, StatesModemManagerDoesNotDefineHaveNoRow) {
  // -1 and 8 lie just outside the defined 0 to 7, and 0x7FFFFFFF is the largest int, so a lookup
  // that indexes by state without a range check would show here.
  for (int state : {-1, 8, 42, 0x7FFFFFFF}) EXPECT_EQ(FindCallState(state), nullptr) << state;
}

// A report of 0 means that no number is announced.
struct DirectionRow {
  const char* name;
  int direction;
  quint32 report;
};

void PrintTo(const DirectionRow& row, std::ostream* os) { *os << row.name; }

class NumberReportTest : public ::testing::TestWithParam<DirectionRow> {};

TEST_P(NumberReportTest, AnnouncesTheNumberThatBelongsToTheDirection) {
  EXPECT_EQ(NumberReportFor(GetParam().direction), GetParam().report);
}

// Only 1 and 2 have a number to announce; values on either side of the valid range must give 0 as
// well.
INSTANTIATE_TEST_SUITE_P(
    EveryDirection, NumberReportTest,
    ::testing::Values(DirectionRow{"Unknown", 0, 0},
                      DirectionRow{"Incoming", 1, LineCallInfoState::CallerID},
                      DirectionRow{"Outgoing", 2, LineCallInfoState::ConnectedID},
                      DirectionRow{"Undefined", 3, 0}, DirectionRow{"Negative", -1, 0}),
    ::zelkova::testing::RowName());

}  // namespace
}  // namespace zelkova::platform::mm
