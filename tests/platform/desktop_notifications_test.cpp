// Desktop notifications against a notification server played by the test on
// a private session bus.
#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QGuiApplication>
#include <QMutex>
#include <QMutexLocker>
#include <set>

#include "fake_dbus_service.h"
#include "platform/linux/dbus_desktop_notifications.h"
#include "platform/linux/x11_foreground_caption.h"
#include "table_rows.h"

namespace zelkova::platform {
namespace {

using testing::FakeDBusService;
using testing::WaitUntil;

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// Hands out ids as servers do: a replaced notification keeps its id, an
// unknown one gets a new id.
class NotificationServer {
 public:
  // The service hands each method call to Answer and replies with the values it returns.
  NotificationServer()
      : service_(kService, kPath,
                 QStringLiteral("<interface name=\"org.freedesktop.Notifications\"/>"),
                 [this](const QDBusMessage& call, QString*) { return Answer(call); }) {}

  bool Started() const { return service_.Started(); }
  QList<QDBusMessage> Calls() const { return service_.Calls(); }
  bool WaitForCalls(int count) const { return service_.WaitForCalls(count); }
  std::set<quint32> Shown() const {
    // Returns a copy, so the caller can compare it after the lock is gone while Answer goes on
    // changing the set.
    QMutexLocker lock(&mutex_);
    return shown_;
  }
  // The user dismissed notification `id`.
  void Dismiss(quint32 id) {
    {
      // The lock covers only the erase. Emitting with it held would make an Answer that runs
      // meanwhile wait for the signal to be sent.
      QMutexLocker lock(&mutex_);
      shown_.erase(id);
    }
    // In the notification specification reason 2 means dismissed by the user.
    service_.Emit(kService, QStringLiteral("NotificationClosed"), {id, 2u});
  }

 private:
  QVariantList Answer(const QDBusMessage& call) {
    QMutexLocker lock(&mutex_);
    if (call.member() == QLatin1String("Notify")) {
      // Argument 1 of Notify is the id to replace, 0 for none. Ids start at 41, so 0 is never in
      // the set and gets a new one. For example, a first call gives 41, a replace of 41 keeps 41,
      // and a replace of 41 after its dismissal gives 42.
      quint32 id = call.arguments().value(1).toUInt();
      if (shown_.count(id) == 0) id = nextId_++;
      shown_.insert(id);
      return {id};
    }
    // Closing an id that is not shown changes nothing and still gets the same empty answer.
    if (call.member() == QLatin1String("CloseNotification"))
      shown_.erase(call.arguments().value(0).toUInt());
    return {};
  }

  mutable QMutex mutex_;
  std::set<quint32> shown_;
  quint32 nextId_ = 41;
  FakeDBusService service_;  // last: it calls Answer until it is gone
};

// Keeps the order of arrival, so element 1 is the second call of that name.
QList<QDBusMessage> Named(const QList<QDBusMessage>& calls, const char* member) {
  QList<QDBusMessage> named;
  for (const QDBusMessage& call : calls)
    if (call.member() == QLatin1String(member)) named.append(call);
  return named;
}

class DesktopNotificationsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.Started()) << "no private session bus"; }
  // Declared before notifications_, so the server is on the bus before the client is built and
  // outlives it.
  NotificationServer server_;
  DBusDesktopNotifications notifications_{QDBusConnection::sessionBus()};
};

// A body as the caller gives it and as it must arrive at the server.
struct EscapeRow {
  const char* name;
  const char* body;
  const char* sent;
};

class BodyEscaping : public DesktopNotificationsTest,
                     public ::testing::WithParamInterface<EscapeRow> {};

// The body may carry markup by the specification while the summary is plain text. Escaping the
// summary would show the user the escapes themselves, so its tags must arrive untouched.
TEST_P(BodyEscaping, ServerGetsTheBodyWithMarkupEscapedAndTheSummaryAsIs) {
  const QString summary = QStringLiteral("<i>13800138000</i>");
  ASSERT_NE(notifications_.Notify(0, summary, QString::fromUtf8(GetParam().body)), 0u);
  ASSERT_TRUE(server_.WaitForCalls(1));
  const QDBusMessage call = server_.Calls().first();
  EXPECT_EQ(call.member(), QStringLiteral("Notify"));
  // D-Bus does not convert between types, so the signature must be exact: name, replaced id, icon,
  // summary, body, actions, hints, expiry. The indexes into args below follow this order.
  EXPECT_EQ(call.signature(), QStringLiteral("susssasa{sv}i"));
  const QVariantList args = call.arguments();
  EXPECT_EQ(args[0].toString(), QStringLiteral("Zelkova"));
  EXPECT_EQ(args[1].toUInt(), 0u);
  EXPECT_EQ(args[3].toString(), summary);
  EXPECT_EQ(args[4].toString(), QString::fromUtf8(GetParam().sent));
}

