// Telephone lines over ModemManager, against the fake ModemManager on a
// dbus-daemon of the test's own: what the line callback hears for each
// course of a call, and lines coming and going with modems and the service.
#include "platform/linux/modem_manager_telephony.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fake_modem_manager.h"
#include "private_bus.h"
#include "table_rows.h"

namespace zelkova::platform {
namespace {

using fakes::FakeModemManager;
using fakes::WaitFor;
using Log = std::vector<std::string>;

// Points at the bus that lives in main. It is set before the tests run and stays null when they
// are only listed.
fakes::PrivateBus* gBus = nullptr;

// Puts the fake and the code under test on separate connections to one bus, so that everything
// between them travels as real messages. Note turns each report into a line of text, and the tests
// compare the whole log, so an extra report fails as surely as a missing one.
class ModemManagerTelephonyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(gBus, nullptr);
    // Qt keeps connections by name for the whole process; the counter gives each test names that
    // no earlier test has used.
    static int serial = 0;
    ++serial;
    fakeBus_ = std::make_unique<QDBusConnection>(gBus->Connect(QStringLiteral("mm%1").arg(serial)));
    ourBus_ = std::make_unique<QDBusConnection>(gBus->Connect(QStringLiteral("us%1").arg(serial)));
    ASSERT_TRUE(fakeBus_->isConnected());
    ASSERT_TRUE(ourBus_->isConnected());
    // The fake is created but not started. Each test calls Start when it wants the service to
    // appear, which may be after Follow or not at all.
    mm = std::make_unique<FakeModemManager>(*fakeBus_);
  }
  void TearDown() override {
    // Goes before the fake, so that the service's disappearance is not reported into a test that
    // is over. It also has to go before the log, which Note writes to and which member order alone
    // would destroy first.
    telephony.reset();
    // Whatever happened, we only watched.
    if (mm) {
      EXPECT_EQ(mm->ActingCalls(), QStringList());
    }
    mm.reset();
  }

  // Starts following the lines; each report goes to the log as
  // "<handle> <what>", and a call without owners is released, as the call
  // monitor does.
  void Follow() {
    // Assigned before Initialize is called, because Note reads call details through this pointer
    // and may run as soon as the callback is in place.
    telephony = std::make_unique<ModemManagerTelephony>(*ourBus_);
    ASSERT_TRUE(telephony->Initialize([this](CallHandle call, LineMessage message, quint32 param) {
      Note(call, message, param);
    }));
    Settle();
  }

  // Lets every signal, question and answer in flight arrive: two round trips
  // to the fake, each answered after everything it sent before.
  void Settle() {
    // What arrives in the first round can make the code under test ask something new; the second
    // round waits for the answer to that.
    for (int i = 0; i < 2; ++i) {
      // The bus daemon answers this one itself, so it works while the fake is stopped too.
      QDBusMessage ping = QDBusMessage::createMethodCall(
          QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
          QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId"));
      // Sent asynchronously and waited for with WaitFor, since a blocking call would not run the
      // event loop that the reports need.
      QDBusPendingCall pending = ourBus_->asyncCall(ping, 5000);
      ASSERT_TRUE(WaitFor([&] { return pending.isFinished(); }));
      // With the fake stopped nobody would answer this question.
      if (mm->Running()) {
        QDBusMessage barrier =
            QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ModemManager1"),
                                           QStringLiteral("/org/freedesktop/ModemManager1"),
                                           QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                                           QStringLiteral("GetManagedObjects"));
        QDBusPendingCall reply = ourBus_->asyncCall(barrier, 5000);
        ASSERT_TRUE(WaitFor([&] { return reply.isFinished(); }));
      }
      // Handling one queued event can post another, so a single pass might leave work behind.
      for (int j = 0; j < 3; ++j) QCoreApplication::processEvents();
    }
  }

