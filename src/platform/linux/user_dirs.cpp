#include "platform/user_dirs.h"

#include <QDir>

namespace zelkova::platform {

QString UserConfigDirectory() {
  // The XDG rules ignore relative values.
  const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) return QDir::cleanPath(xdg);
  return QDir::cleanPath(QDir::homePath() + QStringLiteral("/.config"));
}

QString AutostartEntryPath() {
  return UserConfigDirectory() + QStringLiteral("/autostart/zelkova.desktop");
}

}  // namespace zelkova::platform
