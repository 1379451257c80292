/*
 * Raises real signals in the test process while a QuitSignals watcher exists, and checks that each
 * becomes one callback run later by the event loop. Destroying the watcher must give SIGTERM its
 * default handling back.
 */
#include "platform/quit_signals.h"

#include <gtest/gtest.h>

#include <QTest>
#include <csignal>

#include "table_rows.h"

namespace zelkova::platform {
namespace {

struct SignalRow {
  const char* name;
  int signal;
};
void PrintTo(const SignalRow& row, std::ostream* os) { *os << row.name; }
using ::zelkova::testing::RowName;

class QuitSignalsTest : public ::testing::TestWithParam<SignalRow> {};

TEST_P(QuitSignalsTest, SignalBecomesOneCallOnTheEventLoop) {
  int calls = 0;
  QuitSignals watcher([&] { ++calls; });
  // Asserted before the raise: under default handling the signal would end the test process
  // itself.
  ASSERT_TRUE(watcher.installed());
  ASSERT_EQ(std::raise(GetParam().signal), 0);
  // Nothing runs inside the handler itself.
  EXPECT_EQ(calls, 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return calls > 0; }, 10'000))
      << "the signal never reached the event loop";
  EXPECT_EQ(calls, 1);
}

INSTANTIATE_TEST_SUITE_P(QuitSignals, QuitSignalsTest,
                         ::testing::Values(SignalRow{"sigterm", SIGTERM},
                                           SignalRow{"sigint", SIGINT}),
                         RowName());

TEST(QuitSignals, DefaultHandlingComesBack) {
  {
    QuitSignals watcher([] {});
  }
  // A null new action makes sigaction report the current handling without changing it.
  struct sigaction current = {};
  ::sigaction(SIGTERM, nullptr, &current);
  EXPECT_EQ(current.sa_handler, SIG_DFL);
}

}  // namespace
}  // namespace zelkova::platform
