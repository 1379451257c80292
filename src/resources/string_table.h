// The program's texts by their resource numbers. Stored settings and the
// other parts refer to texts by these numbers, so they never change.
#pragma once

#include <QString>
#include <QStringView>

namespace zelkova {

// String-table entries (LoadResString).
enum StringId : int {
  kStrProductName = 40022,       // "Zelkova": window title, single-instance rendezvous
  kStrDefaultDatabase = 40093,   // "86.dat"
  kStrInputPrompt = 1130,        // main window label
  kStrClear = 40017,             // left soft key of the main window
  kStrMenu = 40018,              // right soft key of the main window
  kStrOk = 40015,                // "确定" soft key
  kStrCancel = 40204,            // "取消" soft key
  kStrDefaultSkin = 40086,       // first entry of the skin lists
  kStrNumberLabel = 40087,       // popup label before the number
  kStrDescriptionLabel = 40088,  // popup label before the place
  kStrCallLogClose = 40187,
  kStrCallLogFilter = 40189,
  kStrMissed = 40191,
  kStrReceived = 40193,
  kStrDialled = 40195,
  kStrToggleWindow = 40046,  // the one bindable function
  kStrHotkeyColumn = 40080,
  kStrFunctionColumn = 40081,
  kStrNoKey = 40082,
  kStrCaptureHint = 40085,
  kStrHotkeyHint = 1089,
  kStrHotkeyDone = 40182,
  kStrHotkeyReset = 40184,
  kStrHotkeysNeedX11 = 41080,  // the hotkey dialog's note without an X11 session
  kStrKeysUnusable = 41081,    // the hotkey dialog's note naming keys it cannot have
  kStrAddEntry = 40199,
  kStrLengthError = 40202,
  kStrErrorCaption = 40203,
  // Key names: 1100-1104 action and arrows, 1105-1116 "0"-"9" "*" "#",
  // 1117-1122 Button1-6, 1123-1129 Remote1-7.
  kStrKeyAction = 1100,
  kStrKeyDigit0 = 1105,
  kStrKeyButton1 = 1117,
  kStrKeyRemote1 = 1123,
  kStrKeyVolumeUp = 40197,
  kStrKeyVolumeDown = 40198,
  kStrKeyRecord = 40200,
};

// The string `id` with every '|' turned into a NUL, so one entry can carry
// several texts; empty when there is no such entry.
QString LoadResString(int id);
// The string `id` exactly as stored; null QStringView when absent.
QStringView ResString(int id);
// The '|' to NUL conversion of LoadResString.
QString SplitAtBars(QStringView text);

// Menu item labels by command number (menus 102, 114 and 132). Kept apart
// from the string table: 40046 is "最小化" in the menu but "还原对话框" as a
// string.
QStringView MenuText(int command);

// Texts of the dialog templates: the caption (control 0) and the controls
// that carry a number.
QStringView DialogText(int dialog, int control);

// Every entry of each table, for checks over the whole table.
struct ResEntry {
  int id;
  const char16_t* text;
};
struct DialogEntry {
  int dialog;
  int control;
  const char16_t* text;
};
struct ResTables {
  const ResEntry* strings;
  int stringCount;
  const ResEntry* menus;
  int menuCount;
  const DialogEntry* dialogs;
  int dialogCount;
};
ResTables AllResTables();

}  // namespace zelkova
