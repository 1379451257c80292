// The settings store of the current user on Linux: one text file (see
// settings_file.h) under $XDG_CONFIG_HOME/zelkova/, read once when the store
// is made and replaced atomically whenever a change is kept.
#pragma once

#include <QString>

#include "platform/settings_store.h"

namespace zelkova::platform {

class FileSettingsStore : public TreeSettingsStore {
 public:
  // Reads `filePath` at once. A missing file is an empty store. A file that
  // cannot be read or parsed is renamed aside (".broken-<time>"), one line on
  // stderr says so, and the store starts empty: the defaults of a first run.
  explicit FileSettingsStore(QString filePath = DefaultPath());

  // $XDG_CONFIG_HOME/zelkova/settings.reg, with ~/.config when the variable
  // is unset or not absolute.
  static QString DefaultPath();

  const QString& path() const { return path_; }
  QString Location() const override { return path_; }

 protected:
  // Writes a temporary file beside the old one, flushes it to disk and
  // renames it over the old one, so a failure at any point leaves the old
  // file whole.
  bool Persist(const RegistryTree& tree) override;

 private:
  const QString path_;
};

}  // namespace zelkova::platform
