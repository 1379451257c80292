// The call alerts' timing, driven tick by tick from a clock the test moves.
#include "callmon/call_alerts.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <limits>
#include <vector>

#include "platform/fake/fake_autostart.h"
#include "platform/fake/fake_settings_store.h"
#include "platform/fake/fake_vibrator.h"
#include "shell/settings.h"
#include "table_rows.h"

namespace zelkova {
namespace {

constexpr qint64 kMidnightMs = 24LL * 3600 * 1000;

// Alerts on a hand-moved clock; every buzz is noted with the second after
// connection at which it came.
class AlertsRig {
 public:
  explicit AlertsRig(qint64 startMs = 0)
      : now_(startMs), alerts_(settings_, vibrator_, [this] { return now_; }) {}

  void Connect(platform::CallHandle call = 1) {
    connectedAt_ = now_;
    alerts_.OnCallConnected(call);
    Note();
  }
  // Ticks once every `periodMs` until `seconds` after connection.
  void TickUntil(int seconds, qint64 periodMs = CallAlerts::kTimerMilliseconds) {
    while (now_ + periodMs <= connectedAt_ + seconds * 1000LL) {
      now_ += periodMs;
      if (alerts_.Timing()) alerts_.OnTimer();
      Note();
    }
  }

  platform::FakeSettingsStore store_;
  platform::FakeAutostart autostart_;
  Settings settings_{store_, autostart_, QStringLiteral("/nonexistent/")};
  platform::FakeVibrator vibrator_;
  qint64 now_;
  qint64 connectedAt_ = 0;
  CallAlerts alerts_;
  std::vector<qint64> buzzSeconds_;  // seconds after the latest connection

