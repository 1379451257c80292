// Command numbers of the menus, soft keys and dialogs. Hotkey bindings are
// stored with these numbers ("KeyCmd<n>"), so they never change.
#pragma once

namespace zelkova {

enum Command : int {
  kCmdOk = 1,      // IDOK: the action key, or OK
  kCmdCancel = 2,  // IDCANCEL
  // Main window (menu bar 102, menu 102).
  kCmdMenuButton = 40004,  // the "菜单" soft key that opens the popup
  kCmdExit = 40008,
  kCmdAbout = 40010,
  kCmdClear = 40011,
  kCmdSoftOk = 40015,  // "确定" soft key; means OK like kCmdOk
  kCmdSkins = 40044,
  kCmdToggleWindow = 40046,  // the one command a hotkey can be bound to
  kCmdHotkeys = 40047,
  kCmdOptions = 40048,
  kCmdCallLog = 40185,
  kCmdAddData = 40201,
  // Hotkey dialog (menu bar 201, menu 114).
  kCmdUnbindKey = 40062,
  kCmdHotkeysDone = 40182,
  kCmdHotkeysReset = 40184,
  // Call log window (menu bar 132).
  kCmdCallLogClose = 40186,
  kCmdCallLogFilter = 40188,
  kCmdFilterAll = 40190,
  kCmdFilterMissed = 40192,
  kCmdFilterReceived = 40194,
  kCmdFilterDialled = 40196,
  kCmdDial = 40385,
  kCmdShowNumber = 40468,
  // Add-data dialog (menu bar 202); also the cancel soft key of menu bar 109.
  kCmdAddEntry = 40199,
  kCmdSoftCancel = 40204,
};

}  // namespace zelkova
