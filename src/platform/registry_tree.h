// The keys and values of the current user's settings, held in memory: what
// the per-user settings file contains and what the test store works on.
#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <vector>

namespace zelkova::platform {

enum class ValueType { Dword, String };

struct RegistryValue {
  QString name;
  ValueType type = ValueType::Dword;
  quint32 dword = 0;
  QString text;

  bool operator==(const RegistryValue&) const = default;
};

struct RegistryKey {
  QString path;                       // components joined by '\'
  std::vector<RegistryValue> values;  // in the order they were first set

  const RegistryValue* FindValue(QStringView name) const;
  // Replaces the value of that name where it stands, or appends it.
  void SetValue(RegistryValue value);

  bool operator==(const RegistryKey&) const = default;
};

// Key paths and value names match without regard to case, as in the
// registry whose layout the settings keep; they are stored as first written.
class RegistryTree {
 public:
  // "\a\\b\" and "a\b" name the same key; an empty result is no key at all.
  static QString NormalizePath(QStringView path);

  const RegistryKey* FindKey(QStringView path) const;
  RegistryKey* FindKey(QStringView path);
  // A key exists when it was created or when one of its subkeys was.
  bool KeyExists(QStringView path) const;
  // Returns the existing key or appends an empty one; null for an empty path.
  RegistryKey* CreateKey(QStringView path);
  // Removes the key with its values and subkeys; false when nothing existed.
  bool DeleteKey(QStringView path);

  const std::vector<RegistryKey>& keys() const { return keys_; }
  bool operator==(const RegistryTree&) const = default;

 private:
  std::vector<RegistryKey> keys_;  // in the order they were created
};

}  // namespace zelkova::platform
