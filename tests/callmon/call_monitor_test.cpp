// The call monitor's line callback, fed reports by hand through fake
// telephone lines: what the caller popup, the foreground caption, the
// notifications and the call alerts show after each report.
#include "callmon/call_monitor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "callmon/call_alerts.h"
#include "locdb/location_database.h"
#include "platform/fake/fake_autostart.h"
#include "platform/fake/fake_caller_overlay.h"
#include "platform/fake/fake_desktop_notifications.h"
#include "platform/fake/fake_foreground_caption.h"
#include "platform/fake/fake_settings_store.h"
#include "platform/fake/fake_telephony.h"
#include "platform/fake/fake_vibrator.h"
#include "shell/settings.h"
#include "skin/caller_popup.h"
#include "table_rows.h"

namespace zelkova {
namespace {

using platform::CallHandle;
using platform::LineMessage;
namespace State = platform::LineCallState;
namespace Changed = platform::LineCallInfoState;

// Everything the monitor works with, real where it can be (database, popup,
// alerts), fake where it would reach outside (lines, caption, notifications,
// the motor and the clock).
// Where the popup can go: its own window on top (X11); on Wayland the
// compositor's overlay, or nothing where there is none.
enum class Screen { X11, WaylandOverlay, WaylandBare };

// Members are built in the order they are declared and destroyed in reverse. The popup is handed
// the overlay's address, and the alerts are handed the settings and the vibrator, so these stand
// above them. The monitor comes last and so goes first, while everything it was given still
// exists.
struct Rig {
  // Both Wayland screens pass the overlay to the popup and deny it a window of its own; they
  // differ in whether that overlay is available. X11 passes no overlay at all and allows the
  // window.
  explicit Rig(Screen screen = Screen::X11)
      : popup(6, screen == Screen::X11 ? nullptr : &overlay, screen == Screen::X11) {
    // Set once the popup already has the pointer, but before the monitor opens and before any call
    // is reported.
    overlay.available = screen == Screen::WaylandOverlay;
    // The places come from a real (plain) database file.
    const QString path = directory.filePath(QStringLiteral("places.dat"));
    QFile file(path);
    // Each line gives the leading digits, a figure and the place. The byte order mark comes first
    // and is written in the machine's own byte order like the rest of the text, so it tells a
    // reader which order that is.
    const QString lines =
        QStringLiteral("\uFEFF139:11:江苏南京\r\n10086:5:中国移动客服\r\n0044:17:英国\r\n");
    if (file.open(QIODevice::WriteOnly)) {
      // QString counts UTF-16 units of two bytes, so the byte count is twice size().
      file.write(reinterpret_cast<const char*>(lines.utf16()), lines.size() * 2);
      // QFile buffers what it writes, and the database opens the path by itself, so the file has
      // to be closed before it is loaded.
      file.close();
    }
    // An ASSERT cannot stand in a constructor, because it returns from the function it is in. A
    // failed load is therefore noted and the test goes on, with the looked-up places then likely
    // to differ too.
    EXPECT_TRUE(database.LoadFile(QFile::encodeName(path).toStdString(), locdb::FileKind::Plain));
    // Built here and not in the initializers, so that the places are loaded before the monitor
    // exists.
    monitor = std::make_unique<CallMonitor>(CallMonitorParts{
        .settings = settings,
        .database = database,
        .popup = popup,
        .alerts = alerts,
        .telephony = telephony,
        .caption = caption,
        .notifications = notifications,
    });
    // Opening is what starts the telephony: ClosingStopsTheReports finds it initialized with
    // nothing more done than building a Rig. Calls are added afterwards, so the monitor learns of
    // them through reports.
    monitor->Open();
  }

  // A call the lines know, with `info`.
  CallHandle Call(std::optional<QString> callerID = {}, std::optional<QString> connectedID = {}) {
    // An absent number and an empty one are different inputs: nullopt means the line has none,
    // while an empty QString is a number that holds nothing. The media mode is voice, so that a
    // connected outgoing call may start the alerts.
    platform::LineCallInfo info;
    info.mediaMode = platform::kMediaModeInteractiveVoice;
    info.callerID = std::move(callerID);
    info.connectedID = std::move(connectedID);
    // The tests follow this with a Report before they expect anything to show. The handles count
    // up from 1, which the courses rely on when they name calls 1 and 2.
    return telephony.AddCall(info);
  }

