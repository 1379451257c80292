// The notification area through Qt's system tray (the StatusNotifierItem
// protocol or the XEmbed tray, whichever the desktop offers).
#pragma once

#include <memory>

#include "platform/notification_area.h"

class QSystemTrayIcon;

namespace zelkova::platform {

class SystemTrayArea : public NotificationArea {
 public:
  SystemTrayArea();
  ~SystemTrayArea() override;

  bool Add(const QIcon& icon) override;
  bool Modify(const QIcon& icon) override;
  bool Delete() override;

 private:
  std::unique_ptr<QSystemTrayIcon> icon_;
};

}  // namespace zelkova::platform
