#include "platform/linux/x11_foreground_caption.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QString>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace zelkova::platform {
namespace {

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using XcbReply = std::unique_ptr<T, FreeDeleter>;

xcb_connection_t* ApplicationConnection() {
  auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return app ? app->connection() : nullptr;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

xcb_window_t ActiveWindow(xcb_connection_t* c, xcb_window_t root, xcb_atom_t netActive) {
  // Window managers store it as WINDOW; any 32-bit value is read the same,
  // as tools that set it by hand give it another type.
  XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      c, xcb_get_property(c, 0, root, netActive, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr));
  if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4)
    return XCB_WINDOW_NONE;
  return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

bool ChangeProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                    const QByteArray& value) {
  // Checked, so that a window that vanished meanwhile is an answer here
  // rather than an error in the application's event queue.
  std::unique_ptr<xcb_generic_error_t, FreeDeleter> error(xcb_request_check(
      c, xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, window, property, type, 8,
                                     static_cast<uint32_t>(value.size()), value.constData())));
  return !error;
}

}  // namespace

bool X11ForegroundCaption::SetForegroundCaption(const QString& text) {
  xcb_connection_t* c = connection_ ? connection_ : ApplicationConnection();
  if (!c || xcb_connection_has_error(c)) return false;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  if (!screen) return false;
  const xcb_atom_t netActive = Atom(c, "_NET_ACTIVE_WINDOW");
  const xcb_atom_t netName = Atom(c, "_NET_WM_NAME");
  const xcb_atom_t utf8 = Atom(c, "UTF8_STRING");
  if (netActive == XCB_ATOM_NONE || netName == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE) return false;
  const xcb_window_t window = ActiveWindow(c, screen->root, netActive);
  if (window == XCB_WINDOW_NONE) return false;

  const QByteArray utf8Text = text.toUtf8();
  if (!ChangeProperty(c, window, netName, utf8, utf8Text)) return false;
  // WM_NAME is Latin-1 by type STRING; a title outside Latin-1 goes as
  // UTF8_STRING, which window managers that read WM_NAME understand.
  bool latin1 = true;
  for (QChar ch : text) latin1 = latin1 && ch.unicode() < 0x100;
  if (latin1)
    ChangeProperty(c, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, text.toLatin1());
  else
    ChangeProperty(c, window, XCB_ATOM_WM_NAME, utf8, utf8Text);
  xcb_flush(c);
  return true;
}

}  // namespace zelkova::platform
