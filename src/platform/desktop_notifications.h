// The desktop's notification bubbles.
#pragma once

#include <QtGlobal>

class QString;

namespace zelkova::platform {

enum class NotificationKind {
  // Expires as the server decides.
  Ordinary,
  // About a call that is ringing: stays until withdrawn and is urgent, but
  // makes no sound or vibration of its own, since the phone already rings.
  Ringing,
};

class DesktopNotifications {
 public:
  virtual ~DesktopNotifications() = default;
  // Shows a notification, or replaces notification `replacesId` (0: a new
  // one). `summary` and `body` are plain text: anything a server could read
  // as markup is escaped. Returns the notification's id, 0 when none could
  // be shown.
  virtual quint32 Notify(quint32 replacesId, const QString& summary, const QString& body,
                         NotificationKind kind = NotificationKind::Ordinary) = 0;
  // Withdraws notification `id`; nothing when it is already gone or 0.
  virtual void CloseNotification(quint32 id) = 0;
};

}  // namespace zelkova::platform