  // What a user would see now, in one line.
  std::string Seen() const {
    // Looks at the popup's own window, so what the Wayland overlay shows would still read
    // "hidden". The texts are read whether or not the window is visible: after a call ends they
    // stay as they were, which is why courses end in "hidden 13912345678|江苏南京".
    std::string seen = popup.window() && popup.window()->isVisible() ? "popup " : "hidden ";
    seen += (popup.numberText() + u'|' + popup.descriptionText()).toStdString();
    // The phase of each followed call, as "call:phase".
    std::string phases;
    // Looks at handles 1 to 3 and no further; a course with more calls has to widen this list, or
    // their phases go unseen.
    for (CallHandle call : {1, 2, 3}) {
      // Phase 0 stands for a call that is not being followed and is left out. With calls 1 and 2
      // both ringing the text becomes " 1:2 2:2"; with none followed, the line below puts " 0" in
      // its place.
      if (quint32 phase = monitor->callPhase(call)) {
        phases += ' ' + std::to_string(call) + ':' + std::to_string(phase);
      }
    }
    seen += " phase" + (phases.empty() ? std::string(" 0") : phases);
    // One flag for all calls: with two connected calls it stays on after the first of them
    // disconnects and goes when the second does, as TwoConnectedCallsEachKeepTheirAlerts expects.
    if (alerts.Timing()) seen += " timing";
    return seen;
  }

