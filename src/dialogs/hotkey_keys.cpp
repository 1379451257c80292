/*
 * Drives naming, registering and releasing from one table of keys, so the three agree on which
 * keys exist. Registration passes the key code as the identifier, and release depends on the same
 * number. A key's modifiers matter only when it is registered; names are looked up by code alone.
 */
#include "dialogs/hotkey_keys.h"

#include "platform/system_hotkeys.h"
#include "resources/command_ids.h"
#include "resources/string_table.h"

namespace zelkova {

namespace {

using platform::kModWin;

// Names by string id: the action key and the arrows follow kStrKeyAction,
// Button1-6 and Remote1-7 follow their first.
constexpr BindableKey kBindableKeys[] = {
    {kStrKeyAction, 0, 13},
    {kStrKeyAction + 1, 0, 37},  // 左
    {kStrKeyAction + 2, 0, 38},  // 上
    {kStrKeyAction + 3, 0, 39},  // 右
    {kStrKeyAction + 4, 0, 40},  // 下
    {kStrKeyButton1, kModWin, 0xC1},
    {kStrKeyButton1 + 1, kModWin, 0xC2},
    {kStrKeyButton1 + 2, kModWin, 0xC3},
    {kStrKeyButton1 + 3, kModWin, 0xC4},
    {kStrKeyButton1 + 4, kModWin, 0xC5},
    {kStrKeyButton1 + 5, kModWin, 0xC6},
    // Remote1-4 each have two codes, with and without the Win flag.
    {kStrKeyRemote1, kModWin, 0xCA},
    {kStrKeyRemote1 + 1, kModWin, 0xCB},
    {kStrKeyRemote1 + 2, kModWin, 0xCC},
    {kStrKeyRemote1 + 3, kModWin, 0xCD},
    {kStrKeyRemote1, 0, 0x8E},
    {kStrKeyRemote1 + 1, 0, 0x8D},
    {kStrKeyRemote1 + 2, 0, 0x8B},
    {kStrKeyRemote1 + 3, 0, 0x8A},
    {kStrKeyRemote1 + 4, 0, 0x8C},
    {kStrKeyRemote1 + 5, 0, 0x89},
    {kStrKeyRemote1 + 6, 0, 0x88},
    {kStrKeyVolumeUp, 0, 117},
    {kStrKeyVolumeDown, 0, 118},
    {kStrKeyRecord, 0, 121},
};

// HotkeyMapping builds one row from each entry by default, so an entry added here appears as a
// further row.
constexpr BindableFunction kBindableFunctions[] = {
    {kCmdToggleWindow, kStrToggleWindow},
};

}  // namespace

std::span<const BindableKey> BindableKeys() { return kBindableKeys; }

std::span<const BindableFunction> BindableFunctions() { return kBindableFunctions; }

QString KeyName(int keyCode) {
  if (keyCode == kNoKey) return LoadResString(kStrNoKey);
  // No code occurs twice in the table, but a name can: 0xCA and 0x8E both give the name of
  // kStrKeyRemote1.
  for (const BindableKey& key : kBindableKeys) {
    if (key.keyCode == keyCode) return LoadResString(key.nameId);
  }
  // Only the digits are put in upper case, so the prefix keeps its small x: 173 becomes "0xAD".
  return QStringLiteral("0x") + QString::number(keyCode, 16).toUpper();
}

std::vector<quint16> RegisterCaptureKeys(platform::SystemHotkeys& hotkeys, QObject* window) {
  std::vector<quint16> taken;
  for (const BindableKey& key : kBindableKeys) {
    // Only Taken is reported. NoSuchKey or Unavailable passes silently, so an empty result does
    // not prove that every key was registered.
    if (hotkeys.Register(window, key.keyCode, key.modifiers, key.keyCode) ==
        platform::HotkeyResult::Taken) {
      taken.push_back(key.keyCode);
    }
  }
  return taken;
}

void UnregisterCaptureKeys(platform::SystemHotkeys& hotkeys, QObject* window) {
  // Walks the whole table, including keys whose registration did not succeed, because no record of
  // the successes is kept.
  for (const BindableKey& key : kBindableKeys) hotkeys.Unregister(window, key.keyCode);
}

}  // namespace zelkova
