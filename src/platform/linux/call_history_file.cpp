#include "platform/call_history_file.h"

#include <QFile>
#include <QFileInfo>

#include "locdb/xdg_dirs.h"
#include "platform/call_history.h"

namespace zelkova::platform {

QString CallHistoryPath() {
  return QFile::decodeName((XdgDataHome() + kCallHistoryInDataHome).c_str());
}

bool CallHistoryExists() {
  const QString path = CallHistoryPath();
  if (!QFileInfo(path).isFile()) return false;
  QFile file(path);
  return file.open(QIODevice::ReadOnly);
}

}  // namespace zelkova::platform
