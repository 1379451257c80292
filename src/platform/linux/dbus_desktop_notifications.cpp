/*
 * Shows desktop notifications over D-Bus without blocking, by keeping its own ids and one table
 * entry per notification. Notify returns such an id at once while Send posts an asynchronous call;
 * OnAnswer later stores the server's id and carries out what was asked meanwhile. As long as an
 * entry's call is in flight, a new text or a close is only noted in the entry, so two calls for
 * one notification never overlap. An entry goes when it is closed, when the server reports it
 * gone, or when a call fails with nothing else pending.
 */
#include "platform/linux/dbus_desktop_notifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>
#include <utility>

#include "platform/linux/dbus_signal.h"

namespace zelkova::platform {
namespace {

constexpr auto kService = "org.freedesktop.Notifications";
constexpr auto kPath = "/org/freedesktop/Notifications";
constexpr auto kInterface = "org.freedesktop.Notifications";
constexpr auto kAppName = "Zelkova";
constexpr auto kIcon = "zelkova";

}  // namespace

DBusDesktopNotifications::DBusDesktopNotifications(QDBusConnection bus) : bus_(std::move(bus)) {
  // A notification the user dismissed or that expired is forgotten, so the
  // table does not grow with every call.
  if (!bus_.isConnected()) return;
  auto* closed = new DBusSignal(bus_,
                                {QLatin1String(kService),
                                 QLatin1String(kPath),
                                 QLatin1String(kInterface),
                                 QStringLiteral("NotificationClosed"),
                                 {}},
                                this);
  connect(closed, &DBusSignal::received, this, [this](const QDBusMessage& message) {
    // The first argument is read as the server's id only if the signal carries two unsigned
    // integers; any other shape is ignored.
    if (message.signature() == QLatin1String("uu"))
      OnNotificationClosed(message.arguments().at(0).toUInt());
  });
}

QString DBusDesktopNotifications::EscapeBody(const QString& body) {
  QString escaped;
  escaped.reserve(body.size());
  // One pass over the original text, so the ampersand of an inserted entity is not escaped again:
  // "R&D" becomes "R&amp;D".
  for (QChar ch : body) {
    if (ch == QLatin1Char('&'))
      escaped += QLatin1String("&amp;");
    else if (ch == QLatin1Char('<'))
      escaped += QLatin1String("&lt;");
    else if (ch == QLatin1Char('>'))
      escaped += QLatin1String("&gt;");
    else
      escaped += ch;
  }
  return escaped;
}

QVariantMap DBusDesktopNotifications::Hints(NotificationKind kind) {
  QVariantMap hints;
  hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("zelkova"));
  if (kind == NotificationKind::Ringing) {
    // The protocol types urgency as a byte; a plain int would go out as a 32-bit integer instead.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(2)));  // critical
    hints.insert(QStringLiteral("category"), QStringLiteral("x-zelkova.call.incoming"));
    hints.insert(QStringLiteral("suppress-sound"), true);
    hints.insert(QStringLiteral("x-phosh-fb-profile"), QStringLiteral("none"));
  }
  return hints;
}

quint32 DBusDesktopNotifications::Notify(quint32 replacesId, const QString& summary,
                                         const QString& body, NotificationKind kind) {
  if (!bus_.isConnected()) return 0;
  // Ids start at 1 and skip 0, so a replacesId of 0 is never found and gives a new notification.
  // So does an id whose entry has already been forgotten.
  auto found = entries_.find(replacesId);
  if (found == entries_.end()) {
    const quint32 id = nextId_++;
    if (nextId_ == 0) nextId_ = 1;  // 0 means "none"
    entries_[id] = Entry{};
    entries_[id].kind = kind;
    Send(id, summary, body);
    return id;
  }
  Entry& entry = found->second;
  // A replacement revokes an earlier close that is still held back. Notify returns 1,
  // CloseNotification(1) sets closeWanted, Notify(1, ...) clears it and stores the text: OnAnswer
  // then sends that text and does not close.
  entry.closeWanted = false;
  entry.kind = kind;
  if (entry.waiting)
    entry.update = std::make_pair(summary, body);  // the latest text wins
  else
    Send(replacesId, summary, body);
  return replacesId;
}

void DBusDesktopNotifications::CloseNotification(quint32 id) {
  auto found = entries_.find(id);
  if (found == entries_.end()) return;
  Entry& entry = found->second;
  if (entry.waiting) {
    // The server's id may still be unknown here, so the entry stays for OnAnswer to close, and a
    // text not yet sent is dropped.
    entry.closeWanted = true;
    entry.update.reset();
    return;
  }
  SendClose(entry.serverId);
  entries_.erase(found);
}

void DBusDesktopNotifications::Send(quint32 id, const QString& summary, const QString& body) {
  Entry& entry = entries_[id];
  QDBusMessage call =
      QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
  // 0: never expires; -1: the server's default.
  const qint32 timeout = entry.kind == NotificationKind::Ringing ? 0 : -1;
  // The order and types of these arguments are fixed by the protocol. A serverId of 0 asks for a
  // new notification, any other value replaces that one in place.
  call << QString::fromLatin1(kAppName) << entry.serverId << QString::fromLatin1(kIcon) << summary
       << EscapeBody(body) << QStringList() << Hints(entry.kind) << timeout;
  entry.waiting = true;
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, id](QDBusPendingCallWatcher* w) { OnAnswer(id, w); });
}

void DBusDesktopNotifications::OnAnswer(quint32 id, QDBusPendingCallWatcher* watcher) {
  // This runs inside the watcher's own finished signal, so it may only be deleted once control is
  // back in the event loop.
  watcher->deleteLater();
  auto found = entries_.find(id);
  if (found == entries_.end()) return;
  Entry& entry = found->second;
  entry.waiting = false;
  QDBusPendingReply<quint32> reply = *watcher;
  if (!reply.isError()) entry.serverId = reply.value();
  if (entry.closeWanted) {
    SendClose(entry.serverId);
    entries_.erase(found);
  } else if (entry.update) {
    // The update is taken out before sending; left in place, it would be sent again after every
    // answer.
    auto [summary, body] = *std::exchange(entry.update, std::nullopt);
    Send(id, summary, body);
  } else if (reply.isError()) {
    // Nothing is shown, so nothing is left to replace or close.
    entries_.erase(found);
  }
}

void DBusDesktopNotifications::SendClose(quint32 serverId) {
  if (serverId == 0) return;
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                     QStringLiteral("CloseNotification"));
  call << serverId;
  bus_.send(call);
}

void DBusDesktopNotifications::OnNotificationClosed(quint32 serverId) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    // A waiting entry is kept even if its old server id was closed, because the answer in flight
    // still needs it and may bring a new id.
    if (it->second.serverId == serverId && !it->second.waiting) {
      entries_.erase(it);
      return;
    }
  }
}

}  // namespace zelkova::platform
