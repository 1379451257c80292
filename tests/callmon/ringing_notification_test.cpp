// On Wayland without an overlay the popup has nowhere to go: the call
// monitor announces the caller through the real notification client, to a
// notification server the test plays on a private session bus.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QFile>
#include <QTemporaryDir>

#include "callmon/call_alerts.h"
#include "callmon/call_monitor.h"
#include "fake_dbus_service.h"
#include "locdb/location_database.h"
#include "platform/fake/fake_autostart.h"
#include "platform/fake/fake_caller_overlay.h"
#include "platform/fake/fake_foreground_caption.h"
#include "platform/fake/fake_settings_store.h"
#include "platform/fake/fake_telephony.h"
#include "platform/fake/fake_vibrator.h"
#include "platform/linux/dbus_desktop_notifications.h"
#include "shell/settings.h"
#include "skin/caller_popup.h"

namespace zelkova {
namespace {

using platform::LineMessage;
using testing::FakeDBusService;

// Follows one call from ringing to answered. The number is looked up in a one-line place table, a
// Notify call must carry the result, and a CloseNotification must follow once the line reports
// Connected.
TEST(RingingNotification, LeadsWithThePlaceStaysAndGoesWhenAnswered) {
  FakeDBusService server(QStringLiteral("org.freedesktop.Notifications"),
                         QStringLiteral("/org/freedesktop/Notifications"),
                         QStringLiteral("<interface name=\"org.freedesktop.Notifications\"/>"),
                         [](const QDBusMessage& call, QString*) -> QVariantList {
                           // The id 7 given here is what the client must later hand back in
                           // CloseNotification; other methods get an empty reply.
                           if (call.member() == QLatin1String("Notify")) return {7u};
                           return {};
                         });
  ASSERT_TRUE(server.Started()) << "no private session bus";

  QTemporaryDir directory;
  const QString path = directory.filePath(QStringLiteral("places.dat"));
  QFile file(path);
  // The table is UTF-16 in host byte order behind a byte order mark. size() counts 16-bit units,
  // hence the doubling to bytes in the write. The prefix 139 matches the caller 13912345678 below.
  const QString lines = QStringLiteral("\uFEFF139:11:江苏南京\r\n");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(reinterpret_cast<const char*>(lines.utf16()), lines.size() * 2);
  file.close();
  locdb::LocationDatabase database;
  ASSERT_TRUE(database.LoadFile(QFile::encodeName(path).toStdString(), locdb::FileKind::Plain));

  platform::FakeSettingsStore store;
  platform::FakeAutostart autostart;
  Settings settings{store, autostart, QString()};
  platform::FakeVibrator vibrator;
  CallAlerts alerts{settings, vibrator, [] { return qint64(0); }};
  platform::FakeTelephony telephony;
  platform::FakeForegroundCaption caption;
  platform::DBusDesktopNotifications notifications(QDBusConnection::sessionBus());
  // A compositor without layer shell: the overlay never becomes available.
  platform::FakeCallerOverlay overlay;
  overlay.available = false;
  CallerPopup popup(6, &overlay, /*windowOnTop=*/false);
  // Declared last, so it is destroyed first, while the parts passed to it still exist.
  CallMonitor monitor(CallMonitorParts{
      .settings = settings,
      .database = database,
      .popup = popup,
      .alerts = alerts,
      .telephony = telephony,
      .caption = caption,
      .notifications = notifications,
  });
  monitor.Open();

  platform::LineCallInfo info;
  info.mediaMode = platform::kMediaModeInteractiveVoice;
  info.callerID = QStringLiteral("13912345678");
  const platform::CallHandle call = telephony.AddCall(info);
  telephony.Report(call, LineMessage::CallInfo, platform::LineCallInfoState::CallerID);
  ASSERT_TRUE(server.WaitForCalls(1));
  const QVariantList args = server.Calls().first().arguments();
  // Notify's arguments are, from index 3, summary, body, actions, hints and timeout. The place is
  // therefore the title and the number the body, and a timeout of 0 means the notification does
  // not expire by itself.
  EXPECT_EQ(args[3].toString(), QStringLiteral("江苏南京"));
  EXPECT_EQ(args[4].toString(), QStringLiteral("来电: 13912345678"));
  EXPECT_EQ(args[7].toInt(), 0);
  // A nested a{sv} map arrives as a QDBusArgument, so it needs qdbus_cast, unlike the plain
  // strings and the integer above.
  const QVariantMap hints = qdbus_cast<QVariantMap>(args[6]);
  EXPECT_EQ(hints.value(QStringLiteral("x-phosh-fb-profile")).toString(), QStringLiteral("none"));
  EXPECT_TRUE(hints.value(QStringLiteral("suppress-sound")).toBool());
  EXPECT_FALSE(popup.window()->isVisible());
  EXPECT_FALSE(overlay.shown);

  // The server seeing Notify does not mean the client has its reply yet. Waiting until local id 1
  // maps to server id 7 keeps the answer from racing that reply.
  ASSERT_TRUE(testing::WaitUntil([&] { return notifications.ServerId(1) == 7; }));
  telephony.Report(call, LineMessage::CallState, platform::LineCallState::Connected);
  ASSERT_TRUE(server.WaitForCalls(2));
  // Index 0 is the Notify call, so the close is the second one recorded.
  const QDBusMessage close = server.Calls()[1];
  EXPECT_EQ(close.member(), QStringLiteral("CloseNotification"));
  EXPECT_EQ(close.arguments().value(0).toUInt(), 7u);
}

}  // namespace
}  // namespace zelkova

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Qt picks its platform plugin while constructing QApplication, so the variable must be set
  // before that. A non-empty value from the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