  // Reads the call back from inside the callback, as a real listener would. A caller report with a
  // number becomes "1 caller 13912345678", one without becomes "1 caller -".
  void Note(CallHandle call, LineMessage message, quint32 param) {
    std::string entry = std::to_string(call) + ' ';
    LineCallInfo info;
    // Asked before the call can be released below, so the entry shows the details as they stood
    // when the report came.
    const bool known = telephony->GetCallInfo(call, info);
    if (message == LineMessage::CallState) {
      // A state without a name here is logged with its number, so an unexpected one shows up in
      // the comparison instead of being lost.
      entry += param == LineCallState::Connected      ? "connected"
               : param == LineCallState::Disconnected ? "disconnected"
               : param == LineCallState::Idle         ? "idle"
                                                      : "state " + std::to_string(param);
    } else if (!known) {
      // A report about a call that cannot be looked up matches no expected log.
      entry += "unknown call";
    } else if (param == LineCallInfoState::CallerID) {
      entry += "caller " + (info.callerID ? info.callerID->toStdString() : std::string("-"));
    } else if (param == LineCallInfoState::ConnectedID) {
      entry += "connected-number " +
               (info.connectedID ? info.connectedID->toStdString() : std::string("-"));
    } else if (param == LineCallInfoState::NumOwnerDecr) {
      entry += "owners " + std::to_string(info.numOwners);
      // The handle is released while its own report is still being delivered, so the code under
      // test must not rely on the call after the callback returns. Tests that expect a CallCount
      // of 0 depend on this release.
      if (info.numOwners == 0) telephony->DeallocateCall(call);
    } else {
      entry += "info " + std::to_string(param);
    }
    // Uses the answer from before the release, so the last report of a call is checked too.
    if (known && message == LineMessage::CallInfo) {
      EXPECT_EQ(info.mediaMode, kMediaModeInteractiveVoice) << entry;
    }
    log.push_back(entry);
    // Runs after the entry is stored, so a hook that shuts telephony down still leaves the current
    // report in the log.
    if (onReport) onReport();
  }

  std::unique_ptr<QDBusConnection> fakeBus_;
  std::unique_ptr<QDBusConnection> ourBus_;
  std::unique_ptr<FakeModemManager> mm;
  std::unique_ptr<ModemManagerTelephony> telephony;
  Log log;
  std::function<void()> onReport;
};

// One course of a call: the fake's steps, each settled before the next.
struct Course {
  const char* name;
  // The string carries the call's D-Bus path from step to step: a step that adds a call writes it,
  // and later steps read it to know which call to change.
  std::vector<std::function<void(FakeModemManager&, QString& call)>> steps;
  Log expected;
};

void PrintTo(const Course& course, std::ostream* os) { *os << course.name; }

class CallCourseTest : public ModemManagerTelephonyTest,
                       public ::testing::WithParamInterface<Course> {};

// The modem is there before Follow, so the courses start with one line in place. Settling after
// each step keeps two changes from being seen as one.
TEST_P(CallCourseTest, ReportsWhatTheLineCallbackNeeds) {
  ASSERT_TRUE(mm->Start());
  mm->AddModem();
  Follow();
  ASSERT_EQ(telephony->LineCount(), 1);
  QString call;
  for (const auto& step : GetParam().steps) {
    step(*mm, call);
    Settle();
  }
  EXPECT_EQ(log, GetParam().expected);
}

// The steps are built before any modem exists, so they cannot use the path AddModem returns. This
// constant has to equal the path of the first modem the fake adds.
const QString kModem = QStringLiteral("/org/freedesktop/ModemManager1/Modem/0");

// The returned step keeps the bare pointer and runs much later, so pass string literals.
auto Ring(const char* number) {
  return [number](FakeModemManager& mm, QString& call) {
    call = mm.AddCall(kModem, fakes::kIncoming, fakes::kCallRingingIn, QString::fromUtf8(number));
  };
}
auto Dial(const char* number, int state = fakes::kCallDialing) {
  return [number, state](FakeModemManager& mm, QString& call) {
    call = mm.AddCall(kModem, fakes::kOutgoing, state, QString::fromUtf8(number));
  };
}
// Acts on the call added last, since adding one overwrites the path.
auto State(int state) {
  return [state](FakeModemManager& mm, QString& call) { mm.SetCallState(call, state); };
}
auto Number(const char* number) {
  return [number](FakeModemManager& mm, QString& call) {
    mm.SetCallNumber(call, QString::fromUtf8(number));
  };
}
auto Delete() {
  return [](FakeModemManager& mm, QString& call) { mm.DeleteCall(call); };
}
// Leaves the call undeleted, so its end has to be concluded from the modem's disappearance.
auto RemoveModem() {
  return [](FakeModemManager& mm, QString&) { mm.RemoveModem(kModem); };
}

