// The main window's dialog commands: "首选项", "皮肤" and "增加数据", each
// running its dialog and acting on its result.
#pragma once

#include <QString>

namespace zelkova {

namespace locdb {
class LocationDatabase;
}
namespace platform {
class Autostart;
}

class CommandRegistry;
class MainWindow;
class Settings;

// What the dialogs work on; everything must outlive the window's handlers.
struct DialogCommandParts {
  // Where the handlers go.
  CommandRegistry& commands;
  MainWindow& window;
  Settings& settings;
  locdb::LocationDatabase& database;
  platform::Autostart& autostart;
  // Where the databases, "user.dat" and skins/ are; ends with '/'.
  QString appDirectory;
  // Places the built-in popup skin of the skin previews.
  int osMajorVersion = 0;
  // What the start-up entry starts: the running program's full path.
  QString programPath;
};

// Adds the three handlers to `parts.commands`.
void AddDialogCommands(const DialogCommandParts& parts);

}  // namespace zelkova
