/*
 * Shows an icon in the desktop's tray and passes its activations on through onMouse. One
 * QSystemTrayIcon lives as long as the object: Add shows it, Modify swaps its picture, and Delete
 * only hides it, so a later Add can show it again.
 */
#include "platform/linux/system_tray_area.h"

#include <QSystemTrayIcon>

namespace zelkova::platform {

SystemTrayArea::SystemTrayArea() : icon_(std::make_unique<QSystemTrayIcon>()) {
  QObject::connect(icon_.get(), &QSystemTrayIcon::activated, icon_.get(),
                   [this](QSystemTrayIcon::ActivationReason reason) {
                     // onMouse is looked up at each activation, so it may be set or replaced after
                     // construction.
                     if (!onMouse) return;
                     switch (reason) {
                       case QSystemTrayIcon::Trigger:
                         onMouse(TrayMouse::ButtonDown);
                         break;
                       case QSystemTrayIcon::DoubleClick:
                         onMouse(TrayMouse::DoubleClick);
                         break;
                       default:
                         onMouse(TrayMouse::Other);
                         break;
                     }
                   });
}

SystemTrayArea::~SystemTrayArea() = default;

bool SystemTrayArea::Add(const QIcon& icon) {
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return false;
  icon_->setIcon(icon);
  icon_->show();
  return icon_->isVisible();
}

bool SystemTrayArea::Modify(const QIcon& icon) {
  icon_->setIcon(icon);
  return true;
}

bool SystemTrayArea::Delete() {
  icon_->hide();
  return true;
}

}  // namespace zelkova::platform