 private:
  void Note() {
    while (buzzSeconds_.size() < vibrator_.buzzes.size())
      buzzSeconds_.push_back((now_ - connectedAt_) / 1000);
  }
};

struct TimingRow {
  const char* name;
  qint32 phoneAlert;
  qint32 secondPerMin;
  qint32 connectAlert;
  bool vibratorPresent;
  qint64 startMs;                // the clock at connection
  qint64 tickMs;                 // how far apart the timer's ticks come
  int callSeconds;               // how long the call is followed
  std::vector<qint64> expected;  // seconds after connection of each buzz
  bool timing;                   // the minute alerts run after connection
};

class AlertTiming : public ::testing::TestWithParam<TimingRow> {};

TEST_P(AlertTiming, BuzzesAtTheExpectedSeconds) {
  const TimingRow& row = GetParam();
  AlertsRig rig(row.startMs);
  rig.settings_.PhoneAlert = row.phoneAlert;
  rig.settings_.SecondPerMin = row.secondPerMin;
  rig.settings_.ConnectAlert = row.connectAlert;
  rig.vibrator_.available = row.vibratorPresent;
  rig.Connect();
  EXPECT_EQ(rig.alerts_.Timing(), row.timing);
  rig.TickUntil(row.callSeconds, row.tickMs);
  EXPECT_EQ(rig.buzzSeconds_, row.expected);
  for (int length : rig.vibrator_.buzzes) EXPECT_EQ(length, 300);
}

INSTANTIATE_TEST_SUITE_P(
    CallAlerts, AlertTiming,
    ::testing::Values(
        TimingRow{"Second55", 1, 55, 0, true, 0, 1000, 180, {55, 115, 175}, true},
        TimingRow{"Second0FirstTickThenEveryMinute",
                  1,
                  0,
                  0,
                  true,
                  0,
                  1000,
                  180,
                  {1, 60, 120, 180},
                  true},
        TimingRow{"Second59", 1, 59, 0, true, 0, 1000, 120, {59, 119}, true},
        TimingRow{"ConnectAlertOnly", 0, 55, 1, true, 0, 1000, 180, {0}, false},
        TimingRow{"ConnectAndMinuteAlerts", 1, 55, 1, true, 0, 1000, 120, {0, 55, 115}, true},
        TimingRow{"BothOff", 0, 55, 0, true, 0, 1000, 180, {}, false},
        TimingRow{"NoVibrationDevice", 1, 55, 1, false, 0, 1000, 180, {}, true},
        // 30 s before midnight: a time of day would turn negative after it.
        TimingRow{
            "AcrossMidnight", 1, 55, 0, true, kMidnightMs - 30000, 1000, 180, {55, 115, 175}, true},
        // A busy event loop delivers ticks late: each minute still buzzes
        // once, at the first tick on or after its second.
        TimingRow{"LateTicks", 1, 55, 0, true, 0, 1700, 180, {56, 115, 175}, true},
        // No second of a minute (a hand-edited settings file): the default.
        TimingRow{"Second60FallsBackTo55", 1, 60, 0, true, 0, 1000, 120, {55, 115}, true},
        TimingRow{"NegativeSecondFallsBackTo55",
                  1,
                  std::numeric_limits<qint32>::min(),
                  0,
                  true,
                  0,
                  1000,
                  120,
                  {55, 115},
                  true}),
    ::zelkova::testing::RowName());

TEST(CallAlerts, TwoHourCallBuzzesOncePerMinute) {
  AlertsRig rig;
  rig.settings_.SecondPerMin = 30;
  rig.Connect();
  rig.TickUntil(2 * 3600);
  ASSERT_EQ(rig.buzzSeconds_.size(), 120u);
  EXPECT_EQ(rig.buzzSeconds_.front(), 30);
  EXPECT_EQ(rig.buzzSeconds_.back(), 2 * 3600 - 30);
}

TEST(CallAlerts, SecondConnectionCountsFromItsOwnMoment) {
  AlertsRig rig;
  rig.Connect();
  rig.TickUntil(30);
  rig.Connect();  // another followed call connects while the first is timed
  rig.TickUntil(120);
  EXPECT_EQ(rig.buzzSeconds_, (std::vector<qint64>{55, 115}));
}

TEST(CallAlerts, DisconnectionStopsTheMinuteAlerts) {
  AlertsRig rig;
  rig.Connect();
  rig.TickUntil(60);
  rig.alerts_.OnCallDisconnected(2);  // another call's end changes nothing
  EXPECT_TRUE(rig.alerts_.Timing());
  rig.alerts_.OnCallDisconnected(1);
  EXPECT_FALSE(rig.alerts_.Timing());
  rig.TickUntil(300);  // ticks would only come from a running timer
  EXPECT_EQ(rig.vibrator_.buzzes.size(), 1u);
}

// The newest connection is counted; when it ends first, the call still going
// on carries on with its own minutes, without making up those it missed.
TEST(CallAlerts, TheOlderCallResumesItsOwnCountWhenTheNewerEnds) {
  AlertsRig rig;
  rig.Connect(1);
  rig.TickUntil(30);
  rig.Connect(2);  // 30 s after call 1
  rig.TickUntil(100);
  rig.alerts_.OnCallDisconnected(2);  // 130 s into call 1: its 55 and 115 passed
  EXPECT_TRUE(rig.alerts_.Timing());
  rig.connectedAt_ = 0;  // seconds from call 1's connection from here on
  rig.TickUntil(240);
  // Call 2's second 55, then call 1's seconds 175 and 235.
  EXPECT_EQ(rig.buzzSeconds_, (std::vector<qint64>{55, 175, 235}));
}

TEST(CallAlerts, SettingsAreReadWhenTheCallConnects) {
  AlertsRig rig;
  rig.Connect();
  rig.settings_.SecondPerMin = 10;
  rig.settings_.PhoneAlert = 0;
  rig.TickUntil(60);
  EXPECT_EQ(rig.buzzSeconds_, (std::vector<qint64>{55}));
}

// The real timer drives the ticks: with the alert due at once, the first
// tick buzzes.
TEST(CallAlerts, TimerTicksDriveTheAlerts) {
  AlertsRig rig;
  rig.settings_.SecondPerMin = 0;
  rig.Connect();
  QDeadlineTimer deadline(10000);
  while (rig.vibrator_.buzzes.empty() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
  EXPECT_EQ(rig.vibrator_.buzzes.size(), 1u);
}

}  // namespace
}  // namespace zelkova

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QCoreApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
