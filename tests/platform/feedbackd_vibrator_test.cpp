// Vibration through a feedback daemon played by the test on a private
// session bus, and the choice among the vibration backends.
#include "platform/linux/feedbackd_vibrator.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "fake_dbus_service.h"
#include "feedbackd_haptic.h"
#include "platform/linux/force_feedback_vibrator.h"
#include "platform/linux/led_vibrator.h"
#include "platform/linux/vibrator_choice.h"

namespace zelkova::platform {
namespace {

using testing::FakeDBusService;
using testing::kHapticXml;
using testing::Pattern;
using testing::Step;

// What daemons before the haptic interface offer.
const QString kEventsOnlyXml = QStringLiteral(
    "<interface name=\"org.sigxcpu.Feedback\">"
    "<method name=\"TriggerFeedback\"><arg direction=\"in\" type=\"s\"/></method></interface>");

std::unique_ptr<FakeDBusService> StartDaemon(const QString& xml) {
  auto daemon = std::make_unique<FakeDBusService>(
      QStringLiteral("org.sigxcpu.Feedback"), QStringLiteral("/org/sigxcpu/Feedback"), xml,
      [](const QDBusMessage&, QString*) { return QVariantList{true}; });
  return daemon->Started() ? std::move(daemon) : nullptr;
}

// Runs the event loop until the daemon's answer is in.
bool Probed(const FeedbackdVibrator& vibrator) {
  QDeadlineTimer deadline(10000);
  while (vibrator.Probing() && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  }
  return !vibrator.Probing();
}

// A folder of LEDs as the kernel's LED class shows them.
void AddLed(const QTemporaryDir& dir, const QString& name, const QByteArray& trigger) {
  QDir(dir.path()).mkpath(name);
  QFile file(dir.filePath(name + QStringLiteral("/trigger")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(trigger);
}

TEST(FeedbackdVibrator, DaemonWithHapticInterfaceGetsOneFullStepOfTheAskedLength) {
  auto daemon = StartDaemon(kHapticXml);
  ASSERT_TRUE(daemon) << "no private session bus";
  FeedbackdVibrator vibrator(QDBusConnection::sessionBus());
  EXPECT_FALSE(vibrator.Available()) << "known before the daemon answered";
  ASSERT_TRUE(Probed(vibrator));
  ASSERT_TRUE(vibrator.Available());
  vibrator.Vibrate(300);
  ASSERT_TRUE(daemon->WaitForCalls(1));
  const QDBusMessage call = daemon->Calls().first();
  EXPECT_EQ(call.interface(), QStringLiteral("org.sigxcpu.Feedback.Haptic"));
  EXPECT_EQ(call.member(), QStringLiteral("Vibrate"));
  EXPECT_EQ(call.signature(), QStringLiteral("sa(du)"));
  EXPECT_EQ(call.arguments().value(0).toString(), QStringLiteral("zelkova"));
  const std::vector<Step> pattern = Pattern(call);
  ASSERT_EQ(pattern.size(), 1u);
  EXPECT_EQ(pattern[0].amplitude, 1.0);
  EXPECT_EQ(pattern[0].milliseconds, 300u);
}

TEST(FeedbackdVibrator, DaemonWithoutHapticInterfaceIsNotUsed) {
  auto daemon = StartDaemon(kEventsOnlyXml);
  ASSERT_TRUE(daemon) << "no private session bus";
  FeedbackdVibrator vibrator(QDBusConnection::sessionBus());
  ASSERT_TRUE(Probed(vibrator));
  EXPECT_FALSE(vibrator.Available());
  vibrator.Vibrate(300);
  // A round trip on the same connection: anything sent before it has come.
  QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
      QStringLiteral("org.sigxcpu.Feedback"), QStringLiteral("/org/sigxcpu/Feedback"),
      QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")));
  EXPECT_TRUE(daemon->Calls().isEmpty());
}

TEST(FeedbackdVibrator, NoDaemonNoBuzz) {
  FeedbackdVibrator vibrator(QDBusConnection::sessionBus());
  ASSERT_TRUE(Probed(vibrator));
  EXPECT_FALSE(vibrator.Available());
  vibrator.Vibrate(300);  // nothing to send it to; must not fail
}

TEST(FeedbackdVibrator, NoBusNoBuzz) {
  FeedbackdVibrator vibrator(QDBusConnection(QStringLiteral("never-connected")));
  EXPECT_FALSE(vibrator.Available());
}

// Which backend buzzed: the daemon's calls and the LED's "activate".
struct Buzzed {
  bool daemon;
  bool led;
  bool operator==(const Buzzed&) const = default;
};

void PrintTo(const Buzzed& b, std::ostream* os) {
  *os << "daemon " << b.daemon << ", led " << b.led;
}

Buzzed BuzzAfterTheEventLoopRan(Vibrator& chosen, FakeDBusService* daemon,
                                const QTemporaryDir& leds) {
  // The daemon's answer to the probe comes through the event loop.
  QDeadlineTimer settle(500);
  while (!settle.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  chosen.Vibrate(300);
  // A round trip on the same connection: anything sent before it has reached
  // the daemon's connection. Its handler runs on the daemon's own thread,
  // which may not have got to it yet, so wait until one of the two buzzed.
  QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
      QStringLiteral("org.sigxcpu.Feedback"), QStringLiteral("/org/sigxcpu/Feedback"),
      QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")));
  const QString led = leds.filePath(QStringLiteral("vibrator/activate"));
  const auto buzzed = [&] {
    return Buzzed{daemon && !daemon->Calls().isEmpty(), QFile::exists(led)};
  };
  QDeadlineTimer deadline(5000);
  while (buzzed() == Buzzed{false, false} && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return buzzed();
}

TEST(ChooseVibrator, TheDaemonComesBeforeALed) {
  auto daemon = StartDaemon(kHapticXml);
  ASSERT_TRUE(daemon) << "no private session bus";
  QTemporaryDir leds;
  AddLed(leds, QStringLiteral("vibrator"), "none [transient]");
  auto chosen =
      ChooseVibrator({QDBusConnection::sessionBus(), QStringLiteral("/nonexistent"), leds.path()});
  EXPECT_TRUE(chosen->Available());
  EXPECT_EQ(BuzzAfterTheEventLoopRan(*chosen, daemon.get(), leds), (Buzzed{true, false}));
}

TEST(ChooseVibrator, ALedWhenTheDaemonCannotBuzz) {
  auto daemon = StartDaemon(kEventsOnlyXml);
  ASSERT_TRUE(daemon) << "no private session bus";
  QTemporaryDir leds;
  AddLed(leds, QStringLiteral("vibrator"), "none [transient]");
  auto chosen =
      ChooseVibrator({QDBusConnection::sessionBus(), QStringLiteral("/nonexistent"), leds.path()});
  EXPECT_TRUE(chosen->Available());
  EXPECT_EQ(BuzzAfterTheEventLoopRan(*chosen, daemon.get(), leds), (Buzzed{false, true}));
}

TEST(ChooseVibrator, ALedWhenThereIsNoDaemonNorDevice) {
  QTemporaryDir leds;
  AddLed(leds, QStringLiteral("vibrator"), "none [transient]");
  auto chosen =
      ChooseVibrator({QDBusConnection::sessionBus(), QStringLiteral("/nonexistent"), leds.path()});
  EXPECT_EQ(BuzzAfterTheEventLoopRan(*chosen, nullptr, leds), (Buzzed{false, true}));
}

TEST(ChooseVibrator, NothingMeansNeverVibrate) {
  QTemporaryDir empty;
  auto chosen = ChooseVibrator({QDBusConnection::sessionBus(), empty.path(), empty.path()});
  ASSERT_TRUE(chosen);
  EXPECT_FALSE(chosen->Available());
  chosen->Vibrate(300);
}

}  // namespace
}  // namespace zelkova::platform