using namespace fakes;
// Termination gives "disconnected" and "idle", but the owner count drops only once the call is
// deleted or its modem goes. A course without either, such as NumberArrivesLate, therefore ends at
// "1 idle". HeldAndResumed expects "1 connected" twice, because holding reports nothing and each
// entry into the active state reports again. In Outgoing the number is announced once, although
// both dialing and ringing out are states that announce it.
INSTANTIATE_TEST_SUITE_P(
    Courses, CallCourseTest,
    ::testing::Values(
        Course{"IncomingAnswered",
               {Ring("13912345678"), State(kCallActive), State(kCallTerminated), Delete()},
               {"1 caller 13912345678", "1 connected", "1 disconnected", "1 idle", "1 owners 0"}},
        Course{"IncomingUnanswered",
               {Ring("13912345678"), State(kCallTerminated), Delete()},
               {"1 caller 13912345678", "1 disconnected", "1 idle", "1 owners 0"}},
        Course{"NumberArrivesLate",
               {Ring(""), Number("13912345678"), State(kCallTerminated)},
               {"1 caller -", "1 caller 13912345678", "1 disconnected", "1 idle"}},
        Course{"NumberAfterAnswerIsNoNews",
               {Ring(""), State(kCallActive), Number("13912345678")},
               {"1 caller -", "1 connected"}},
        Course{
            "Outgoing",
            {Dial("10086"), State(kCallRingingOut), State(kCallActive), State(kCallTerminated),
             Delete()},
            {"1 connected-number 10086", "1 connected", "1 disconnected", "1 idle", "1 owners 0"}},
        Course{"OutgoingNotStartedYet",
               {Dial("10086", kCallUnknown), State(kCallDialing)},
               {"1 connected-number 10086"}},
        Course{"HeldAndResumed",
               {Ring("13912345678"), State(kCallActive), State(kCallHeld), State(kCallActive)},
               {"1 caller 13912345678", "1 connected", "1 connected"}},
        Course{"SecondCallWaiting",
               {Ring("13912345678"), State(kCallActive),
                [](FakeModemManager& mm, QString& call) {
                  // Replaces the first call's path. The second call gets handle 2, and its number
                  // is announced while the first stays connected.
                  call = mm.AddCall(kModem, kIncoming, kCallWaiting, QStringLiteral("10086"));
                }},
               {"1 caller 13912345678", "1 connected", "2 caller 10086"}},
        Course{"DeletedWithoutTerminating",
               {Ring("13912345678"), Delete()},
               {"1 caller 13912345678", "1 disconnected", "1 idle", "1 owners 0"}},
        Course{"ModemUnpluggedDuringCall",
               {Ring("13912345678"), State(kCallActive), RemoveModem()},
               {"1 caller 13912345678", "1 connected", "1 disconnected", "1 idle", "1 owners 0"}},
        Course{"UnknownDirectionAnnouncesNothing",
               {[](FakeModemManager& mm, QString& call) {
                  // Direction 0 is neither incoming nor outgoing, so the number is withheld
                  // although it is known; the state change is still reported.
                  call = mm.AddCall(kModem, 0, kCallRingingIn, QStringLiteral("13912345678"));
                },
                State(kCallActive)},
               {"1 connected"}},
        Course{"StateModemManagerDoesNotDefine",
               {Ring("13912345678"), State(42), State(kCallTerminated)},
               {"1 caller 13912345678", "1 disconnected", "1 idle"}}),
    ::zelkova::testing::RowName());

