#include "platform/call_history_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zelkova::platform {

QString CallHistoryPath() {
  QString data = qEnvironmentVariable("XDG_DATA_HOME");
  if (!QDir::isAbsolutePath(data)) data = QDir::homePath() + QStringLiteral("/.local/share");
  return data + QStringLiteral("/calls/records.db");
}

bool CallHistoryExists() {
  const QString path = CallHistoryPath();
  if (!QFileInfo(path).isFile()) return false;
  QFile file(path);
  return file.open(QIODevice::ReadOnly);
}

}  // namespace zelkova::platform
