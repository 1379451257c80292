// A notification server for tests: keeps the shown notifications by id.
#pragma once

#include <QString>
#include <map>

#include "platform/desktop_notifications.h"

namespace zelkova::platform {

class FakeDesktopNotifications : public DesktopNotifications {
 public:
  struct Shown {
    QString summary;
    QString body;
    NotificationKind kind = NotificationKind::Ordinary;
  };

  quint32 Notify(quint32 replacesId, const QString& summary, const QString& body,
                 NotificationKind kind = NotificationKind::Ordinary) override {
    ++notifyCalls;
    if (!serverPresent) return 0;
    // Like a real server: an id that is no longer shown gets a new one.
    quint32 id = shown.count(replacesId) != 0 ? replacesId : nextId++;
    shown[id] = Shown{summary, body, kind};
    return id;
  }
  void CloseNotification(quint32 id) override {
    ++closeCalls;
    shown.erase(id);
  }

  bool serverPresent = true;
  std::map<quint32, Shown> shown;  // what is on screen now
  int notifyCalls = 0;
  int closeCalls = 0;
  quint32 nextId = 1;
};

}  // namespace zelkova::platform
