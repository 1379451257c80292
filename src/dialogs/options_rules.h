// What the options dialog decides without a window: the database titles it
// lists and what its OK does to the settings.
#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace zelkova {

class Settings;

// Room the dialog gives a database title, in UTF-16 units (one of them for
// the terminating NUL of old).
inline constexpr int kDatabaseTitleCapacity = 1024;

// The title of a database file: its first line after the byte-order mark and
// one more unit (the ';' that makes the line a comment), as stored, without
// trailing CR/LF, at most `capacity` - 1 units. None when the file cannot be
// read or does not start with the UTF-16LE byte-order mark.
std::optional<QString> ReadDatabaseTitle(const QString& path,
                                         int capacity = kDatabaseTitleCapacity);

struct DatabaseFile {
  QString title;
  QString fileName;  // without folder
};

struct DatabaseList {
  std::vector<DatabaseFile> files;
  // The entry to select: the current database's, else 0; -1 when the folder
  // holds no "*.dat" at all.
  int selected = -1;
};

// Every "*.dat" of `appDirectory` (ending with '/') except "user.dat", in the
// directory's order, by its title; files without a readable title are left
// out. `currentDatabase` is the path the settings hold.
DatabaseList ListDatabases(const QString& appDirectory, const QString& currentDatabase);

// A seconds text as the C library's wcstol reads it (leading blanks, sign,
// digits; 0 when there are none), held to the 32-bit range.
qint32 ParseSeconds(const QString& text);

// What the dialog holds when OK is pressed.
struct OptionsChoice {
  QString secondsText;
  bool autoRun = false;
  bool callShow = false;
  bool startHide = false;
  bool phoneAlert = false;
  bool connectAlert = false;
  // The file name carried by the list's current entry; none when the list
  // has no current entry.
  std::optional<QString> databaseFile;
};

enum class OptionsOk {
  Refused,    // the seconds value is not 1..59: nothing changed, focus to its field
  Unchanged,  // dialog result 2: options stored, the database is the same
  Reload,     // dialog result 1: the database changed or was reset
};

// OK's effect on `settings` (not yet saved); the chosen file is one of the
// settings' application directory.
OptionsOk ApplyOptionsChoice(const OptionsChoice& choice, Settings& settings);

}  // namespace zelkova
