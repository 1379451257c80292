// System hotkeys on X11: passive key grabs on the root window, on the X
// connection of the running Qt application. Without X11 (Wayland, the
// offscreen platform) no program can take keys from the others, and
// Available() says so.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <cstdint>
#include <vector>

#include "platform/system_hotkeys.h"

struct xcb_connection_t;

namespace zelkova::platform {

// The keysym that stands for a stored key code; 0 for codes that name no key.
std::uint32_t KeysymForKeyCode(int keyCode);

class X11Hotkeys final : public SystemHotkeys, private QAbstractNativeEventFilter {
 public:
  // Needs the QGuiApplication to exist (and to outlive this object).
  X11Hotkeys();
  // Gives back every key still held.
  ~X11Hotkeys() override;
  X11Hotkeys(const X11Hotkeys&) = delete;
  X11Hotkeys& operator=(const X11Hotkeys&) = delete;

  bool Available() const override;
  HotkeyResult Register(QObject* window, int identifier, int modifiers, int keyCode) override;
  bool Unregister(QObject* window, int identifier) override;

  // How often the keyboard mapping was read from the server.
  int keyboardReads() const { return keyboardReads_; }

 private:
  struct Registration {
    QPointer<QObject> window;
    int identifier;
    int modifiers;
    int keyCode;
    std::vector<std::uint8_t> keycodes;  // every key of the keyboard that sends the keysym
    std::uint16_t mask;                  // X modifiers the key is pressed with
    std::vector<std::uint16_t> grabbed;  // mask with and without Caps Lock and Num Lock
  };

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
  void RefreshKeyboard();
  std::vector<std::uint8_t> KeycodesFor(std::uint32_t keysym) const;
  // The grabs of one registration: with and without Caps Lock and Num Lock.
  std::vector<std::uint16_t> LockVariants(std::uint16_t mask) const;
  bool Grab(const std::vector<std::uint8_t>& keycodes, const std::vector<std::uint16_t>& masks);
  void Ungrab(const std::vector<std::uint8_t>& keycodes, const std::vector<std::uint16_t>& masks);

  xcb_connection_t* connection_ = nullptr;
  std::uint32_t root_ = 0;
  std::vector<Registration> registrations_;
  // The keyboard mapping, read again only after the server says it changed
  // (a core MappingNotify, or XKB's map or new-keyboard notification).
  bool keyboardStale_ = true;
  std::uint8_t xkbFirstEvent_ = 0;  // 0: the server has no XKB
  std::uint8_t minKeycode_ = 0;
  int keysymsPerKeycode_ = 0;
  std::vector<std::uint32_t> keysyms_;
  std::uint16_t numLockMask_ = 0;
  int keyboardReads_ = 0;
};

}  // namespace zelkova::platform
