// The two soft keys at the bottom of the main window, the call log and the
// dialogs: F1 presses the left one, F2 the right one. They never take the
// focus, so a window's controls keep their tab order, and they are touch-sized
// on a device with a touch screen.
#pragma once

#include <QString>
#include <functional>

class QAction;
class QMenu;
class QWidget;

namespace zelkova {

// A key runs `pressed`, or, given a menu, opens it (the key takes the menu
// over), or, given a command's action, triggers it: then the key is enabled
// only while the action is, and without a text of its own shows the action's.
struct SoftKey {
  QString text = {};
  std::function<void()> pressed = {};
  QMenu* menu = nullptr;
  QAction* action = nullptr;
};

// The least height of a key on a touch screen, in logical pixels: a fingertip.
inline constexpr int kTouchKeyHeight = 44;

// A bar named "softKeyBar" of two buttons named "softKeyLeft" and
// "softKeyRight" (a right key with neither text nor action is left out). The caller lays the
// bar out.
QWidget* CreateSoftKeyBar(QWidget* parent, SoftKey left, SoftKey right = {});

inline QWidget* CreateSoftKeyBar(QWidget* parent, const QString& leftText,
                                 std::function<void()> left, const QString& rightText,
                                 std::function<void()> right) {
  return CreateSoftKeyBar(parent, {leftText, std::move(left)}, {rightText, std::move(right)});
}

// Whether the system reports a touch screen among its input devices.
bool HasTouchScreen();

// Makes every item of `menu` at least kTouchKeyHeight tall on a touch screen,
// so that a fingertip picks one item; elsewhere the menu stays as it is.
void SizeMenuForTouch(QMenu* menu);

}  // namespace zelkova
