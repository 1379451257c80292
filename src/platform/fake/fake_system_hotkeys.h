// System hotkeys for tests: keeps the registrations, refuses the keys a test
// says another program holds, and lets a test press a key.
#pragma once

#include <QCoreApplication>
#include <QObject>
#include <algorithm>
#include <set>
#include <vector>

#include "platform/system_hotkeys.h"

namespace zelkova::platform {

class FakeSystemHotkeys : public SystemHotkeys {
 public:
  struct Registration {
    QObject* window;
    int identifier;
    int modifiers;
    int keyCode;
  };

  bool Available() const override { return available; }

  HotkeyResult Register(QObject* window, int identifier, int modifiers, int keyCode) override {
    ++registerCalls;
    if (!available) return HotkeyResult::Unavailable;
    if (unknown.count(keyCode)) return HotkeyResult::NoSuchKey;
    if (taken.count(keyCode)) return HotkeyResult::Taken;
    if (IsRegistered(keyCode)) return HotkeyResult::AlreadyRegistered;
    registrations.push_back({window, identifier, modifiers, keyCode});
    return HotkeyResult::Registered;
  }

  bool Unregister(QObject* window, int identifier) override {
    ++unregisterCalls;
    const auto it = std::find_if(registrations.begin(), registrations.end(), [&](const auto& r) {
      return r.window == window && r.identifier == identifier;
    });
    if (it == registrations.end()) return false;
    registrations.erase(it);
    return true;
  }

  bool IsRegistered(int keyCode) const {
    return std::any_of(registrations.begin(), registrations.end(),
                       [keyCode](const auto& r) { return r.keyCode == keyCode; });
  }
  std::vector<int> RegisteredKeys() const {
    std::vector<int> keys;
    for (const auto& r : registrations) keys.push_back(r.keyCode);
    return keys;
  }

  // A press of `keyCode`: posted to the window that holds it, as the desktop
  // would; false when no window does.
  bool Press(int keyCode) {
    for (const auto& r : registrations) {
      if (r.keyCode != keyCode) continue;
      QCoreApplication::postEvent(r.window, new HotkeyEvent(r.identifier, r.modifiers, keyCode));
      return true;
    }
    return false;
  }

  bool available = true;
  std::set<int> taken;    // key codes another program holds
  std::set<int> unknown;  // key codes this keyboard lacks
  std::vector<Registration> registrations;
  int registerCalls = 0;
  int unregisterCalls = 0;
};

}  // namespace zelkova::platform
