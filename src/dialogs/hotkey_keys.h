// The keys the hotkey dialog can capture, the functions it can bind them to,
// and the names it shows for key codes.
#pragma once

#include <QString>
#include <QtGlobal>
#include <span>
#include <vector>

class QObject;

namespace zelkova {

namespace platform {
class SystemHotkeys;
}

// The key code of a row without a key; never stored in the settings.
inline constexpr quint16 kNoKey = 0xFFFF;

// The action key, which starts a capture when pressed on the list.
inline constexpr int kActionKeyCode = 13;

struct BindableKey {
  int nameId;     // string id of its name
  int modifiers;  // platform::HotkeyModifier flags used while capturing
  quint16 keyCode;
};

struct BindableFunction {
  quint16 command;
  int labelId;  // string id of the label shown in the list
};

// The 25 capturable keys, in the order they are registered and looked up.
std::span<const BindableKey> BindableKeys();
// One row of the dialog per function, in this order.
std::span<const BindableFunction> BindableFunctions();

// "(无)" for kNoKey, the key's name for a capturable key, otherwise the code
// in hexadecimal ("0xC8").
QString KeyName(int keyCode);

// Registers every capturable key for `window` (identifier = key code);
// returns the key codes another program holds, which cannot be captured.
std::vector<quint16> RegisterCaptureKeys(platform::SystemHotkeys& hotkeys, QObject* window);
void UnregisterCaptureKeys(platform::SystemHotkeys& hotkeys, QObject* window);

}  // namespace zelkova
