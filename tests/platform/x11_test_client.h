// Helpers of the tests on a real X server: another X client that grabs keys
// as a desktop would, and keys pressed through the server with xdotool.
#pragma once

#include <xcb/xcb.h>

#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <iterator>

namespace zelkova::testing {

// Presses and releases keys as the keyboard would; false when xdotool failed
// or took longer than 10 s.
inline bool Xdotool(const QStringList& arguments) {
  QProcess process;
  process.start(QStringLiteral("xdotool"), arguments);
  return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
         process.exitCode() == 0;
}
inline bool TapKey(const char* keysym) {
  return Xdotool({QStringLiteral("key"), QLatin1String(keysym)});
}

// A connection of its own to the X server ($DISPLAY).
class OtherClient {
 public:
  OtherClient() : connection_(xcb_connect(nullptr, nullptr)) {
    if (Ok()) root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
  }
  ~OtherClient() { xcb_disconnect(connection_); }
  OtherClient(const OtherClient&) = delete;
  OtherClient& operator=(const OtherClient&) = delete;

  bool Ok() const { return !xcb_connection_has_error(connection_); }

  // Grabs the first key that sends `keysym` (no modifiers) on the root
  // window; false when the server refused it.
  bool Grab(xcb_keysym_t keysym) {
    const xcb_keycode_t key = Keycode(keysym);
    if (!key) return false;
    const auto cookie = xcb_grab_key_checked(connection_, 0, root_, 0, key, XCB_GRAB_MODE_ASYNC,
                                             XCB_GRAB_MODE_ASYNC);
    xcb_generic_error_t* error = xcb_request_check(connection_, cookie);
    std::free(error);
    return !error;
  }

  // Makes `keycode` send `keysym` (and nothing else), as a layout switch
  // would; every client is told the keyboard changed.
  bool Remap(xcb_keycode_t keycode, xcb_keysym_t keysym) {
    const xcb_keysym_t syms[] = {keysym};
    const auto cookie =
        xcb_change_keyboard_mapping_checked(connection_, 1, keycode, std::size(syms), syms);
    xcb_generic_error_t* error = xcb_request_check(connection_, cookie);
    std::free(error);
    return !error;
  }

 private:
  xcb_keycode_t Keycode(xcb_keysym_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    auto* reply = xcb_get_keyboard_mapping_reply(
        connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, count), nullptr);
    if (!reply) return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
    xcb_keycode_t found = 0;
    for (int i = 0; i < count && !found; ++i) {
      if (syms[i * reply->keysyms_per_keycode] == keysym) {
        found = xcb_keycode_t(setup->min_keycode + i);
      }
    }
    std::free(reply);
    return found;
  }

  xcb_connection_t* connection_;
  xcb_window_t root_ = 0;
};

}  // namespace zelkova::testing
