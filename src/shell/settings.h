// The user's options for one run: loaded once at start, edited in place by
// the dialogs and saved back when they are accepted and at exit. Whoever
// edits them says which groups changed, so the parts that act on them follow.
#pragma once

#include <QFlags>
#include <QObject>
#include <QString>
#include <QtGlobal>
#include <vector>

namespace zelkova {

namespace platform {
class Autostart;
class SettingsStore;
}  // namespace platform

// Key paths and value names of the stored options.
inline constexpr const char16_t* kSettingsKey = u"Software\\Zelkova";
inline constexpr const char16_t* kHotkeysKey = u"Software\\Zelkova\\Key";

// Only indices 0..98 of "KeyCode<n>"/"KeyCmd<n>" are read back.
inline constexpr int kMaxLoadedHotkeys = 99;
// Stored texts longer than this many UTF-16 units are not read back.
inline constexpr int kMaxSettingUnits = 259;

// One hardware key bound to a main-window command.
struct HotkeyBinding {
  quint16 keyCode = 0;  // the key code a hotkey press reports
  quint16 command = 0;  // the command the main window runs for it

  bool operator==(const HotkeyBinding&) const = default;
};

// What a change is about; a part follows only the groups it acts on.
enum class SettingsGroup : unsigned {
  Options = 0x1,   // the 32-bit options
  Database = 0x2,  // also when the same path must be loaded again
  Skins = 0x4,
  Hotkeys = 0x8,
};
Q_DECLARE_FLAGS(SettingsGroups, SettingsGroup)
Q_DECLARE_OPERATORS_FOR_FLAGS(SettingsGroups)
inline constexpr SettingsGroups kAllSettingsGroups = SettingsGroup::Options |
                                                     SettingsGroup::Database |
                                                     SettingsGroup::Skins | SettingsGroup::Hotkeys;

class Settings : public QObject {
  Q_OBJECT
 public:
  // First-run values; the store is only read by Load. `appDirectory` (ending
  // in '/') holds the default database; `autostart` tells AutoRun. Both
  // services must outlive the record.
  Settings(platform::SettingsStore& store, const platform::Autostart& autostart,
           QString appDirectory);

  // Replaces the hotkeys and the stored options with what the store and the
  // start-up entry say. Missing values take their defaults; no failure is
  // reported. Every group counts as changed.
  void Load();
  // Announces an edit of `groups` once it is final (nothing for none).
  void NotifyChanged(SettingsGroups groups);
  // Writes the hotkeys and the stored options, all or nothing. False when
  // they could not be kept: the store keeps what it held, this record keeps
  // the user's changes, and SaveFailedMessage() tells the user.
  [[nodiscard]] bool Save() const;
  // The message for a failed Save, naming where the options are kept.
  QString SaveFailedMessage() const;
  // Database = application directory + "86.dat".
  void SetDefaultDatabase();
  // The start-up entry whose presence is AutoRun.
  QString GetStartupShortcutPath() const;
  const QString& AppDirectory() const { return appDirectory_; }
  void ClearHotkeys();

  // All the 32-bit options: 0 is off, anything else on.
  qint32 CallShow = 1;
  qint32 StartHide = 0;
  qint32 AutoRun = 0;  // the start-up entry exists; never stored
  qint32 PhoneAlert = 1;
  qint32 SecondPerMin = 55;
  qint32 ConnectAlert = 0;
  std::vector<HotkeyBinding> Hotkeys;
  QString SkinName;        // main window skin (.cfg path); empty: built-in
  QString BubbleSkinName;  // caller popup skin (.cfg path); empty: built-in
  QString Database;        // location database path

 signals:
  void changed(zelkova::SettingsGroups groups);

 private:
  void LoadOptions();

  platform::SettingsStore& store_;
  const platform::Autostart& autostart_;
  const QString appDirectory_;
};

// True when `path` names something that can be opened for reading.
bool FileExists(const QString& path);

}  // namespace zelkova
