/*
 * Serves keys from a tree in memory and hands the whole tree to Persist when changes must last. A
 * write through an open key only marks the store dirty; closing a writable key, creating or
 * deleting one, or ending the outermost batch leads to Commit. That makes the tree the new kept
 * copy or restores the previous one. Open keys refer back to the store, so it must outlive them.
 */
#include "platform/settings_store.h"

namespace zelkova::platform {

class TreeSettingsStore::Key : public SettingsKey {
 public:
  Key(TreeSettingsStore& store, QString path, bool writable)
      : store_(store), path_(std::move(path)), writable_(writable) {}

  ~Key() override {
    // The dirty flag belongs to the store, so closing one writable key also commits what another
    // open one has written.
    if (writable_ && store_.dirty_) store_.Commit();
  }

  StoreStatus QueryDword(const QString& name, quint32& value) const override {
    const RegistryValue* v = nullptr;
    if (StoreStatus s = Find(name, ValueType::Dword, v); s != StoreStatus::Ok) return s;
    value = v->dword;
    return StoreStatus::Ok;
  }

  StoreStatus QueryString(const QString& name, int maxUnits, QString& value) const override {
    const RegistryValue* v = nullptr;
    if (StoreStatus s = Find(name, ValueType::String, v); s != StoreStatus::Ok) return s;
    if (v->text.size() > maxUnits) return StoreStatus::TooLong;
    value = v->text;
    return StoreStatus::Ok;
  }

  StoreStatus SetDword(const QString& name, quint32 value) override {
    return Set(RegistryValue{name, ValueType::Dword, value, {}});
  }

  StoreStatus SetString(const QString& name, const QString& value) override {
    const qsizetype nul = value.indexOf(QChar(u'\0'));
    return Set(RegistryValue{name, ValueType::String, 0, nul < 0 ? value : value.left(nul)});
  }

 private:
  StoreStatus Find(const QString& name, ValueType type, const RegistryValue*& out) const {
    // Looked up on each call, since creating, deleting or rolling back can move or remove keys and
    // leave a stored pointer dangling.
    const RegistryKey* key = store_.tree_.FindKey(path_);
    if (!key) {
      // A key known only through its subkeys exists but holds no values.
      return store_.tree_.KeyExists(path_) ? StoreStatus::NoValue : StoreStatus::NoKey;
    }
    out = key->FindValue(name);
    if (!out) return StoreStatus::NoValue;
    return out->type == type ? StoreStatus::Ok : StoreStatus::WrongType;
  }

  StoreStatus Set(RegistryValue value) {
    if (!writable_) return StoreStatus::ReadOnly;
    RegistryKey* key = store_.tree_.FindKey(path_);
    if (!key) return StoreStatus::NoKey;
    key->SetValue(std::move(value));
    store_.dirty_ = true;
    return StoreStatus::Ok;
  }

  TreeSettingsStore& store_;
  const QString path_;
  const bool writable_;
};

// kept_ copies tree_ because initial has already been moved from; this relies on tree_ being
// declared first.
TreeSettingsStore::TreeSettingsStore(RegistryTree initial)
    : tree_(std::move(initial)), kept_(tree_) {}

std::unique_ptr<SettingsKey> TreeSettingsStore::OpenKey(const QString& path) {
  if (!tree_.KeyExists(path)) return nullptr;
  return std::make_unique<Key>(*this, RegistryTree::NormalizePath(path), false);
}

std::unique_ptr<SettingsKey> TreeSettingsStore::CreateKey(const QString& path) {
  const QString norm = RegistryTree::NormalizePath(path);
  if (norm.isEmpty()) return nullptr;
  // FindKey, not KeyExists: a key known only through subkeys still needs its own entry, or Set
  // would answer NoKey.
  if (!tree_.FindKey(norm)) {
    tree_.CreateKey(norm);
    dirty_ = true;
    // The key must exist lastingly before anything is written into it.
    if (!Commit()) return nullptr;
  }
  return std::make_unique<Key>(*this, norm, true);
}

bool TreeSettingsStore::DeleteKey(const QString& path) {
  if (!tree_.DeleteKey(path)) return false;
  dirty_ = true;
  return Commit();
}

bool TreeSettingsStore::EndBatch() {
  // With two batches open, the first call lowers the depth to 1 and returns; the second reaches 0
  // and commits if dirty.
  if (batchDepth_ == 0 || --batchDepth_ > 0 || !dirty_) return true;
  return Commit();
}

bool TreeSettingsStore::Commit() {
  if (batchDepth_ > 0) return true;  // kept when the batch ends
  // Cleared for both outcomes, since tree_ and kept_ are equal afterwards either way.
  dirty_ = false;
  if (Persist(tree_)) {
    kept_ = tree_;
    return true;
  }
  tree_ = kept_;
  return false;
}

}  // namespace zelkova::platform
