/*
 * Builds the cleaned path of the user's configuration directory and, below it, that of the
 * autostart entry.
 */
#include "platform/user_dirs.h"

#include <QDir>
#include <QFile>

#include "locdb/xdg_dirs.h"

namespace zelkova::platform {

QString UserConfigDirectory() {
  return QDir::cleanPath(QFile::decodeName(XdgConfigHome().c_str()));
}

QString AutostartEntryPath() {
  return UserConfigDirectory() + QStringLiteral("/autostart/zelkova.desktop");
}

}  // namespace zelkova::platform
