#include "platform/linux/x11_hotkeys.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/log_categories.h"

namespace zelkova::platform {

namespace {

struct KeyKeysym {
  int keyCode;
  std::uint32_t keysym;
};

// The one table from the stored key codes to the keys of a Linux keyboard.
// The remote keys become media keys; each code needs a keysym of its own,
// since a press is told apart by its key alone.
constexpr KeyKeysym kKeysyms[] = {
    {13, XK_Return},
    {37, XK_Left},
    {38, XK_Up},
    {39, XK_Right},
    {40, XK_Down},
    {117, XF86XK_AudioRaiseVolume},
    {118, XF86XK_AudioLowerVolume},
    {121, XF86XK_AudioRecord},
    {0xC1, XF86XK_Launch1},
    {0xC2, XF86XK_Launch2},
    {0xC3, XF86XK_Launch3},
    {0xC4, XF86XK_Launch4},
    {0xC5, XF86XK_Launch5},
    {0xC6, XF86XK_Launch6},
    {0xCA, XF86XK_Launch7},
    {0xCB, XF86XK_Launch8},
    {0xCC, XF86XK_Launch9},
    {0xCD, XF86XK_LaunchA},
    {0x8E, XF86XK_AudioPlay},
    {0x8D, XF86XK_AudioStop},
    {0x8B, XF86XK_AudioPrev},
    {0x8A, XF86XK_AudioNext},
    {0x8C, XF86XK_AudioPause},
    {0x89, XF86XK_AudioRewind},
    {0x88, XF86XK_AudioForward},
};

constexpr std::uint8_t kBadAccess = 10;
constexpr std::uint16_t kModifierBits = 0xFF;

// The phones report their application and remote buttons with the Win flag;
// a keyboard here sends those keys on their own, so Win adds nothing.
std::uint16_t XModifiers(int modifiers) {
  std::uint16_t mask = 0;
  if (modifiers & kModAlt) mask |= XCB_MOD_MASK_1;
  if (modifiers & kModControl) mask |= XCB_MOD_MASK_CONTROL;
  if (modifiers & kModShift) mask |= XCB_MOD_MASK_SHIFT;
  return mask;
}

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> Own(T* reply) {
  return Reply<T>(reply, &std::free);
}

}  // namespace

std::uint32_t KeysymForKeyCode(int keyCode) {
  for (const KeyKeysym& k : kKeysyms) {
    if (k.keyCode == keyCode) return k.keysym;
  }
  return 0;
}

X11Hotkeys::X11Hotkeys() {
  const auto* x11 =
      qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->connection()) return;
  connection_ = x11->connection();
  const xcb_setup_t* setup = xcb_get_setup(connection_);
  const xcb_screen_iterator_t screen = xcb_setup_roots_iterator(setup);
  if (!screen.rem) {
    connection_ = nullptr;
    return;
  }
  // Qt's own screen is the default one; its root window takes the grabs.
  root_ = screen.data->root;
  // Qt asks XKB for keymap notifications on this connection; those come
  // instead of the core MappingNotify, so both are watched.
  constexpr char kXkb[] = "XKEYBOARD";
  if (auto xkb = Own(xcb_query_extension_reply(
          connection_, xcb_query_extension(connection_, sizeof kXkb - 1, kXkb), nullptr))) {
    if (xkb->present) xkbFirstEvent_ = xkb->first_event;
  }
  QCoreApplication::instance()->installNativeEventFilter(this);
}

X11Hotkeys::~X11Hotkeys() {
  if (!connection_) return;
  for (const Registration& r : registrations_) Ungrab(r.keycodes, r.grabbed);
  xcb_flush(connection_);
}

bool X11Hotkeys::Available() const { return connection_ != nullptr; }

void X11Hotkeys::RefreshKeyboard() {
  const xcb_setup_t* setup = xcb_get_setup(connection_);
  minKeycode_ = setup->min_keycode;
  const int count = setup->max_keycode - setup->min_keycode + 1;
  const auto mappingCookie = xcb_get_keyboard_mapping(connection_, minKeycode_, count);
  const auto modifierCookie = xcb_get_modifier_mapping(connection_);

  keysyms_.clear();
  keysymsPerKeycode_ = 0;
  if (auto mapping = Own(xcb_get_keyboard_mapping_reply(connection_, mappingCookie, nullptr))) {
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    keysyms_.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(mapping.get()));
    keysymsPerKeycode_ = mapping->keysyms_per_keycode;
  }

  // Num Lock is whichever modifier a Num_Lock key sets; Caps Lock is always
  // the Lock modifier.
  numLockMask_ = 0;
  const std::vector<std::uint8_t> numLockKeys = KeycodesFor(XK_Num_Lock);
  if (auto modifiers = Own(xcb_get_modifier_mapping_reply(connection_, modifierCookie, nullptr))) {
    const xcb_keycode_t* keys = xcb_get_modifier_mapping_keycodes(modifiers.get());
    const int perModifier = modifiers->keycodes_per_modifier;
    for (int modifier = 0; modifier < 8; ++modifier) {
      for (int i = 0; i < perModifier; ++i) {
        const xcb_keycode_t key = keys[modifier * perModifier + i];
        if (key && std::find(numLockKeys.begin(), numLockKeys.end(), key) != numLockKeys.end()) {
          numLockMask_ = std::uint16_t(1u << modifier);
        }
      }
    }
  }
  keyboardStale_ = false;
  ++keyboardReads_;
  qCInfo(lcHotkeys) << "keyboard mapping read:" << keysyms_.size() << "keysyms";
}

