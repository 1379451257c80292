// Starting the program with the user's session: an entry among the
// session's start-up programs, whose presence is the "start at power-on"
// option.
#pragma once

#include <QString>

namespace zelkova::platform {

class Autostart {
 public:
  virtual ~Autostart() = default;

  // Where the entry lives (shown to the user, never executed).
  virtual QString EntryPath() const = 0;
  // True when the entry exists and can be read.
  virtual bool Exists() const = 0;
  // Writes the entry so the session starts `programPath` (a full path);
  // false when it could not be written.
  virtual bool Create(const QString& programPath) = 0;
  // Removes the entry; true also when there was none.
  virtual bool Remove() = 0;
};

}  // namespace zelkova::platform