TEST_F(ModemManagerTelephonyTest, CallsAlreadyThereAtStartAreFollowed) {
  ASSERT_TRUE(mm->Start());
  const QString modem = mm->AddModem();
  // Added before anyone listens, so no signal announces this call to the code under test; it has
  // to ask for the calls that exist.
  mm->AddCall(modem, kIncoming, kCallRingingIn, QStringLiteral("13912345678"));
  Follow();
  EXPECT_EQ(log, Log({"1 caller 13912345678"}));
}

TEST_F(ModemManagerTelephonyTest, AModemThatAppearsLaterBecomesALine) {
  ASSERT_TRUE(mm->Start());
  Follow();
  EXPECT_EQ(telephony->LineCount(), 0);
  const QString modem = mm->AddModem();
  // The line must exist before the call is added, so that the call is met on a modem already being
  // followed.
  ASSERT_TRUE(WaitFor([&] { return telephony->LineCount() == 1; }));
  mm->AddCall(modem, kIncoming, kCallRingingIn, QStringLiteral("13912345678"));
  ASSERT_TRUE(WaitFor([&] { return log.size() == 1; }));
  EXPECT_EQ(log, Log({"1 caller 13912345678"}));
}

TEST_F(ModemManagerTelephonyTest, AModemBecomesALineWhenItsVoiceInterfaceAppears) {
  ASSERT_TRUE(mm->Start());
  // This modem starts without the voice interface, which alone makes it a line.
  const QString modem = mm->AddModem(false);
  Follow();
  EXPECT_EQ(telephony->LineCount(), 0);
  mm->AddVoice(modem);
  ASSERT_TRUE(WaitFor([&] { return telephony->LineCount() == 1; }));
}

TEST_F(ModemManagerTelephonyTest, ModemManagerStartingAfterUsIsPickedUp) {
  // Follow also asserts that Initialize succeeds, so an absent service must not count as a
  // failure.
  Follow();  // nobody owns the name yet: nothing to say, nothing said
  EXPECT_EQ(telephony->LineCount(), 0);
  EXPECT_TRUE(log.empty());
  ASSERT_TRUE(mm->Start());
  const QString modem = mm->AddModem();
  ASSERT_TRUE(WaitFor([&] { return telephony->LineCount() == 1; }));
  mm->AddCall(modem, kIncoming, kCallRingingIn, QStringLiteral("13912345678"));
  ASSERT_TRUE(WaitFor([&] { return log.size() == 1; }));
  EXPECT_EQ(log, Log({"1 caller 13912345678"}));
}

TEST_F(ModemManagerTelephonyTest, ModemManagerStoppingEndsItsCallsAndItsReturnIsFollowed) {
  ASSERT_TRUE(mm->Start());
  QString modem = mm->AddModem();
  Follow();
  mm->AddCall(modem, kIncoming, kCallRingingIn, QStringLiteral("13912345678"));
  ASSERT_TRUE(WaitFor([&] { return log.size() == 1; }));
  mm->Stop();
  // Stopping adds three entries to the one already there: disconnected, idle and the drop to no
  // owners.
  ASSERT_TRUE(WaitFor([&] { return log.size() == 4; }));
  EXPECT_EQ(log, Log({"1 caller 13912345678", "1 disconnected", "1 idle", "1 owners 0"}));
  EXPECT_EQ(telephony->LineCount(), 0);
  EXPECT_EQ(telephony->CallCount(), 0);

  // The new ModemManager numbers its calls afresh; the new call is a new one.
  ASSERT_TRUE(mm->Start());
  modem = mm->AddModem();
  ASSERT_TRUE(WaitFor([&] { return telephony->LineCount() == 1; }));
  const QString call = mm->AddCall(modem, kIncoming, kCallRingingIn, QStringLiteral("10086"));
  // The path starts from 1 again but the handle must be 2. If the ended call were still remembered
  // by its path, the new one would be taken for it.
  EXPECT_EQ(call, QStringLiteral("/org/freedesktop/ModemManager1/Call/1"));
  ASSERT_TRUE(WaitFor([&] { return log.size() == 5; }));
  mm->SetCallState(call, kCallTerminated);
  ASSERT_TRUE(WaitFor([&] { return log.size() == 7; }));
  // Skips the four entries from before the restart; the new call adds one when it rings and two
  // when it ends, which makes seven.
  EXPECT_EQ(Log(log.begin() + 4, log.end()), Log({"2 caller 10086", "2 disconnected", "2 idle"}));
}