std::vector<std::uint8_t> X11Hotkeys::KeycodesFor(std::uint32_t keysym) const {
  std::vector<std::uint8_t> keycodes;
  if (keysymsPerKeycode_ <= 0) return keycodes;
  const std::size_t keys = keysyms_.size() / std::size_t(keysymsPerKeycode_);
  for (std::size_t i = 0; i < keys; ++i) {
    // The key's own symbol, without Shift or another level.
    if (keysyms_[i * std::size_t(keysymsPerKeycode_)] == keysym) {
      keycodes.push_back(std::uint8_t(minKeycode_ + i));
    }
  }
  return keycodes;
}

std::vector<std::uint16_t> X11Hotkeys::LockVariants(std::uint16_t mask) const {
  std::vector<std::uint16_t> masks = {mask, std::uint16_t(mask | XCB_MOD_MASK_LOCK)};
  if (numLockMask_ && !(mask & numLockMask_)) {
    masks.push_back(std::uint16_t(mask | numLockMask_));
    masks.push_back(std::uint16_t(mask | numLockMask_ | XCB_MOD_MASK_LOCK));
  }
  return masks;
}

bool X11Hotkeys::Grab(const std::vector<std::uint8_t>& keycodes,
                      const std::vector<std::uint16_t>& masks) {
  // All requests go out before the first answer is awaited: one round trip.
  std::vector<xcb_void_cookie_t> cookies;
  for (std::uint8_t keycode : keycodes) {
    for (std::uint16_t mask : masks) {
      cookies.push_back(xcb_grab_key_checked(connection_, /*owner_events=*/0, root_, mask, keycode,
                                             XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
  }
  bool granted = true;
  for (const xcb_void_cookie_t& cookie : cookies) {
    if (auto error = Own(xcb_request_check(connection_, cookie))) {
      // BadAccess: another client grabbed this key first. Anything else
      // (a key the server refuses) fails the same way for the caller.
      granted = false;
    }
  }
  if (!granted) {
    Ungrab(keycodes, masks);
    xcb_flush(connection_);
  }
  return granted;
}

void X11Hotkeys::Ungrab(const std::vector<std::uint8_t>& keycodes,
                        const std::vector<std::uint16_t>& masks) {
  for (std::uint8_t keycode : keycodes) {
    for (std::uint16_t mask : masks) {
      xcb_ungrab_key(connection_, keycode, root_, mask);
    }
  }
}

HotkeyResult X11Hotkeys::Register(QObject* window, int identifier, int modifiers, int keyCode) {
  if (!connection_) return HotkeyResult::Unavailable;
  const std::uint32_t keysym = KeysymForKeyCode(keyCode);
  if (!keysym) return HotkeyResult::NoSuchKey;
  // Read once, and again only when the server says the keyboard changed: the
  // window takes and gives back its keys at every (de)activation.
  if (keyboardStale_) RefreshKeyboard();
  const std::vector<std::uint8_t> keycodes = KeycodesFor(keysym);
  if (keycodes.empty()) return HotkeyResult::NoSuchKey;
  const std::uint16_t mask = XModifiers(modifiers);
  for (const Registration& r : registrations_) {
    if (r.mask == mask && std::find_first_of(r.keycodes.begin(), r.keycodes.end(), keycodes.begin(),
                                             keycodes.end()) != r.keycodes.end()) {
      return HotkeyResult::AlreadyRegistered;
    }
  }
  std::vector<std::uint16_t> grabbed = LockVariants(mask);
  if (!Grab(keycodes, grabbed)) return HotkeyResult::Taken;
  registrations_.push_back({window, identifier, modifiers, keyCode, keycodes, mask, grabbed});
  return HotkeyResult::Registered;
}

bool X11Hotkeys::Unregister(QObject* window, int identifier) {
  if (!connection_) return false;
  const auto it = std::find_if(
      registrations_.begin(), registrations_.end(),
      [&](const Registration& r) { return r.window == window && r.identifier == identifier; });
  if (it == registrations_.end()) return false;
  Ungrab(it->keycodes, it->grabbed);
  xcb_flush(connection_);
  registrations_.erase(it);
  return true;
}

bool X11Hotkeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  const std::uint8_t type = event->response_type & ~0x80;
  // XKB's events share one type; the second byte tells which it is.
  constexpr std::uint8_t kXkbNewKeyboardNotify = 0;
  constexpr std::uint8_t kXkbMapNotify = 1;
  const bool xkbChange =
      xkbFirstEvent_ != 0 && type == xkbFirstEvent_ &&
      (reinterpret_cast<const std::uint8_t*>(event)[1] == kXkbNewKeyboardNotify ||
       reinterpret_cast<const std::uint8_t*>(event)[1] == kXkbMapNotify);
  if (type == XCB_MAPPING_NOTIFY || xkbChange) {
    keyboardStale_ = true;
    qCInfo(lcHotkeys) << "keyboard mapping changed";
    return false;
  }
  if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) return false;
  const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
  if (key->event != root_) return false;
  const std::uint16_t held = key->state & kModifierBits & ~(XCB_MOD_MASK_LOCK | numLockMask_);
  for (const Registration& r : registrations_) {
    if (r.mask != held ||
        std::find(r.keycodes.begin(), r.keycodes.end(), key->detail) == r.keycodes.end()) {
      continue;
    }
    if (type == XCB_KEY_PRESS && r.window) {
      QCoreApplication::postEvent(r.window, new HotkeyEvent(r.identifier, r.modifiers, r.keyCode));
    }
    return true;
  }
  return false;
}

}  // namespace zelkova::platform
