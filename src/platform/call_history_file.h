// Whether the desktop keeps a call history this program can read (GNOME
// Calls' database); it decides whether the call-log command is offered.
#pragma once

#include <QString>

namespace zelkova::platform {

// $XDG_DATA_HOME/calls/records.db, with ~/.local/share when the variable is
// unset or not absolute.
QString CallHistoryPath();

// True when the history file exists and opens for reading.
bool CallHistoryExists();

}  // namespace zelkova::platform
