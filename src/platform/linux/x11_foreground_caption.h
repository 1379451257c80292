// The foreground window's title on X11: the window the window manager names
// as active on the root window (_NET_ACTIVE_WINDOW).
#pragma once

#include "platform/foreground_caption.h"

struct xcb_connection_t;

namespace zelkova::platform {

class X11ForegroundCaption : public ForegroundCaption {
 public:
  // Uses the application's own X connection, found on each call; when the
  // application runs on another window system every call returns false.
  X11ForegroundCaption() = default;
  // Uses `connection` (tests); it must outlive this object.
  explicit X11ForegroundCaption(xcb_connection_t* connection) : connection_(connection) {}

  // Sets _NET_WM_NAME and WM_NAME of the active window. False without an X
  // connection, without a window manager that names an active window, or
  // when that window is gone.
  bool SetForegroundCaption(const QString& text) override;

 private:
  xcb_connection_t* connection_ = nullptr;
};

}  // namespace zelkova::platform
