/*
 * Registers the event type with Qt once, on first use.
 */
#include "platform/system_hotkeys.h"

namespace zelkova::platform {

QEvent::Type HotkeyEvent::Type() {
  static const auto type = QEvent::Type(QEvent::registerEventType());
  return type;
}

}  // namespace zelkova::platform
