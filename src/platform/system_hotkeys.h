// Keys taken from the whole desktop for a window of this program, so that
// they reach it while another program is in front: each press is posted to
// that window as a HotkeyEvent.
#pragma once

#include <QEvent>

class QObject;

namespace zelkova::platform {

// Modifier flags of a registration, numbered as the stored key tables give
// them.
enum HotkeyModifier : int {
  kModAlt = 1,
  kModControl = 2,
  kModShift = 4,
  kModWin = 8,
};

enum class HotkeyResult {
  Registered,
  Taken,              // another program holds the key
  AlreadyRegistered,  // this program holds it already (for any window)
  NoSuchKey,          // the key code names no key of this keyboard
  Unavailable,        // this session gives no program keys of the others
};

// One press of a registered key. More presses may be queued behind it;
// QCoreApplication::removePostedEvents(window, HotkeyEvent::Type()) drops
// them.
class HotkeyEvent : public QEvent {
 public:
  HotkeyEvent(int identifier, int modifiers, int keyCode)
      : QEvent(Type()), identifier(identifier), modifiers(modifiers), keyCode(keyCode) {}
  static QEvent::Type Type();

  const int identifier;  // as registered
  const int modifiers;   // the registration's HotkeyModifier flags
  const int keyCode;     // the key code the key was registered with
};

class SystemHotkeys {
 public:
  virtual ~SystemHotkeys() = default;
  // False when this session lets no program take keys from the others
  // (Wayland, no display): Register then always fails.
  virtual bool Available() const = 0;
  // Takes `keyCode` pressed with `modifiers` for `window`, whose presses
  // then arrive there as HotkeyEvents carrying `identifier`.
  virtual HotkeyResult Register(QObject* window, int identifier, int modifiers, int keyCode) = 0;
  // Gives back what `window` registered as `identifier`; false when it held
  // nothing so.
  virtual bool Unregister(QObject* window, int identifier) = 0;
};

}  // namespace zelkova::platform
