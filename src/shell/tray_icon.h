// The program's icon in the notification area, so a hidden main window can
// be brought back with a tap. No tip text, no menu.
#pragma once

#include <QIcon>
#include <functional>

#include "platform/notification_area.h"

namespace zelkova {

// The icons among the program's resources.
inline constexpr int kTrayIconId = 112;
inline constexpr int kAboutIconId = 103;
QIcon LoadIconResource(int id);

class TrayIcon {
 public:
  explicit TrayIcon(platform::NotificationArea& area);
  // Leaves the icon to the desktop: the owner removes it when it closes.
  virtual ~TrayIcon();
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  // Where taps go; set by the owner before Add. Gets the mouse message.
  void SetOwner(std::function<void(int mouseMessage)> owner) { owner_ = std::move(owner); }

  // Stores the icon; when it is shown, shows the new one. True when not
  // shown, else whether the desktop took it.
  bool SetIcon(const QIcon& icon);
  bool SetIconResource(int id);
  // Shows the icon once; true when it is (or already was) shown.
  bool Add();
  // Takes the icon away; true when it is (or already was) gone.
  bool Remove();

  bool Added() const { return added_; }
  const QIcon& icon() const { return icon_; }

 private:
  platform::NotificationArea& area_;
  std::function<void(int)> owner_;
  QIcon icon_;
  bool added_ = false;
};

}  // namespace zelkova
