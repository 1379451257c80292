/*
 * Keeps one icon in the notification area and passes its mouse messages to the owner's callback.
 * The picture is stored whether or not the icon is up, so SetIcon can come before Add, which then
 * hands over the latest one.
 */
#include "shell/tray_icon.h"

static void InitShellResources() { Q_INIT_RESOURCE(shell); }

namespace zelkova {

QIcon LoadIconResource(int id) {
  InitShellResources();
  return QIcon(QStringLiteral(":/zelkova/icons/%1.png").arg(id));
}

TrayIcon::TrayIcon(platform::NotificationArea& area) : area_(area) {}

TrayIcon::~TrayIcon() {
  // The icon stays, but taps must no longer reach a destroyed owner.
  area_.onMouse = nullptr;
}

bool TrayIcon::SetIcon(const QIcon& icon) {
  icon_ = icon;
  if (!added_) return true;
  return area_.Modify(icon_);
}

bool TrayIcon::SetIconResource(int id) { return SetIcon(LoadIconResource(id)); }

bool TrayIcon::Add() {
  if (added_) return true;
  area_.onMouse = [this](platform::TrayMouse mouse) {
    if (owner_) owner_(int(mouse));
  };
  // A refused add leaves added_ false, so a later Add tries again.
  added_ = area_.Add(icon_);
  return added_;
}

bool TrayIcon::Remove() {
  if (!added_) return true;
  const bool removed = area_.Delete();
  if (removed) added_ = false;
  return removed;
}

}  // namespace zelkova
