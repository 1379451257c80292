// The XDG autostart entry: $XDG_CONFIG_HOME/autostart/zelkova.desktop.
#pragma once

#include "platform/autostart.h"

namespace zelkova::platform {

class XdgAutostart : public Autostart {
 public:
  // `entryPath` empty: the entry of the current user's configuration folder.
  explicit XdgAutostart(QString entryPath = {});

  QString EntryPath() const override { return entryPath_; }
  bool Exists() const override;
  // Writes the entry in one step (a torn entry never starts anything),
  // making its folder when needed.
  bool Create(const QString& programPath) override;
  bool Remove() override;

 private:
  QString entryPath_;
};

// One argument of a Desktop Entry's Exec key, written so that the desktop
// hands it to the program unchanged: double quotes around it when it holds a
// reserved character, with `"` `` ` `` `$` `\` escaped inside them; then every
// backslash doubled (the key's string escapes, with \n \t \r for those
// characters) and every '%' written as "%%".
QString DesktopExecArgument(const QString& argument);

// The whole entry that starts `programPath` with the session.
QString AutostartEntryText(const QString& programPath);

}  // namespace zelkova::platform
