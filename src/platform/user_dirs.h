// Per-user places the desktop defines: the configuration folder and the
// folder of programs started with the session.
#pragma once

#include <QString>

namespace zelkova::platform {

// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config; without
// a trailing '/'.
QString UserConfigDirectory();

// The program's entry among the session's start-up programs:
// <config>/autostart/zelkova.desktop.
QString AutostartEntryPath();

}  // namespace zelkova::platform
