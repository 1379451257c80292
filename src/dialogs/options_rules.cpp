/*
 * Finds the databases of a folder by reading the start of each file, and turns the dialog's raw
 * choices into settings. ListDatabases uses ReadDatabaseTitle both for the text to show and to
 * drop files without the right mark. ApplyOptionsChoice checks the seconds through ParseSeconds
 * before it writes anything, so a refusal leaves the settings as they were.
 */
#include "dialogs/options_rules.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <limits>

#include "locdb/app_directory.h"
#include "locdb/fields.h"
#include "shell/settings.h"
#include "skin/strip_dir_and_extension.h"
#include "skin/text_units.h"

namespace zelkova {

namespace {

constexpr char16_t kByteOrderMark = 0xFEFF;

QString DatabasePattern() { return QStringLiteral("*.dat"); }

}  // namespace

std::optional<QString> ReadDatabaseTitle(const QString& path, int capacity) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray mark = file.read(2);
  // UTF-16LE stores the low byte first, so the file must begin with FF FE. The size test comes
  // first, so a shorter file is never indexed past its end.
  if (mark.size() != 2 || quint8(mark[0]) != (kByteOrderMark & 0xFF) ||
      quint8(mark[1]) != (kByteOrderMark >> 8)) {
    return std::nullopt;
  }
  file.read(2);  // the ';' that makes the title line a comment, whatever it is

  // A capacity of 1024 allows 1023 units, or 2046 bytes. A capacity of 1 or less gives an empty
  // title, not a missing one.
  const qint64 maxUnits = std::max(capacity - 1, 0);
  const QByteArray bytes = file.read(maxUnits * 2);
  QString title;
  // Needs both bytes of a unit, so an odd last byte is dropped.
  for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
    const char16_t unit = char16_t(quint8(bytes[i]) | (quint8(bytes[i + 1]) << 8));
    title.append(QChar(unit));
    if (unit == u'\n') break;
  }
  while (title.endsWith(u'\r') || title.endsWith(u'\n')) title.chop(1);
  return title;
}

DatabaseList ListDatabases(const QString& appDirectory, const QString& currentDatabase) {
  DatabaseList list;
  const QDir dir(appDirectory);
  const QStringList names =
      dir.entryList({DatabasePattern()}, QDir::Files | QDir::CaseSensitive, QDir::Unsorted);
  if (names.isEmpty()) return list;

  const QString current = StripDirAndExtension(currentDatabase);
  std::optional<int> remembered;
  for (const QString& name : names) {
    if (name == QLatin1String(UserFileName)) continue;  // the user's own entries, not a database
    std::optional<QString> title = ReadDatabaseTitle(appDirectory + name);
    if (!title) continue;
    // Taken before push_back, the size is the index this entry is about to get; skipped files do
    // not count.
    if (!remembered && StripDirAndExtension(name) == current) remembered = int(list.files.size());
    list.files.push_back({std::move(*title), name});
  }
  list.selected = remembered.value_or(0);
  return list;
}

qint32 ParseSeconds(const QString& text) {
  const std::int64_t value = locdb::ParseDecimal(Units(text));
  // Clamping before narrowing keeps 4294967297 from wrapping round to 1; it becomes 2147483647,
  // which ApplyOptionsChoice refuses.
  return qint32(std::clamp<std::int64_t>(value, std::numeric_limits<qint32>::min(),
                                         std::numeric_limits<qint32>::max()));
}

OptionsOk ApplyOptionsChoice(const OptionsChoice& choice, Settings& settings) {
  const qint32 seconds = ParseSeconds(choice.secondsText);
  // A second of a minute: the call alerts take nothing else.
  if (seconds < 1 || seconds > 59) return OptionsOk::Refused;

  settings.SecondPerMin = seconds;
  settings.StartHide = choice.startHide;
  settings.CallShow = choice.callShow;
  settings.AutoRun = choice.autoRun;
  settings.PhoneAlert = choice.phoneAlert;
  settings.ConnectAlert = choice.connectAlert;

  // Reports Reload even if the default database was already the one in use.
  if (!choice.databaseFile) {
    settings.SetDefaultDatabase();
    return OptionsOk::Reload;
  }
  const QString path = settings.AppDirectory() + *choice.databaseFile;
  if (path == settings.Database) return OptionsOk::Unchanged;
  settings.Database = path;
  return OptionsOk::Reload;
}

}  // namespace zelkova
