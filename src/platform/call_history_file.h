// Whether the phone apps keep a call history this program can read (GNOME
// Calls' or Plasma Mobile's dialer's); it decides whether the call-log
// command is offered.
#pragma once

#include <QString>
#include <QStringList>

namespace zelkova::platform {

// $XDG_DATA_HOME/calls/records.db, with ~/.local/share when the variable is
// unset or not absolute.
QString CallHistoryPath();

// Every file a phone app may keep its history in: GNOME Calls', then the
// dialer's (newer folder first).
QStringList CallHistoryPaths();

// True when one of those files exists and opens for reading.
bool CallHistoryExists();

}  // namespace zelkova::platform
