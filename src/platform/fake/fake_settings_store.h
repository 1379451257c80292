// An in-memory settings store for tests: starts from a given tree, can be
// told to fail, and counts how often it kept its tree.
#pragma once

#include <QSet>
#include <QString>

#include "platform/settings_store.h"

namespace zelkova::platform {

class FakeSettingsStore : public TreeSettingsStore {
 public:
  explicit FakeSettingsStore(RegistryTree initial = {}) : TreeSettingsStore(std::move(initial)) {}

  // Every change fails to be kept from now on (a full disk, a read-only
  // folder): the tree stays as it last was.
  bool failWrites = false;
  // CreateKey of these paths (as written by the caller) returns null.
  QSet<QString> failCreate;

  // What Location() names.
  QString location = QStringLiteral("/home/user/.config/zelkova/settings.reg");

  int persistCount() const { return persistCount_; }
  QString Location() const override { return location; }

  std::unique_ptr<SettingsKey> CreateKey(const QString& path) override {
    if (failCreate.contains(path)) return nullptr;
    return TreeSettingsStore::CreateKey(path);
  }

 protected:
  bool Persist(const RegistryTree&) override {
    if (failWrites) return false;
    ++persistCount_;
    return true;
  }

 private:
  int persistCount_ = 0;
};

}  // namespace zelkova::platform
