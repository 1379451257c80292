/*
 * Builds the paths of the phone apps' histories below the data folder and tries whether one opens
 * for reading.
 */
#include "platform/call_history_file.h"

#include <QFile>
#include <QFileInfo>

#include "locdb/xdg_dirs.h"
#include "platform/call_history.h"

namespace zelkova::platform {

QString CallHistoryPath() {
  return QFile::decodeName((XdgDataHome() + kCallHistoryInDataHome).c_str());
}

QStringList CallHistoryPaths() {
  QStringList paths{CallHistoryPath()};
  for (const char* inDataHome : kDialerHistoriesInDataHome) {
    paths << QFile::decodeName((XdgDataHome() + inDataHome).c_str());
  }
  return paths;
}

bool CallHistoryExists() {
  for (const QString& path : CallHistoryPaths()) {
    // Checked before opening, since opening a pipe for reading can block until something writes to
    // it.
    if (!QFileInfo(path).isFile()) continue;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) return true;
  }
  return false;
}

}  // namespace zelkova::platform