  QTemporaryDir directory;
  platform::FakeSettingsStore store;
  platform::FakeAutostart autostart;
  Settings settings{store, autostart, QString()};
  locdb::LocationDatabase database;
  platform::FakeCallerOverlay overlay;
  // Declared after the overlay, whose address its initializer may take.
  CallerPopup popup;
  platform::FakeVibrator vibrator;
  // The clock stands still at 0, so no call ever gets as far as a minute alert. The buzzes a
  // course counts therefore come from the alert at connection, one for each call that started its
  // alerts.
  CallAlerts alerts{settings, vibrator, [] { return qint64(0); }};
  platform::FakeTelephony telephony;
  platform::FakeForegroundCaption caption;
  platform::FakeDesktopNotifications notifications;
  std::unique_ptr<CallMonitor> monitor;
};

// One report of a line, or a change of the call it is about.
using Event = std::function<void(Rig&)>;

// The number is stored with the call first and reported second. The report itself carries just the
// handle and which field changed, so the monitor has to fetch the number from the lines; in the
// other order it would find the old one. Captures are copies because the event runs long after
// this function has returned.
Event CallerReport(CallHandle call, std::optional<QString> number) {
  return [=](Rig& rig) {
    rig.telephony.calls[call].callerID = number;
    rig.telephony.Report(call, LineMessage::CallInfo, Changed::CallerID);
  };
}
// The media mode decides what connecting does later. With the default voice mode the expected
// phase is 4 and State::Connected starts the alerts; with mode 8 the phase is 8 and connecting
// starts none, though the caption is still set.
Event ConnectedReport(CallHandle call, std::optional<QString> number,
                      quint32 mediaMode = platform::kMediaModeInteractiveVoice) {
  return [=](Rig& rig) {
    rig.telephony.calls[call].connectedID = number;
    rig.telephony.calls[call].mediaMode = mediaMode;
    rig.telephony.Report(call, LineMessage::CallInfo, Changed::ConnectedID);
  };
}
// Leaves the call's data alone and passes the change value through as given, so that a row can
// send several changes in one value, or none. The courses expect such a combined value to match no
// single change, even when one of its bits is CallerID.
Event InfoReport(CallHandle call, quint32 changed) {
  return [=](Rig& rig) { rig.telephony.Report(call, LineMessage::CallInfo, changed); };
}
// Reports a decrease whatever the new count is. With owners going 2, 1, 0 the handle is expected
// back once, after the 0. A call released like this while its alerts run must also stop them, even
// if it was never reported disconnected.
Event Owners(CallHandle call, quint32 owners) {
  return [=](Rig& rig) {
    rig.telephony.calls[call].numOwners = owners;
    rig.telephony.Report(call, LineMessage::CallInfo, Changed::NumOwnerDecr);
  };
}
// Here the new state travels in the report itself, so nothing has to be stored in the fake
// beforehand.
Event CallState(CallHandle call, quint32 state) {
  return [=](Rig& rig) { rig.telephony.Report(call, LineMessage::CallState, state); };
}
// Changes the setting and reports nothing, so what is on screen stays until the next report. With
// it off, new calls are not followed, but a popup already up is still hidden on Idle, running
// alerts still stop on Disconnected, and handles are still given back.
Event CallShowOff() {
  return [](Rig& rig) { rig.settings.CallShow = 0; };
}

// Steps build on each other: each runs on the state the earlier ones left, so the order within a
// course matters.
struct Step {
  Event event;
  std::string seen;  // Rig::Seen() afterwards
};

// The three results below are compared once, after the last step, and cover the whole course:
// buzzes and released handles add up in the order they came, while the caption is the last one
// set.
struct Course {
  const char* name;
  std::vector<Step> steps;
  // After the last step:
  QString caption;                   // the foreground window's title
  std::vector<int> buzzes;           // every buzz's length
  std::vector<CallHandle> released;  // handles given back to the lines
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Course. Without it a failing row would be printed as raw bytes.
void PrintTo(const Course& course, std::ostream* os) { *os << course.name; }

// Carries two groups of rows, single calls and overlapping ones. The overlapping ones need the
// texts kept per call: with call 1 behind call 2, a late number for call 1 changes nothing on
// screen, yet it is there when call 2 goes Idle and the popup returns to call 1.
class CallCourseTest : public ::testing::TestWithParam<Course> {};

TEST_P(CallCourseTest, ShowsWhatTheReportsSay) {
  Rig rig;
  // Without this, connecting would leave no mark in the buzz list. With it, an outgoing voice call
  // adds one buzz of 300, and two such calls give {300, 300}.
  rig.settings.ConnectAlert = 1;  // a buzz shows that the alerts were started
  // Calls 1 and 2 exist for every course.
  ASSERT_EQ(rig.Call(), 1u);
  // The rows write the handles as plain 1 and 2, so a different numbering would make every later
  // step meaningless; hence ASSERT.
  ASSERT_EQ(rig.Call(), 2u);
  int i = 0;
  for (const Step& step : GetParam().steps) {
    step.event(rig);
    // EXPECT lets the remaining steps run, so one failure shows how the rest of the course went.
    // The step number counts from 0.
    EXPECT_EQ(rig.Seen(), step.seen) << "after step " << i;
    ++i;
  }
  EXPECT_EQ(rig.caption.caption, GetParam().caption);
  EXPECT_EQ(rig.vibrator.buzzes, GetParam().buzzes);
  // Read while the monitor is still open, so handles given back on closing could not slip in. A
  // call that merely goes Idle is not in this list; it gets there when its owners reach 0.
  EXPECT_EQ(rig.telephony.deallocated, GetParam().released);
  // Without a Wayland session, no notification is ever needed here.
  EXPECT_EQ(rig.notifications.notifyCalls, 0);
}

// Both numbers are picked to be found in the Rig's database: this one under 139 as 江苏南京, the next
// one whole as 中国移动客服.
const QString kCaller = QStringLiteral("13912345678");
const QString kOperator = QStringLiteral("10086");

// An incoming call takes phase 2 and raises the popup; Connected or Idle ends that, but
// Disconnected alone does not, so an unanswered call stays on screen until Idle. An outgoing call
// takes phase 4 and sets the caption; Connected drops the phase and starts the alerts, and
// Disconnected stops them. The first role holds: a connected number reported for a call already at
// phase 2 leaves it there, and answering that call starts no alerts.
INSTANTIATE_TEST_SUITE_P(
    Courses, CallCourseTest,
    ::testing::Values(
        Course{"IncomingAnswered",
               {{CallerReport(1, kCaller), "popup 13912345678|江苏南京 phase 1:2"},
                {CallState(1, State::Connected), "hidden 13912345678|江苏南京 phase 0"},
                {CallState(1, State::Disconnected), "hidden 13912345678|江苏南京 phase 0"},
                {CallState(1, State::Idle), "hidden 13912345678|江苏南京 phase 0"},
                {Owners(1, 0), "hidden 13912345678|江苏南京 phase 0"}},
               {},
               {},
               {1}},
        Course{"IncomingFromAbroadIsMarked",
               {{CallerReport(1, QStringLiteral("+442079460000")),
                 "popup +442079460000|境外来电 英国 phase 1:2"}},
               {},
               {},
               {}},
        Course{"IncomingUnanswered",
               {{CallerReport(1, kCaller), "popup 13912345678|江苏南京 phase 1:2"},
                {CallState(1, State::Disconnected), "popup 13912345678|江苏南京 phase 1:2"},
                {CallState(1, State::Idle), "hidden 13912345678|江苏南京 phase 0"}},
               {},
               {},
               {}},
        Course{"OutgoingWithAlerts",
               {{ConnectedReport(1, kOperator), "hidden | phase 1:4"},
                {CallState(1, State::Connected), "hidden | phase 0 timing"},
                {CallState(1, State::Disconnected), "hidden | phase 0"},
                {CallState(1, State::Idle), "hidden | phase 0"}},
               QStringLiteral("中国移动客服"),
               {300},
               {}},
        Course{"OutgoingDataCallStartsNoAlerts",
               {{ConnectedReport(1, kOperator, 8), "hidden | phase 1:8"},
                {CallState(1, State::Connected), "hidden | phase 0"}},
               QStringLiteral("中国移动客服"),
               {},
               {}},
        Course{"CallShowOff",
               {{CallShowOff(), "hidden | phase 0"},
                {CallerReport(1, kCaller), "hidden | phase 0"},
                {ConnectedReport(2, kOperator), "hidden | phase 0"},
                {CallState(2, State::Connected), "hidden | phase 0"},
                {CallState(2, State::Idle), "hidden | phase 0"},
                // Handles are given back all the same.
                {Owners(2, 0), "hidden | phase 0"}},
               {},
               {},
               {2}},
        Course{"CallShowOffStillHidesAndStopsAlerts",
               {{ConnectedReport(1, kOperator), "hidden | phase 1:4"},
                {CallState(1, State::Connected), "hidden | phase 0 timing"},
                {CallerReport(2, kCaller), "popup 13912345678|江苏南京 phase 2:2 timing"},
                {CallShowOff(), "popup 13912345678|江苏南京 phase 2:2 timing"},
                {CallState(1, State::Disconnected), "popup 13912345678|江苏南京 phase 2:2"},
                {CallState(2, State::Idle), "hidden 13912345678|江苏南京 phase 0"}},
               QStringLiteral("中国移动客服"),
               {300},
               {}},
        Course{"TwoCallerReportsShowThePopupOnce",
               {{CallerReport(1, kCaller), "popup 13912345678|江苏南京 phase 1:2"},
                {CallerReport(1, kCaller), "popup 13912345678|江苏南京 phase 1:2"}},
               {},
               {},
               {}},
        Course{"NumberFilledInLateReplacesTheTexts",
               {{CallerReport(1, std::nullopt), "popup | phase 1:2"},
                {CallerReport(1, kCaller), "popup 13912345678|江苏南京 phase 1:2"},
                {CallState(1, State::Idle), "hidden 13912345678|江苏南京 phase 0"}},
               {},
               {},
               {}},
        Course{"ConnectedNumberAfterCallerChangesNothing",
               {{CallerReport(1, kCaller), "popup 13912345678|江苏南京 phase 1:2"},
                {ConnectedReport(1, kOperator), "popup 13912345678|江苏南京 phase 1:2"},
                {CallState(1, State::Connected), "hidden 13912345678|江苏南京 phase 0"}},
               {},
               {},
               {}},
        Course{"CombinedChangesMatchNothing",
               {{InfoReport(1, Changed::CallerID | Changed::ConnectedID), "hidden | phase 0"},
                {InfoReport(1, Changed::CallerID | Changed::NumOwnerDecr), "hidden | phase 0"},
                {InfoReport(1, 0), "hidden | phase 0"}},
               {},
               {},
               {}},
        Course{
            "CombinedStatesMatchNothing",
            {{CallerReport(1, kCaller), "popup 13912345678|江苏南京 phase 1:2"},
             {CallState(1, State::Idle | State::Connected), "popup 13912345678|江苏南京 phase 1:2"},
             {CallState(1, 0x2), "popup 13912345678|江苏南京 phase 1:2"}},
            {},
            {},
            {}},
        Course{"OwnersLeftKeepTheHandle",
               {{Owners(1, 2), "hidden | phase 0"},
                {Owners(1, 1), "hidden | phase 0"},
                {Owners(1, 0), "hidden | phase 0"}},
               {},
               {},
               {1}},
        Course{"ReportWithoutNumberShowsAnEmptyPlace",
               {{CallerReport(1, std::nullopt), "popup | phase 1:2"}},
               {},
               {},
               {}},
        Course{"ConnectedReportWithoutNumberOnlySetsThePhase",
               {{ConnectedReport(1, std::nullopt), "hidden | phase 1:4"},
                {CallState(1, State::Connected), "hidden | phase 0 timing"}},
               {},
               {300},
               {}},
        Course{"UnknownPlaceLeavesTheCaptionAlone",
               {{ConnectedReport(1, QStringLiteral("99999")), "hidden | phase 1:4"}},
               {},
               {},
               {}}),
    ::zelkova::testing::RowName());

// Calls that overlap: a call waiting during another, two lines ringing at
// once. Each keeps its own popup and alerts; the newest ringing call is shown.
INSTANTIATE_TEST_SUITE_P(
    Overlapping, CallCourseTest,
    ::testing::Values(
        Course{"WaitingCallWhileOneIsActiveThenTheFirstEnds",
               {{CallerReport(1, kCaller), "popup 13912345678|江苏南京 phase 1:2"},
                {CallState(1, State::Connected), "hidden 13912345678|江苏南京 phase 0"},
                {CallerReport(2, kOperator), "popup 10086|中国移动客服 phase 2:2"},
                {CallState(1, State::Disconnected), "popup 10086|中国移动客服 phase 2:2"},
                {CallState(1, State::Idle), "popup 10086|中国移动客服 phase 2:2"},
                {Owners(1, 0), "popup 10086|中国移动客服 phase 2:2"},
                {CallState(2, State::Connected), "hidden 10086|中国移动客服 phase 0"},
                {CallState(2, State::Idle), "hidden 10086|中国移动客服 phase 0"}},
               {},
               {},
               {1}},
        Course{"TwoRingingTheSecondEndsAndTheFirstComesBack",
               {{CallerReport(1, kCaller), "popup 13912345678|江苏南京 phase 1:2"},
                {CallerReport(2, kOperator), "popup 10086|中国移动客服 phase 1:2 2:2"},
                {CallerReport(2, kOperator), "popup 10086|中国移动客服 phase 1:2 2:2"},
                {CallState(2, State::Disconnected), "popup 10086|中国移动客服 phase 1:2 2:2"},
                {CallState(2, State::Idle), "popup 13912345678|江苏南京 phase 1:2"},
                {CallState(1, State::Idle), "hidden 13912345678|江苏南京 phase 0"}},
               {},
               {},
               {}},
        Course{"TwoRingingTheFirstEndsAndTheNewestStays",
               {{CallerReport(1, kCaller), "popup 13912345678|江苏南京 phase 1:2"},
                {CallerReport(2, kOperator), "popup 10086|中国移动客服 phase 1:2 2:2"},
                {CallState(1, State::Idle), "popup 10086|中国移动客服 phase 2:2"},
                {CallState(2, State::Connected), "hidden 10086|中国移动客服 phase 0"}},
               {},
               {},
               {}},
        Course{"AnsweringTheNewestBringsBackTheOneStillRinging",
               {{CallerReport(1, kCaller), "popup 13912345678|江苏南京 phase 1:2"},
                {CallerReport(2, kOperator), "popup 10086|中国移动客服 phase 1:2 2:2"},
                {CallState(2, State::Connected), "popup 13912345678|江苏南京 phase 1:2"},
                {CallState(1, State::Idle), "hidden 13912345678|江苏南京 phase 0"}},
               {},
               {},
               {}},
        Course{"ANumberFilledInBehindTheShownCallIsKeptForItsReturn",
               {{CallerReport(1, std::nullopt), "popup | phase 1:2"},
                {CallerReport(2, kOperator), "popup 10086|中国移动客服 phase 1:2 2:2"},
                {CallerReport(1, kCaller), "popup 10086|中国移动客服 phase 1:2 2:2"},
                {CallState(2, State::Idle), "popup 13912345678|江苏南京 phase 1:2"}},
               {},
               {},
               {}},
        Course{"DisconnectOfAWaitingCallKeepsTheActiveCallsAlerts",
               {{ConnectedReport(1, kOperator), "hidden | phase 1:4"},
                {CallState(1, State::Connected), "hidden | phase 0 timing"},
                {CallerReport(2, kCaller), "popup 13912345678|江苏南京 phase 2:2 timing"},
                {CallState(2, State::Disconnected), "popup 13912345678|江苏南京 phase 2:2 timing"},
                {CallState(2, State::Idle), "hidden 13912345678|江苏南京 phase 0 timing"},
                {CallState(1, State::Disconnected), "hidden 13912345678|江苏南京 phase 0"}},
               QStringLiteral("中国移动客服"),
               {300},
               {}},
        // Two lines (two modems or SIMs), one outgoing call on each.
        Course{"TwoConnectedCallsEachKeepTheirAlerts",
               {{ConnectedReport(1, kOperator), "hidden | phase 1:4"},
                {CallState(1, State::Connected), "hidden | phase 0 timing"},
                {ConnectedReport(2, kCaller), "hidden | phase 2:4 timing"},
                {CallState(2, State::Connected), "hidden | phase 0 timing"},
                {CallState(2, State::Disconnected), "hidden | phase 0 timing"},
                {CallState(1, State::Disconnected), "hidden | phase 0"}},
               QStringLiteral("江苏南京"),
               {300, 300},
               {}},
        // A call that goes without being reported disconnected takes its
        // alerts along.
        Course{"AReleasedCallStopsItsAlerts",
               {{ConnectedReport(1, kOperator), "hidden | phase 1:4"},
                {CallState(1, State::Connected), "hidden | phase 0 timing"},
                {Owners(1, 0), "hidden | phase 0"}},
               QStringLiteral("中国移动客服"),
               {300},
               {1}}),
    ::zelkova::testing::RowName());

TEST(CallMonitor, AReportAboutACallTheLinesDoNotKnowIsIgnored) {
  Rig rig;
  rig.telephony.Report(77, LineMessage::CallInfo, Changed::CallerID);
  // An unknown call must not be taken for one with no owners left, or a handle the lines never
  // gave out would be handed back to them.
  rig.telephony.Report(77, LineMessage::CallInfo, Changed::NumOwnerDecr);
  EXPECT_EQ(rig.Seen(), "hidden | phase 0");
  EXPECT_TRUE(rig.telephony.deallocated.empty());
}

// The key hides the popup but does not end the following: the phase stays 1:2 while the window is
// gone.
TEST(CallMonitor, AKeyHidesThePopupAndTheNextCallShowsItAgain) {
  Rig rig;
  const CallHandle first = rig.Call(kCaller);
  rig.telephony.Report(first, LineMessage::CallInfo, Changed::CallerID);
  rig.popup.OnKeyDown();
  EXPECT_EQ(rig.Seen(), "hidden 13912345678|江苏南京 phase 1:2");
  // Ends the first call so that the second is the sole one followed; otherwise the line below
  // would read "1:2 2:2".
  rig.telephony.Report(first, LineMessage::CallState, State::Idle);
  const CallHandle second = rig.Call(kOperator);
  rig.telephony.Report(second, LineMessage::CallInfo, Changed::CallerID);
  EXPECT_EQ(rig.Seen(), "popup 10086|中国移动客服 phase 2:2");
}

TEST(CallMonitor, WithoutTelephonyTheRunGoesOnSilently) {
  // Declared ahead of the second monitor, which is destroyed before it. The Rig keeps its own
  // working telephony and its own monitor.
  platform::FakeTelephony none;
  none.available = false;
  Rig rig;
  // This second monitor shares the popup, alerts, caption and notifications with the one in the
  // Rig. Seen() takes its phases from the Rig's monitor, so it is the shared popup and the timing
  // that would betray anything done by this one.
  CallMonitor monitor(CallMonitorParts{rig.settings, rig.database, rig.popup, rig.alerts, none,
                                       rig.caption, rig.notifications});
  monitor.Open();
  EXPECT_EQ(monitor.lineCount(), 0);
  // Sent through the unavailable telephony on purpose: even a stray report from it must leave the
  // popup untouched.
  none.Report(1, LineMessage::CallInfo, Changed::CallerID);
  EXPECT_EQ(rig.Seen(), "hidden | phase 0");
}

TEST(CallMonitor, ClosingStopsTheReports) {
  Rig rig;
  EXPECT_TRUE(rig.telephony.Initialized());
  // Destroying the monitor is what closes the telephony, and it has to do so exactly once. Seen()
  // may not be called after this, since it reads the phases through the pointer that is now null.
  rig.monitor.reset();
  EXPECT_EQ(rig.telephony.shutdownCalls, 1);
  EXPECT_FALSE(rig.telephony.Initialized());
}

// Where the foreground window's title cannot be set (Wayland, no window
// manager), an outgoing call's place comes as a notification instead.
TEST(CallMonitor, OutgoingPlaceFallsBackToANotification) {
  Rig rig;
  // Set before the report, since the monitor tries the caption while it handles that report.
  rig.caption.possible = false;
  const CallHandle call = rig.Call(std::nullopt, kOperator);
  rig.telephony.Report(call, LineMessage::CallInfo, Changed::ConnectedID);
  // An ASSERT, because the lines below read the first entry, which an empty container does not
  // have.
  ASSERT_EQ(rig.notifications.shown.size(), 1u);
  // The number leads here and the place is the body, the reverse of the note for an incoming call
  // with a known place.
  EXPECT_EQ(rig.notifications.shown.begin()->second.summary, kOperator);
  EXPECT_EQ(rig.notifications.shown.begin()->second.body, QStringLiteral("中国移动客服"));
  // Differs from the note for a ringing call, which is withdrawn on Connected. This one lasts
  // until Idle.
  rig.telephony.Report(call, LineMessage::CallState, State::Connected);
  EXPECT_EQ(rig.notifications.shown.size(), 1u);  // kept for the call
  rig.telephony.Report(call, LineMessage::CallState, State::Idle);
  EXPECT_TRUE(rig.notifications.shown.empty());
}

// A row is judged by what is left after its last event, not step by step as a Course is.
struct NotifiedCourse {
  const char* name;
  Screen screen;
  std::vector<Event> events;
  // The notifications on screen after the last event, as "summary|body".
  std::vector<std::string> shown;
  // Counts requests to show a note, including those that replace one. A number that arrives late
  // makes 2 requests but leaves one note on screen.
  int notifyCalls;
  bool overlayShown = false;
};

void PrintTo(const NotifiedCourse& course, std::ostream* os) { *os << course.name; }

class WaylandIncomingTest : public ::testing::TestWithParam<NotifiedCourse> {};

TEST_P(WaylandIncomingTest, OverlayOrRingingNotificationNeverAWindow) {
  Rig rig(GetParam().screen);
  ASSERT_EQ(rig.Call(), 1u);
  ASSERT_EQ(rig.Call(), 2u);
  for (const Event& event : GetParam().events) event(rig);
  std::vector<std::string> shown;
  // The notes are taken in the container's own order, and the rows list them that way: call 1's
  // before call 2's in EachRingingCallHasItsOwn.
  for (const auto& [id, note] : rig.notifications.shown) {
    shown.push_back((note.summary + u'|' + note.body).toStdString());
  }
  EXPECT_EQ(shown, GetParam().shown);
  EXPECT_EQ(rig.notifications.notifyCalls, GetParam().notifyCalls);
  // Rows that end with no note pass this loop without a check; the comparison of the lists has
  // covered them.
  for (const auto& [id, note] : rig.notifications.shown) {
    EXPECT_EQ(note.kind, platform::NotificationKind::Ringing);
  }
  EXPECT_EQ(rig.overlay.shown, GetParam().overlayShown);
  // On Wayland a window of its own would be maximized over the call page.
  EXPECT_FALSE(rig.popup.window()->isVisible());
}

// A known place becomes the summary and the number the body. Without a place, "来电: 555" moves up
// into the summary and the body stays empty. A number from abroad gets its mark even when no place
// is found. "+8613912345678" is looked up as 13912345678 and so finds 江苏南京 without a mark, but is
// shown as it was sent. Where the overlay is available, no note is requested at all.
INSTANTIATE_TEST_SUITE_P(
    Courses, WaylandIncomingTest,
    ::testing::Values(
        // A lock screen shows summaries only: the place leads.
        NotifiedCourse{"Ringing",
                       Screen::WaylandBare,
                       {CallerReport(1, kCaller)},
                       {"江苏南京|来电: 13912345678"},
                       1},
        NotifiedCourse{"UnknownPlaceLeadsWithTheNumber",
                       Screen::WaylandBare,
                       {CallerReport(1, QStringLiteral("555"))},
                       {"来电: 555|"},
                       1},
        NotifiedCourse{"NumberLateReplacesNotStacks",
                       Screen::WaylandBare,
                       {CallerReport(1, std::nullopt), CallerReport(1, kCaller)},
                       {"江苏南京|来电: 13912345678"},
                       2},
        NotifiedCourse{"WithdrawnWhenAnswered",
                       Screen::WaylandBare,
                       {CallerReport(1, kCaller), CallState(1, State::Connected)},
                       {},
                       1},
        NotifiedCourse{"WithdrawnWhenTheCallEnds",
                       Screen::WaylandBare,
                       {CallerReport(1, kCaller), CallState(1, State::Disconnected),
                        CallState(1, State::Idle)},
                       {},
                       1},
        NotifiedCourse{"FromAbroadMarked",
                       Screen::WaylandBare,
                       {CallerReport(1, QStringLiteral("00442079460000"))},
                       {"境外来电 英国|来电: 00442079460000"},
                       1},
        NotifiedCourse{"FromAbroadWithoutAPlaceStillMarked",
                       Screen::WaylandBare,
                       {CallerReport(1, QStringLiteral("+9991234567"))},
                       {"境外来电|来电: +9991234567"},
                       1},
        NotifiedCourse{"PlusEightySixIsNoCallFromAbroad",
                       Screen::WaylandBare,
                       {CallerReport(1, QStringLiteral("+8613912345678"))},
                       {"江苏南京|来电: +8613912345678"},
                       1},
        NotifiedCourse{"NotWithCallShowOff",
                       Screen::WaylandBare,
                       {CallShowOff(), CallerReport(1, kCaller)},
                       {},
                       0},
        NotifiedCourse{"EachRingingCallHasItsOwn",
                       Screen::WaylandBare,
                       {CallerReport(1, kCaller), CallerReport(2, kOperator)},
                       {"江苏南京|来电: 13912345678", "中国移动客服|来电: 10086"},
                       2},
        NotifiedCourse{"TheEndOfOneCallWithdrawsOnlyItsOwn",
                       Screen::WaylandBare,
                       {CallerReport(1, kCaller), CallerReport(2, kOperator),
                        CallState(1, State::Connected), CallState(2, State::Idle)},
                       {},
                       2},
        NotifiedCourse{"AWaitingCallsNoteStaysWhenTheActiveOneEnds",
                       Screen::WaylandBare,
                       {CallerReport(1, kCaller), CallState(1, State::Connected),
                        CallerReport(2, kOperator), CallState(1, State::Idle)},
                       {"中国移动客服|来电: 10086"},
                       2},
        // The overlay shows place and number locked and unlocked alike; a
        // notification would only repeat them.
        NotifiedCourse{
            "OverlayInstead", Screen::WaylandOverlay, {CallerReport(1, kCaller)}, {}, 0, true},
        NotifiedCourse{"OverlayShowsTheNewestCaller",
                       Screen::WaylandOverlay,
                       {CallerReport(1, kCaller), CallerReport(2, kOperator)},
                       {},
                       0,
                       true},
        NotifiedCourse{"OverlayGoneWhenAnswered",
                       Screen::WaylandOverlay,
                       {CallerReport(1, kCaller), CallState(1, State::Connected)},
                       {},
                       0},
        NotifiedCourse{"OverlayGoneWhenTheCallEnds",
                       Screen::WaylandOverlay,
                       {CallerReport(1, kCaller), CallState(1, State::Disconnected),
                        CallState(1, State::Idle)},
                       {},
                       0}),
    ::zelkova::testing::RowName());

// Caller numbers come from the network: whatever they hold, they are shown
// as one line of plain text that reads as it is, and are looked up so.
struct HostileRow {
  const char* name;
  QString raw;
  QString shown;
};

void PrintTo(const HostileRow& row, std::ostream* os) { *os << row.name; }

// Each row goes through the cleaning function alone and then through a whole report, so a path
// that showed the raw number would fail even with the function right.
class HostileNumberTest : public ::testing::TestWithParam<HostileRow> {};

TEST_P(HostileNumberTest, IsShownAsPlainHarmlessText) {
  EXPECT_EQ(PlainCallNumber(GetParam().raw), GetParam().shown);
  // The one screen where popup texts and notification can both be checked: with an overlay or an
  // X11 window there would be no note.
  Rig rig(Screen::WaylandBare);
  // The Empty row passes a number that is present but empty, which still has to produce a note.
  const CallHandle call = rig.Call(GetParam().raw);
  rig.telephony.Report(call, LineMessage::CallInfo, Changed::CallerID);
  EXPECT_EQ(rig.popup.numberText(), GetParam().shown);
  // What screen readers get is plain text too.
  auto* spoken = rig.popup.window()->findChild<QLabel*>(QStringLiteral("popupNumber"));
  ASSERT_NE(spoken, nullptr);
  // Left to guess, a QLabel would take "<b>x</b>" for rich text and show a bold x; as plain text
  // the tags stay visible characters.
  EXPECT_EQ(spoken->textFormat(), Qt::PlainText);
  EXPECT_EQ(spoken->text(), GetParam().shown);
  ASSERT_EQ(rig.notifications.shown.size(), 1u);
  // The number's line: the body under a known place, else the summary.
  const auto& note = rig.notifications.shown.begin()->second;
  const QString line = QStringLiteral("来电: ") + GetParam().shown;
  // Accepts either field, because some rows have a place in the database and others, such as 259
  // nines, have none.
  EXPECT_TRUE(note.summary == line || note.body == line) << note.summary.toStdString();
}

// Makes the text after it display from right to left, so "87654321931" would look like
// 13912345678, a different number from the one that called.
const QString kRlo = QStringLiteral("\u202E");
INSTANTIATE_TEST_SUITE_P(
    Numbers, HostileNumberTest,
    ::testing::Values(
        HostileRow{"Ordinary", kCaller, kCaller}, HostileRow{"Empty", QString(), QString()},
        HostileRow{"TenThousandUnits", QString(10000, u'9'), QString(259, u'9')},
        HostileRow{"EndsAtNul", QStringLiteral("139") + QChar(0) + QStringLiteral("12345678"),
                   QStringLiteral("139")},
        HostileRow{"Markup", QStringLiteral("<b>x</b>"), QStringLiteral("<b>x</b>")},
        HostileRow{"Entity", QStringLiteral("&amp;"), QStringLiteral("&amp;")},
        HostileRow{"RightToLeftOverride", kRlo + QStringLiteral("87654321931"),
                   QStringLiteral("87654321931")},
        HostileRow{
            "EveryBidiControl",
            QStringLiteral("1\u202A2\u202B3\u202C4\u202D5\u202E6\u20667\u20678\u20689\u2069"),
            QStringLiteral("123456789")},
        HostileRow{"Newlines", QStringLiteral("139\n1234\r\n5678\u2028\u2029"), kCaller},
        HostileRow{"OtherControls", QStringLiteral("\t139\x7f\u0085\u009b12345678\x1b"), kCaller},
        HostileRow{"NoHalfCharacterAtTheCut", QString(258, u'1') + QStringLiteral("\U0001F600"),
                   QString(258, u'1')},
        HostileRow{"WholeCharacterThatFits",
                   QString(257, u'1') + QStringLiteral("\U0001F600") + QStringLiteral("1"),
                   QString(257, u'1') + QStringLiteral("\U0001F600")}),
    ::zelkova::testing::RowName());

}  // namespace
}  // namespace zelkova