TEST_F(ModemManagerTelephonyTest, ACallDeletedAtOnceAfterTerminatingIsStillReported) {
  ASSERT_TRUE(mm->Start());
  const QString modem = mm->AddModem();
  Follow();
  // As a phone app does: the call ends and is deleted within milliseconds.
  const QString call = mm->AddCall(modem, kIncoming, kCallRingingIn, QStringLiteral("13912345678"));
  Settle();
  mm->SetCallState(call, kCallTerminated);
  // No Settle in between: by the time the state change is handled the call may be gone, so a
  // question about it could go unanswered. The end must still be reported once, not again for the
  // deletion.
  mm->DeleteCall(call);
  Settle();
  EXPECT_EQ(log, Log({"1 caller 13912345678", "1 disconnected", "1 idle", "1 owners 0"}));
  EXPECT_EQ(telephony->CallCount(), 0);
}

TEST_F(ModemManagerTelephonyTest, WithoutABusThereIsNoTelephony) {
  // Qt gives a disconnected connection for a name it does not know.
  ModemManagerTelephony none(QDBusConnection(QStringLiteral("never-connected")));
  EXPECT_FALSE(none.Initialize([](CallHandle, LineMessage, quint32) { FAIL(); }));
  EXPECT_EQ(none.LineCount(), 0);
}

TEST_F(ModemManagerTelephonyTest, ShuttingDownFromTheCallbackStopsTheReports) {
  ASSERT_TRUE(mm->Start());
  const QString modem = mm->AddModem();
  Follow();
  // Set after Follow, so the first report it meets is the ringing call. Shutdown then runs inside
  // telephony's own callback.
  onReport = [this] { telephony->Shutdown(); };
  const QString call = mm->AddCall(modem, kIncoming, kCallRingingIn, QStringLiteral("139"));
  ASSERT_TRUE(WaitFor([&] { return log.size() == 1; }));
  mm->SetCallState(call, kCallTerminated);
  mm->DeleteCall(call);
  Settle();
  // The termination and the deletion both came after the shutdown, and neither may add an entry.
  EXPECT_EQ(log, Log({"1 caller 139"}));
  EXPECT_EQ(telephony->LineCount(), 0);
}

TEST_F(ModemManagerTelephonyTest, MalformedSignalsAreIgnored) {
  ASSERT_TRUE(mm->Start());
  const QString modem = mm->AddModem();
  Follow();
  // Without a number the log starts at "1 caller -", so any number wrongly taken from the signals
  // below would show as a second caller entry.
  const QString call = mm->AddCall(modem, kIncoming, kCallRingingIn, QString());
  Settle();
  auto send = [&](const QString& path, const char* interface, const char* name,
                  const QVariantList& args) {
    QDBusMessage signal =
        QDBusMessage::createSignal(path, QLatin1String(interface), QLatin1String(name));
    signal.setArguments(args);
    // Sent from the fake's own connection, so the sender is right and only the contents are wrong.
    fakeBus_->send(signal);
  };
  send(call, "org.freedesktop.ModemManager1.Call", "StateChanged",
       {QStringLiteral("x"), QStringLiteral("y")});
  // The number comes as an integer and the state as a bool. A reader that converts freely would
  // turn the integer into a plausible number and announce it.
  send(call, "org.freedesktop.DBus.Properties", "PropertiesChanged",
       {QStringLiteral("org.freedesktop.ModemManager1.Call"),
        QVariantMap{{QStringLiteral("Number"), 13912345678LL}, {QStringLiteral("State"), true}},
        QStringList()});
  send(modem, "org.freedesktop.ModemManager1.Modem.Voice", "CallAdded", {42});
  send(QStringLiteral("/org/freedesktop/ModemManager1"), "org.freedesktop.DBus.ObjectManager",
       "InterfacesRemoved", {QStringLiteral("not a path")});
  Settle();
  EXPECT_EQ(log, Log({"1 caller -"}));
  EXPECT_EQ(telephony->LineCount(), 1);
  // The call still goes on as usual.
  mm->SetCallNumber(call, QStringLiteral("13912345678"));
  Settle();
  EXPECT_EQ(log, Log({"1 caller -", "1 caller 13912345678"}));
}

