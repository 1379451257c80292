// The per-user store of the program's options: named keys holding named
// 32-bit values and strings, opened, read, written and deleted the way the
// options are laid out ("Software\Zelkova" and its subkey "Key").
#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

#include "platform/registry_tree.h"

namespace zelkova::platform {

enum class StoreStatus {
  Ok,
  NoKey,        // the key does not exist (or was deleted while open)
  NoValue,      // the key has no value of that name
  WrongType,    // the value exists with the other type
  TooLong,      // a string longer than the caller accepts
  ReadOnly,     // the key was opened for reading only
  WriteFailed,  // the change could not be kept
};

// An open key. Destroying it closes it; a key opened for writing hands its
// changes to the store's lasting copy at that moment.
class SettingsKey {
 public:
  virtual ~SettingsKey() = default;
  virtual StoreStatus QueryDword(const QString& name, quint32& value) const = 0;
  // Fails with TooLong when the text has more than `maxUnits` UTF-16 units.
  virtual StoreStatus QueryString(const QString& name, int maxUnits, QString& value) const = 0;
  virtual StoreStatus SetDword(const QString& name, quint32 value) = 0;
  // The text is stored up to its first NUL, as a C string would be.
  virtual StoreStatus SetString(const QString& name, const QString& value) = 0;
};

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  // Null when the key does not exist.
  virtual std::unique_ptr<SettingsKey> OpenKey(const QString& path) = 0;
  // Opens the key for writing, creating it (and its parents) when missing;
  // null when it cannot be created or kept.
  virtual std::unique_ptr<SettingsKey> CreateKey(const QString& path) = 0;
  // Removes the key with all its values and subkeys; false when it did not
  // exist or the removal could not be kept.
  virtual bool DeleteKey(const QString& path) = 0;

  // Changes made between these two are kept together, all or none, when the
  // outermost batch ends; inside, a change that will fail to be kept still
  // looks successful. EndBatch returns false when the changes were lost.
  virtual void BeginBatch() = 0;
  virtual bool EndBatch() = 0;

  // Where the options are kept, as a user would look for it (a file's path);
  // empty for a store that lives nowhere a user could look.
  virtual QString Location() const { return {}; }
};

// Keeps the changes of its lifetime together (see BeginBatch).
class SettingsBatch {
 public:
  explicit SettingsBatch(SettingsStore& store) : store_(store) { store_.BeginBatch(); }
  ~SettingsBatch() { End(); }
  SettingsBatch(const SettingsBatch&) = delete;
  SettingsBatch& operator=(const SettingsBatch&) = delete;

  // Ends the batch now; false when its changes were lost.
  bool End() {
    if (ended_) return true;
    ended_ = true;
    return store_.EndBatch();
  }

 private:
  SettingsStore& store_;
  bool ended_ = false;
};

// A store whose keys live in a RegistryTree in memory and are kept by
// Persist: after each deletion and whenever a key written to is closed, or
// once at the end of a batch. When
// Persist fails the tree goes back to what was last kept, so memory never
// claims more than the lasting copy holds.
class TreeSettingsStore : public SettingsStore {
 public:
  std::unique_ptr<SettingsKey> OpenKey(const QString& path) override;
  std::unique_ptr<SettingsKey> CreateKey(const QString& path) override;
  bool DeleteKey(const QString& path) override;
  void BeginBatch() override { ++batchDepth_; }
  bool EndBatch() override;

  const RegistryTree& tree() const { return tree_; }

 protected:
  explicit TreeSettingsStore(RegistryTree initial = {});
  // Makes `tree` the lasting copy; false when it could not.
  virtual bool Persist(const RegistryTree& tree) = 0;

 private:
  class Key;
  bool Commit();

  RegistryTree tree_;
  RegistryTree kept_;
  bool dirty_ = false;
  int batchDepth_ = 0;
};

}  // namespace zelkova::platform
