// Desktop notifications through the freedesktop.org notification service on
// the session bus.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <map>
#include <optional>

#include "platform/desktop_notifications.h"

class QDBusPendingCallWatcher;

namespace zelkova::platform {

class DBusDesktopNotifications : public QObject, public DesktopNotifications {
  Q_OBJECT

 public:
  explicit DBusDesktopNotifications(QDBusConnection bus = QDBusConnection::sessionBus());

  // Never waits for the server: the id returned is this object's own, tied
  // to the server's id once the server answers. Replacing or closing before
  // that answer is applied when it comes. The body is escaped (&, <, >),
  // since servers may read it as markup; the summary is plain by protocol.
  // A Ringing notification never expires, is critical, and asks the server
  // for no feedback of its own (Phosh: "x-phosh-fb-profile" none; others:
  // "suppress-sound"); its category is a vendor one, since Phosh rings for
  // "call.incoming" and GNOME Shell treats "call.*" as the phone app's own.
  quint32 Notify(quint32 replacesId, const QString& summary, const QString& body,
                 NotificationKind kind = NotificationKind::Ordinary) override;

  // The hints a notification of `kind` carries.
  static QVariantMap Hints(NotificationKind kind);
  void CloseNotification(quint32 id) override;

  // Notifications this object still tracks (shown or awaiting an answer).
  size_t TrackedCount() const { return entries_.size(); }
  // The server's id for notification `id`; 0 until the server has answered.
  quint32 ServerId(quint32 id) const {
    auto found = entries_.find(id);
    return found == entries_.end() || found->second.waiting ? 0 : found->second.serverId;
  }

  static QString EscapeBody(const QString& body);

 private:
  struct Entry {
    quint32 serverId = 0;  // 0 while the server has not answered
    bool waiting = false;  // a Notify of ours is in flight
    bool closeWanted = false;
    NotificationKind kind = NotificationKind::Ordinary;
    std::optional<std::pair<QString, QString>> update;  // to send once answered
  };

  void Send(quint32 id, const QString& summary, const QString& body);
  void OnAnswer(quint32 id, QDBusPendingCallWatcher* watcher);
  void SendClose(quint32 serverId);
  void OnNotificationClosed(quint32 serverId);

  QDBusConnection bus_;
  std::map<quint32, Entry> entries_;
  quint32 nextId_ = 1;
};

}  // namespace zelkova::platform
