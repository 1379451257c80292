// Without an X connection (Wayland, the offscreen platform, no application
// at all) no key can be taken from the desktop, and that is said plainly.
#include <gtest/gtest.h>

#include <QObject>

#include "platform/linux/x11_hotkeys.h"

namespace zelkova::platform {
namespace {

TEST(X11HotkeysOffline, SaysItIsUnavailableAndRegistersNothing) {
  X11Hotkeys hotkeys;
  QObject window;
  EXPECT_FALSE(hotkeys.Available());
  EXPECT_EQ(hotkeys.Register(&window, 117, 0, 117), HotkeyResult::Unavailable);
  EXPECT_FALSE(hotkeys.Unregister(&window, 117));
}

}  // namespace
}  // namespace zelkova::platform