// Text that already looks like an entity is escaped once more, so the user sees the five
// characters that were passed in. Double quotes stay as they are, because they mean something only
// inside a tag and no tag survives.
INSTANTIATE_TEST_SUITE_P(
    DesktopNotifications, BodyEscaping,
    ::testing::Values(
        EscapeRow{"Plain", "北京市 13800138000", "北京市 13800138000"},
        EscapeRow{"Tags", "<b>x</b>", "&lt;b&gt;x&lt;/b&gt;"},
        EscapeRow{"Entity", "&amp;", "&amp;amp;"}, EscapeRow{"Ampersand", "A & B", "A &amp; B"},
        EscapeRow{"Link", "<a href=\"http://x\">1</a>", "&lt;a href=\"http://x\"&gt;1&lt;/a&gt;"},
        EscapeRow{"Image", "<img src=\"/etc/passwd\"/>", "&lt;img src=\"/etc/passwd\"/&gt;"},
        EscapeRow{"Empty", "", ""}),
    ::zelkova::testing::RowName());

// What each kind asks of the server. A ringing call's notification stays
// until withdrawn and must not ring or buzz a second time: Phosh plays its
// feedback by category and profile, other servers honour suppress-sound.
struct KindRow {
  const char* name;
  NotificationKind kind;
  // -1 leaves the expiry to the server, 0 means it never expires.
  qint32 timeout;
  // Compared as a whole, so a hint too many fails as well as one missing.
  QVariantMap hints;
};

void PrintTo(const KindRow& row, std::ostream* os) { *os << row.name; }

class NotificationKinds : public DesktopNotificationsTest,
                          public ::testing::WithParamInterface<KindRow> {};

// Hints belong to a single Notify call. An update without them would turn a ringing notification
// back into an ordinary one, so both calls are checked.
TEST_P(NotificationKinds, CarryTheirHintsAndExpiryOnEveryNotify) {
  const quint32 id = notifications_.Notify(0, QStringLiteral("江苏南京"),
                                           QStringLiteral("来电: 13912345678"), GetParam().kind);
  // The update sent once the server has answered keeps the kind.
  notifications_.Notify(id, QStringLiteral("江苏南京"), QStringLiteral("来电: 1391234567"),
                        GetParam().kind);
  ASSERT_TRUE(server_.WaitForCalls(2));
  for (const QDBusMessage& call : Named(server_.Calls(), "Notify")) {
    const QVariantList args = call.arguments();
    EXPECT_EQ(args[3].toString(), QStringLiteral("江苏南京"));
    EXPECT_EQ(args[7].toInt(), GetParam().timeout);
    // The nested map arrives still marshalled as a QDBusArgument and has to be unpacked before it
    // can be compared.
    const QVariantMap hints = qdbus_cast<QVariantMap>(args[6]);
    EXPECT_EQ(hints, GetParam().hints);
    // Phosh reads urgency only as a byte.
    if (hints.contains(QStringLiteral("urgency"))) {
      // The comparison of the maps does not settle this: QVariant compares numbers by value, so an
      // int 2 would equal the expected byte.
      EXPECT_EQ(hints.value(QStringLiteral("urgency")).metaType(), QMetaType::fromType<uchar>());
    }
  }
}

const QString kEntry = QStringLiteral("desktop-entry");
// Urgency 2 is the specification's critical level. The ordinary row lists only the desktop entry,
// which also proves that none of the ringing hints leak into it.
INSTANTIATE_TEST_SUITE_P(
    DesktopNotifications, NotificationKinds,
    ::testing::Values(
        KindRow{"Ordinary", NotificationKind::Ordinary, -1, {{kEntry, QStringLiteral("zelkova")}}},
        KindRow{"Ringing",
                NotificationKind::Ringing,
                0,
                {{kEntry, QStringLiteral("zelkova")},
                 {QStringLiteral("urgency"), QVariant::fromValue(uchar(2))},
                 {QStringLiteral("category"), QStringLiteral("x-zelkova.call.incoming")},
                 {QStringLiteral("suppress-sound"), true},
                 {QStringLiteral("x-phosh-fb-profile"), QStringLiteral("none")}}}),
    ::zelkova::testing::RowName());