// Anyone on the bus can send a signal with ModemManager's paths and
// interfaces; only the owner of ModemManager's name is heard.
TEST_F(ModemManagerTelephonyTest, SignalsFromAnyoneButModemManagerAreIgnored) {
  ASSERT_TRUE(mm->Start());
  const QString modem = mm->AddModem();
  Follow();
  const QString call = mm->AddCall(modem, kIncoming, kCallRingingIn, QStringLiteral("139"));
  Settle();
  // A third connection has its own unique name on the bus, which is what tells its signals from
  // those of the name's owner.
  QDBusConnection impostor = gBus->Connect(QStringLiteral("impostor%1").arg(log.size()));
  ASSERT_TRUE(impostor.isConnected());
  auto send = [&](const QString& path, const char* interface, const char* name,
                  const QVariantList& args) {
    QDBusMessage signal =
        QDBusMessage::createSignal(path, QLatin1String(interface), QLatin1String(name));
    signal.setArguments(args);
    ASSERT_TRUE(impostor.send(signal));
  };
  // Well formed, unlike the signals of the test above: the old state, the new state and an
  // unsigned reason. If heard, it would log "1 disconnected" and "1 idle".
  send(call, "org.freedesktop.ModemManager1.Call", "StateChanged",
       {int(kCallRingingIn), int(kCallTerminated), 0u});
  send(call, "org.freedesktop.DBus.Properties", "PropertiesChanged",
       {QStringLiteral("org.freedesktop.ModemManager1.Call"),
        QVariantMap{{QStringLiteral("Number"), QStringLiteral("10086")}}, QStringList()});
  send(modem, "org.freedesktop.ModemManager1.Modem.Voice", "CallDeleted",
       {QVariant::fromValue(QDBusObjectPath(call))});
  send(modem, "org.freedesktop.ModemManager1.Modem.Voice", "CallAdded",
       {QVariant::fromValue(
           QDBusObjectPath(QStringLiteral("/org/freedesktop/ModemManager1/Call/9")))});
  // If heard, this would take the line away and bring LineCount to 0.
  send(QStringLiteral("/org/freedesktop/ModemManager1"), "org.freedesktop.DBus.ObjectManager",
       "InterfacesRemoved",
       {QVariant::fromValue(QDBusObjectPath(modem)),
        QStringList{QStringLiteral("org.freedesktop.ModemManager1.Modem.Voice")}});
  // The impostor's signals are on the bus before the barrier's answer.
  QDBusMessage ping = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId"));
  // The bus handles one connection's messages in order, so once this is answered the signals
  // before it have been passed on. Settle then gives our side time to receive them.
  impostor.call(ping);
  Settle();
  EXPECT_EQ(log, Log({"1 caller 139"}));
  EXPECT_EQ(telephony->LineCount(), 1);
  EXPECT_EQ(telephony->CallCount(), 1);
  // The same signals from ModemManager itself are heard.
  mm->SetCallState(call, kCallTerminated);
  Settle();
  EXPECT_EQ(log, Log({"1 caller 139", "1 disconnected", "1 idle"}));
}

}  // namespace
}  // namespace zelkova::platform

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Declared before the bus so that it outlives it; the event loop the tests wait in needs an
  // application object.
  QCoreApplication app(argc, argv);
  // Listing the tests needs no bus.
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  zelkova::fakes::PrivateBus bus;
  QString error;
  // Without a bus the whole run fails at once with the reason, instead of each test failing in
  // SetUp.
  if (!bus.Start(&error)) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
  }
  zelkova::platform::gBus = &bus;
  return RUN_ALL_TESTS();
}
