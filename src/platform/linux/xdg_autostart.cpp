/*
 * Keeps the desktop entry that starts the program with the session; an entry file that can be
 * opened is what counts as enabled. Creating it turns the program path into an Exec argument,
 * wraps that in the entry's text and writes the result as UTF-8. Checking and removing never parse
 * the contents. With an empty entry path all three operations return false.
 */
#include "platform/linux/xdg_autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

#include "platform/user_dirs.h"

namespace zelkova::platform {

namespace {

// Characters that make the desktop split or interpret an unquoted argument.
bool IsReserved(QChar c) {
  static const QString kReserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
  return kReserved.contains(c);
}

}  // namespace

XdgAutostart::XdgAutostart(QString entryPath)
    : entryPath_(entryPath.isEmpty() ? AutostartEntryPath() : std::move(entryPath)) {}

bool XdgAutostart::Exists() const {
  // A folder of that name is no entry; an unreadable file starts nothing.
  if (entryPath_.isEmpty() || !QFileInfo(entryPath_).isFile()) return false;
  QFile file(entryPath_);
  return file.open(QIODevice::ReadOnly);
}

bool XdgAutostart::Create(const QString& programPath) {
  if (entryPath_.isEmpty() || programPath.isEmpty()) return false;
  if (!QDir().mkpath(QFileInfo(entryPath_).absolutePath())) return false;
  QSaveFile file(entryPath_);
  if (!file.open(QIODevice::WriteOnly)) return false;
  const QByteArray text = AutostartEntryText(programPath).toUtf8();
  // QSaveFile replaces the target only on commit, so a short write, which skips the commit, leaves
  // an earlier entry as it was.
  return file.write(text) == text.size() && file.commit();
}

bool XdgAutostart::Remove() {
  if (entryPath_.isEmpty()) return false;
  const QFileInfo entry(entryPath_);
  // exists() follows links, so isSymLink() is what catches a link whose target is gone. An entry
  // already absent counts as removed.
  if (!entry.exists() && !entry.isSymLink()) return true;
  return QFile::remove(entryPath_);
}

// Quoting runs first and string escaping second, as the reader undoes them in reverse: /a b$c
// becomes "/a b\$c", then "/a b\\$c".
QString DesktopExecArgument(const QString& argument) {
  QString quoted;
  if (argument.isEmpty() || std::any_of(argument.begin(), argument.end(), IsReserved)) {
    quoted += u'"';
    for (QChar c : argument) {
      if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
      quoted += c;
    }
    quoted += u'"';
  } else {
    quoted = argument;
  }

  // The key's value is a string: its own escapes apply on top of the quoting.
  QString value;
  for (QChar c : quoted) {
    switch (c.unicode()) {
      case u'\\':
        value += QStringLiteral("\\\\");
        break;
      case u'\n':
        value += QStringLiteral("\\n");
        break;
      case u'\t':
        value += QStringLiteral("\\t");
        break;
      case u'\r':
        value += QStringLiteral("\\r");
        break;
      // A single percent sign would begin a field code such as %f.
      case u'%':
        value += QStringLiteral("%%");
        break;
      default:
        value += c;
        break;
    }
  }
  return value;
}

QString AutostartEntryText(const QString& programPath) {
  return QStringLiteral(
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Name=Zelkova\n"
             "Exec=%1\n")
      .arg(DesktopExecArgument(programPath));
}

}  // namespace zelkova::platform