TEST_F(DesktopNotificationsTest, ReplacingAtOnceUpdatesTheOneNotification) {
  // The id comes back before the server has answered, so it is the client's own and not the
  // server's. The client maps one to the other once the answer arrives.
  const quint32 id = notifications_.Notify(0, QStringLiteral("来电"), QStringLiteral("未知"));
  // Before the server has answered the first call.
  EXPECT_EQ(notifications_.Notify(id, QStringLiteral("来电"), QStringLiteral("北京市")), id);
  ASSERT_TRUE(server_.WaitForCalls(2));
  const QList<QDBusMessage> calls = server_.Calls();
  // The update had to wait for the first answer: sent at once, it could not have named 41, and the
  // server would have shown a second notification.
  EXPECT_EQ(calls[1].arguments()[1].toUInt(), 41u);  // the server's id of the first
  EXPECT_EQ(calls[1].arguments()[4].toString(), QStringLiteral("北京市"));
  EXPECT_EQ(server_.Shown(), std::set<quint32>{41});
}

// Only one waiting update is kept for a notification. Here "2" is overwritten by "3" before it can
// be sent, so three calls to Notify become two on the bus.
TEST_F(DesktopNotificationsTest, SeveralUpdatesBeforeTheAnswerSendOnlyTheLatest) {
  const quint32 id = notifications_.Notify(0, QStringLiteral("s"), QStringLiteral("1"));
  notifications_.Notify(id, QStringLiteral("s"), QStringLiteral("2"));
  notifications_.Notify(id, QStringLiteral("s"), QStringLiteral("3"));
  ASSERT_TRUE(WaitUntil([&] { return notifications_.ServerId(id) == 41; }));
  ASSERT_TRUE(server_.WaitForCalls(2));
  // The close also marks the end of the traffic. Messages of one connection arrive in order, so an
  // extra Notify sent earlier would be among the first three calls and break the count of 2 below.
  notifications_.CloseNotification(id);
  ASSERT_TRUE(server_.WaitForCalls(3));
  const QList<QDBusMessage> notify = Named(server_.Calls(), "Notify");
  ASSERT_EQ(notify.size(), 2);
  EXPECT_EQ(notify[1].arguments()[4].toString(), QStringLiteral("3"));
}

TEST_F(DesktopNotificationsTest, ClosingBeforeTheAnswerClosesWhatTheServerShows) {
  const quint32 id = notifications_.Notify(0, QStringLiteral("来电"), QStringLiteral("北京市"));
  // The server's id is still unknown here, so the close has to be remembered and sent after the
  // answer. Dropping it would leave the notification on the screen with nobody tracking it.
  notifications_.CloseNotification(id);
  ASSERT_TRUE(server_.WaitForCalls(2));
  const QDBusMessage close = server_.Calls()[1];
  EXPECT_EQ(close.member(), QStringLiteral("CloseNotification"));
  EXPECT_EQ(close.arguments()[0].toUInt(), 41u);
  EXPECT_TRUE(server_.Shown().empty());
  EXPECT_EQ(notifications_.TrackedCount(), 0u);
}

// Here the id is already known, so the update can go out directly, again naming 41.
TEST_F(DesktopNotificationsTest, ReplacingAfterTheAnswerKeepsTheServerId) {
  const quint32 id = notifications_.Notify(0, QStringLiteral("s"), QStringLiteral("1"));
  ASSERT_TRUE(WaitUntil([&] { return notifications_.ServerId(id) == 41; }));
  notifications_.Notify(id, QStringLiteral("s"), QStringLiteral("2"));
  ASSERT_TRUE(server_.WaitForCalls(2));
  EXPECT_EQ(server_.Calls()[1].arguments()[1].toUInt(), 41u);
  EXPECT_EQ(server_.Shown(), std::set<quint32>{41});
}

TEST_F(DesktopNotificationsTest, DismissedNotificationIsForgottenAndAReplaceShowsANewOne) {
  const quint32 id = notifications_.Notify(0, QStringLiteral("s"), QStringLiteral("1"));
  ASSERT_TRUE(WaitUntil([&] { return notifications_.ServerId(id) == 41; }));
  server_.Dismiss(41);
  // The signal travels over the bus, so the dismissal takes effect only after a while. Replacing
  // earlier could still send the old id 41.
  ASSERT_TRUE(WaitUntil([&] { return notifications_.TrackedCount() == 0; }));
  const quint32 again = notifications_.Notify(id, QStringLiteral("s"), QStringLiteral("2"));
  EXPECT_NE(again, 0u);
  ASSERT_TRUE(server_.WaitForCalls(2));
  // The caller's old id no longer stands for anything, so the call asks for a new notification
  // instead of naming one the server has closed.
  EXPECT_EQ(server_.Calls()[1].arguments()[1].toUInt(), 0u);
}

