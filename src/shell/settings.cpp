#include "shell/settings.h"

#include <QFile>
#include <utility>

#include "locdb/app_directory.h"
#include "platform/autostart.h"
#include "platform/log_categories.h"
#include "platform/settings_store.h"
#include "resources/string_table.h"

namespace zelkova {

namespace {

using platform::SettingsKey;
using platform::StoreStatus;

// The two columns of defaults: a key that exists without the value, and a
// store that has never held the key (the first run, set by the constructor).
struct DwordOption {
  const char16_t* name;
  qint32 Settings::*field;
  qint32 defaultWhenValueMissing;
};

// Query order when loading.
constexpr DwordOption kLoadOrder[] = {
    {u"CallShow", &Settings::CallShow, 0},         {u"StartHide", &Settings::StartHide, 0},
    {u"PhoneAlert", &Settings::PhoneAlert, 1},     {u"SecondPerMin", &Settings::SecondPerMin, 53},
    {u"ConnectAlert", &Settings::ConnectAlert, 0},
};

// Write order when saving.
constexpr std::pair<const char16_t*, qint32 Settings::*> kSaveOrder[] = {
    {u"CallShow", &Settings::CallShow},         {u"PhoneAlert", &Settings::PhoneAlert},
    {u"SecondPerMin", &Settings::SecondPerMin}, {u"StartHide", &Settings::StartHide},
    {u"ConnectAlert", &Settings::ConnectAlert},
};

QString KeyCodeName(int i) { return QStringLiteral("KeyCode%1").arg(i); }
QString KeyCmdName(int i) { return QStringLiteral("KeyCmd%1").arg(i); }

// A value that cannot be read counts as all bits set, which means missing.
constexpr quint32 kMissing = 0xFFFFFFFFu;

quint32 QueryOrMissing(const SettingsKey& key, const QString& name) {
  quint32 value = kMissing;
  if (key.QueryDword(name, value) != StoreStatus::Ok) value = kMissing;
  return value;
}

}  // namespace

Settings::Settings(platform::SettingsStore& store, const platform::Autostart& autostart,
                   QString appDirectory)
    : store_(store), autostart_(autostart), appDirectory_(std::move(appDirectory)) {
  SetDefaultDatabase();
}

void Settings::SetDefaultDatabase() {
  Database = appDirectory_ + LoadResString(kStrDefaultDatabase);
}

QString Settings::GetStartupShortcutPath() const { return autostart_.EntryPath(); }

void Settings::ClearHotkeys() { Hotkeys.clear(); }

void Settings::Load() {
  ClearHotkeys();
  if (auto key = store_.OpenKey(QString::fromUtf16(kHotkeysKey))) {
    // Gaps are allowed: bindings keep their index order and are renumbered
    // from 0 by the next save.
    for (int i = 0; i < kMaxLoadedHotkeys; ++i) {
      const quint32 code = QueryOrMissing(*key, KeyCodeName(i));
      const quint32 cmd = QueryOrMissing(*key, KeyCmdName(i));
      if (code != kMissing && cmd != kMissing) {
        Hotkeys.push_back({quint16(code & 0xFFFF), quint16(cmd & 0xFFFF)});
      }
    }
  }

  AutoRun = autostart_.Exists() ? 1 : 0;

  LoadOptions();
  NotifyChanged(kAllSettingsGroups);
}

void Settings::NotifyChanged(SettingsGroups groups) {
  if (groups) emit changed(groups);
}

void Settings::LoadOptions() {
  auto key = store_.OpenKey(QString::fromUtf16(kSettingsKey));
  if (!key) return;  // never saved: keep what the record holds
  for (const DwordOption& opt : kLoadOrder) {
    quint32 value = 0;
    this->*opt.field = key->QueryDword(QString::fromUtf16(opt.name), value) == StoreStatus::Ok
                           ? qint32(value)
                           : opt.defaultWhenValueMissing;
  }
  if (key->QueryString(QStringLiteral("SkinName"), kMaxSettingUnits, SkinName) != StoreStatus::Ok) {
    SkinName.clear();
  }
  if (key->QueryString(QStringLiteral("BubbleSkinName"), kMaxSettingUnits, BubbleSkinName) !=
      StoreStatus::Ok) {
    BubbleSkinName.clear();
  }
  if (key->QueryString(QStringLiteral("Database"), kMaxSettingUnits, Database) != StoreStatus::Ok) {
    SetDefaultDatabase();
  }
}

bool Settings::Save() const {
  // One write for the whole record: an interrupted save leaves the old one.
  platform::SettingsBatch batch(store_);
  // The old bindings go first so that removed ones do not linger.
  store_.DeleteKey(QString::fromUtf16(kHotkeysKey));
  bool written = true;
  if (auto key = store_.CreateKey(QString::fromUtf16(kHotkeysKey))) {
    for (int i = 0; i < int(Hotkeys.size()); ++i) {
      key->SetDword(KeyCodeName(i), Hotkeys[i].keyCode);
      key->SetDword(KeyCmdName(i), Hotkeys[i].command);
    }
  } else {
    written = false;
  }

  auto key = store_.CreateKey(QString::fromUtf16(kSettingsKey));
  if (key) {
    for (const auto& [name, field] : kSaveOrder) {
      written = key->SetDword(QString::fromUtf16(name), quint32(this->*field)) ==
                    platform::StoreStatus::Ok &&
                written;
    }
    for (const auto& [name, text] :
         {std::pair{u"SkinName", &SkinName}, std::pair{u"BubbleSkinName", &BubbleSkinName},
          std::pair{u"Database", &Database}}) {
      written =
          key->SetString(QString::fromUtf16(name), *text) == platform::StoreStatus::Ok && written;
    }
    key.reset();  // a key written to hands its changes over when closed
  } else {
    written = false;
  }
  const bool kept = batch.End() && written;
  if (kept) {
    qCInfo(lcSettings) << "settings saved to" << store_.Location();
  } else {
    qCWarning(lcSettings) << "settings could not be saved to" << store_.Location();
  }
  return kept;
}

QString Settings::SaveFailedMessage() const {
  const QString where = store_.Location();
  return where.isEmpty() ? QStringLiteral("无法保存设置!")
                         : QStringLiteral("无法保存设置到 %1!").arg(where);
}

bool FileExists(const QString& path) {
  return !path.isEmpty() && zelkova::FileExists(QFile::encodeName(path).toStdString());
}

}  // namespace zelkova
