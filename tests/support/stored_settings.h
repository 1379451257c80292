// What a settings store holds, read back the way a test checks it.
#pragma once

#include <QString>

#include "platform/settings_store.h"
#include "shell/settings.h"

namespace zelkova::testing {

// The value `name` under `keyPath`; all ones when it is missing.
inline quint32 StoredDword(platform::SettingsStore& store, const char* name,
                           const char16_t* keyPath = kSettingsKey) {
  auto key = store.OpenKey(QString::fromUtf16(keyPath));
  quint32 value = 0xFFFFFFFFu;
  if (key) key->QueryDword(QString::fromLatin1(name), value);
  return value;
}

// The text `name` under the program's key; empty when it is missing.
inline QString StoredString(platform::SettingsStore& store, const char* name) {
  auto key = store.OpenKey(QString::fromUtf16(kSettingsKey));
  QString value;
  if (key) key->QueryString(QString::fromLatin1(name), kMaxSettingUnits, value);
  return value;
}

}  // namespace zelkova::testing