// Only the notification server's own NotificationClosed counts.
TEST_F(DesktopNotificationsTest, ClosedSignalFromAnotherPeerIsIgnored) {
  const quint32 id = notifications_.Notify(0, QStringLiteral("s"), QStringLiteral("1"));
  ASSERT_TRUE(WaitUntil([&] { return notifications_.ServerId(id) == 41; }));
  // A separate connection has its own unique name on the bus, which is what tells this sender from
  // the server.
  QDBusConnection impostor =
      QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("impostor"));
  ASSERT_TRUE(impostor.isConnected());
  // Path, interface and member are those of the real signal, and the id is the one being shown, so
  // the sender is the only difference.
  QDBusMessage closed = QDBusMessage::createSignal(
      kPath, QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("NotificationClosed"));
  closed << 41u << 2u;
  ASSERT_TRUE(impostor.send(closed));
  // Once the bus has answered the impostor and then us, its signal has
  // reached us too.
  const QDBusMessage ping = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId"));
  ASSERT_EQ(impostor.call(ping).type(), QDBusMessage::ReplyMessage);
  // The bus has handled the forged signal by now, so it is queued for this connection ahead of the
  // reply to this call.
  QDBusPendingCall ours = QDBusConnection::sessionBus().asyncCall(ping);
  ASSERT_TRUE(WaitUntil([&] { return ours.isFinished(); }));
  // Lets a handler that is still queued run before the count is checked.
  QCoreApplication::processEvents();
  QDBusConnection::disconnectFromBus(QStringLiteral("impostor"));
  EXPECT_EQ(notifications_.TrackedCount(), 1u);
  // The counterpart: the server's own signal does remove the entry. Without it the test would also
  // pass if no signal were ever received.
  server_.Dismiss(41);
  ASSERT_TRUE(WaitUntil([&] { return notifications_.TrackedCount() == 0; }));
}

// Each notification is closed right after it is made, usually before its id is known, and the 500
// even rounds also have an update in hand. That update must not bring the notification back after
// the close, so both the client's records and the server's set have to end up empty.
TEST_F(DesktopNotificationsTest, ManyCallsLeaveNothingTracked) {
  for (int i = 0; i < 1000; ++i) {
    const quint32 id = notifications_.Notify(0, QStringLiteral("s"), QString::number(i));
    if (i % 2 == 0) notifications_.Notify(id, QStringLiteral("s"), QStringLiteral("late"));
    notifications_.CloseNotification(id);
  }
  ASSERT_TRUE(WaitUntil([&] { return notifications_.TrackedCount() == 0; }, 30000));
  ASSERT_TRUE(WaitUntil([&] { return server_.Shown().empty(); }, 30000));
}

// The bus works but nobody owns the service name, so the call fails only later and the entry is
// dropped then. Closing the id afterwards must be harmless, since a caller may not know of the
// failure.
TEST(DesktopNotificationsNoServer, NothingShownNothingKept) {
  DBusDesktopNotifications notifications(QDBusConnection::sessionBus());
  const quint32 id = notifications.Notify(0, QStringLiteral("s"), QStringLiteral("b"));
  ASSERT_TRUE(WaitUntil([&] { return notifications.TrackedCount() == 0; }));
  notifications.CloseNotification(id);
}

// Without a connection the failure is known at once, and 0 is the id that stands for no
// notification.
TEST(DesktopNotificationsNoBus, NotifyReturnsZero) {
  DBusDesktopNotifications notifications(QDBusConnection(QStringLiteral("never-connected")));
  EXPECT_EQ(notifications.Notify(0, QStringLiteral("s"), QStringLiteral("b")), 0u);
}

// Off X11 (here: the windowless platform) no caption can be set.
TEST(X11ForegroundCaption, OtherWindowSystemCannotSetACaption) {
  // Guards the premise: if the environment selects xcb, the test stops here instead of setting a
  // caption on a real window.
  ASSERT_NE(QGuiApplication::platformName(), QStringLiteral("xcb"));
  EXPECT_FALSE(X11ForegroundCaption().SetForegroundCaption(QStringLiteral("北京市")));
}

}  // namespace
}  // namespace zelkova::platform

// The tests need an application object for Qt's events and for platformName(), so this program
// brings its own main. The object is made before the tests start and outlives them.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Has to come before the QGuiApplication, which picks its platform plugin while it is
  // constructed. A value set from outside is kept; otherwise no display is needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
