/*
 * Holds a registry-like tree as a flat collection of keys, each under its full backslash-separated
 * path. Lookups first normalize the path and then scan, ignoring case. A parent need not be
 * stored: with only A\B present, KeyExists finds A, while FindKey returns null for it.
 */
#include "platform/registry_tree.h"

#include <QList>
#include <algorithm>

namespace zelkova::platform {

namespace {

bool SameName(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// True when `path` is `parent` itself or lies below it.
bool IsWithin(QStringView path, QStringView parent) {
  if (path.size() < parent.size() || !SameName(path.left(parent.size()), parent)) return false;
  // The character after the prefix must be a separator, so Software does not lie within Soft.
  return path.size() == parent.size() || path[parent.size()] == u'\\';
}

}  // namespace

const RegistryValue* RegistryKey::FindValue(QStringView name) const {
  for (const RegistryValue& v : values) {
    if (SameName(v.name, name)) return &v;
  }
  return nullptr;
}

void RegistryKey::SetValue(RegistryValue value) {
  for (RegistryValue& v : values) {
    if (SameName(v.name, value.name)) {
      // The whole value is replaced, so the name takes the new spelling too.
      v = std::move(value);
      return;
    }
  }
  values.push_back(std::move(value));
}

QString RegistryTree::NormalizePath(QStringView path) {
  QString out;
  for (QStringView part : path.split(u'\\', Qt::SkipEmptyParts)) {
    if (!out.isEmpty()) out += u'\\';
    out += part;
  }
  return out;
}

const RegistryKey* RegistryTree::FindKey(QStringView path) const {
  const QString norm = NormalizePath(path);
  for (const RegistryKey& k : keys_) {
    if (SameName(k.path, norm)) return &k;
  }
  return nullptr;
}

RegistryKey* RegistryTree::FindKey(QStringView path) {
  return const_cast<RegistryKey*>(std::as_const(*this).FindKey(path));
}

bool RegistryTree::KeyExists(QStringView path) const {
  const QString norm = NormalizePath(path);
  if (norm.isEmpty()) return false;
  return std::any_of(keys_.begin(), keys_.end(),
                     [&](const RegistryKey& k) { return IsWithin(k.path, norm); });
}

RegistryKey* RegistryTree::CreateKey(QStringView path) {
  const QString norm = NormalizePath(path);
  if (norm.isEmpty()) return nullptr;
  if (RegistryKey* k = FindKey(norm)) return k;
  // Missing parents are not added. The returned pointer refers to the stored key, so deleting that
  // key leaves it dangling.
  keys_.push_back(RegistryKey{norm, {}});
  return &keys_.back();
}

bool RegistryTree::DeleteKey(QStringView path) {
  const QString norm = NormalizePath(path);
  if (norm.isEmpty()) return false;
  // Takes the key and everything below it, and succeeds even if only descendants were stored.
  const auto removed =
      std::erase_if(keys_, [&](const RegistryKey& k) { return IsWithin(k.path, norm); });
  return removed > 0;
}

}  // namespace zelkova::platform
