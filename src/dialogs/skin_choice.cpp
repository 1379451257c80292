/*
 * Turns the skin files of a folder into a list of names, finds the configured one in it and maps a
 * chosen index back to a path. Entry 0 stands for the built-in skin in all three functions, so it
 * must stay first.
 */
#include "dialogs/skin_choice.h"

#include <QDir>

#include "resources/string_table.h"
#include "skin/skin.h"
#include "skin/strip_dir_and_extension.h"

namespace zelkova {

QStringList SkinListEntries(const QString& appDirectory) {
  QStringList entries{LoadResString(kStrDefaultSkin)};
  const QDir skins(appDirectory + QStringLiteral("skins"));
  const QStringList files =
      skins.entryList({QStringLiteral("*.cfg")}, QDir::Files | QDir::CaseSensitive, QDir::Unsorted);
  for (const QString& file : files) entries.append(StripDirAndExtension(file));
  return entries;
}

int SelectSkinEntry(const QStringList& entries, const QString& configuredPath) {
  const QString name = StripDirAndExtension(configuredPath);
  // No skin configured means the built-in one, which only "默认" stands for.
  if (name.isEmpty()) return 0;
  const qsizetype n = entries.size();
  // Counting from 1 to n tries index 0 last: three entries are tried as 1, 2, 0. An empty list
  // skips the loop, so there is no modulo by zero.
  for (qsizetype step = 1; step <= n; ++step) {
    const qsizetype i = step % n;
    if (entries[i].startsWith(name, Qt::CaseInsensitive)) return int(i);
  }
  return 0;
}

QString SkinChoicePath(const QString& appDirectory, const QStringList& entries, int index) {
  if (index <= 0 || index >= entries.size()) return {};
  return SkinCfgPath(appDirectory, entries[index]);
}

}  // namespace zelkova
