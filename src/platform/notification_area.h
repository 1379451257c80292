// The desktop's notification area: one icon per program, which the user can
// tap to bring the program's hidden window back.
#pragma once

#include <QIcon>
#include <functional>

namespace zelkova::platform {

// What the user did to the icon, numbered as the mouse messages the tray
// reports to its owner.
enum class TrayMouse : int {
  ButtonDown = 513,   // a click
  DoubleClick = 515,  // a double click
  Other = 0,          // anything else (context click, middle click)
};

class NotificationArea {
 public:
  virtual ~NotificationArea() = default;
  // Shows `icon`; false when the desktop has no notification area or
  // refused it.
  virtual bool Add(const QIcon& icon) = 0;
  // Replaces the shown icon; false when it could not.
  virtual bool Modify(const QIcon& icon) = 0;
  // Takes the icon away; false when it could not.
  virtual bool Delete() = 0;

  // Told about every click on the shown icon.
  std::function<void(TrayMouse)> onMouse;
};

}  // namespace zelkova::platform
