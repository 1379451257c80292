/*
 * Keeps the settings tree in a file and swaps in a complete new file on each save. The constructor
 * loads the tree through LoadOrSetAside, which gives an empty tree when the file is missing or
 * unusable. Persist writes a temporary file, syncs it, renames it over the old one and then syncs
 * the directory.
 */
#include "platform/linux/file_settings_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdio>

#include "platform/linux/settings_file.h"
#include "platform/user_dirs.h"

namespace zelkova::platform {

namespace {

// Far more than any real settings file; anything bigger is not ours.
constexpr qint64 kMaxFileBytes = 1 << 20;

void Warn(const QString& message) {
  std::fprintf(stderr, "zelkova: %s\n", qUtf8Printable(message));
}

// Renames a file that cannot be used so that the next save does not
// overwrite it; returns the new name, or empty when it could not be moved.
QString SetAside(const QString& path) {
  const QString base = path + QStringLiteral(".broken-") +
                       QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString target = base;
  // A second failure within the same second gets "-2", then "-3", up to "-99". If even that name
  // is taken, the rename fails, since QFile::rename does not overwrite, and the result is empty.
  for (int n = 2; QFileInfo::exists(target) && n < 100; ++n) {
    target = base + QStringLiteral("-%1").arg(n);
  }
  return QFile::rename(path, target) ? target : QString();
}

// A missing file silently gives an empty tree, and a directory is left where it is. Failing to
// open, being too large, a read error and a parse error all end in the shared path at the bottom,
// which moves the file away and warns.
RegistryTree LoadOrSetAside(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) return {};
  if (info.isDir()) {
    Warn(
        QStringLiteral("%1 is a directory, not a settings file; using default settings").arg(path));
    return {};
  }

  QString where = path;
  QString reason;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    reason = file.errorString();
  } else if (file.size() > kMaxFileBytes) {
    reason = QStringLiteral("larger than %1 bytes").arg(kMaxFileBytes);
  } else {
    const QByteArray bytes = file.readAll();
    // readAll returns what it got even after a failure, so only the error state tells a cut-off
    // read from a short file.
    if (file.error() != QFileDevice::NoError) {
      reason = file.errorString();
    } else {
      SettingsFileError error;
      if (std::optional<RegistryTree> tree = ParseSettingsFile(bytes, &error)) return *tree;
      where += QStringLiteral(":%1").arg(error.line);
      reason = error.reason;
    }
  }
  file.close();

  const QString aside = SetAside(path);
  Warn(aside.isEmpty() ? QStringLiteral("%1: %2; could not move it aside; using default settings")
                             .arg(where, reason)
                       : QStringLiteral("%1: %2; kept as %3; using default settings")
                             .arg(where, reason, QFileInfo(aside).fileName()));
  return {};
}

// Makes the rename itself survive a power cut.
void SyncDirectory(const QString& dir) {
  const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

QString FileSettingsStore::DefaultPath() {
  return UserConfigDirectory() + QStringLiteral("/zelkova/settings.reg");
}

// The base class is initialised before path_, so filePath is still intact when it is loaded and is
// moved from only afterwards.
FileSettingsStore::FileSettingsStore(QString filePath)
    : TreeSettingsStore(LoadOrSetAside(filePath)), path_(std::move(filePath)) {}

bool FileSettingsStore::Persist(const RegistryTree& tree) {
  const QString dir = QFileInfo(path_).absolutePath();
  if (!QDir().mkpath(dir)) return false;
  QSaveFile file(path_);
  if (!file.open(QIODevice::WriteOnly)) return false;
  const QByteArray data = FormatSettingsFile(tree);
  // The flush hands Qt's buffer to the kernel and fsync brings it to the disk. Both come before
  // the rename in commit, or a power cut could leave the new name on incomplete data.
  if (file.write(data) != data.size() || !file.flush() || ::fsync(file.handle()) != 0) {
    // Drops the temporary file, so the previous settings stay as they were.
    file.cancelWriting();
    return false;
  }
  if (!file.commit()) return false;
  SyncDirectory(dir);
  return true;
}

}  // namespace zelkova::platform
