// The program's log categories, one per subsystem. All are quiet below
// warnings; QT_LOGGING_RULES="zelkova.*=true" (or one category) turns the
// rest on, e.g. to find out why a call showed no popup.
#pragma once

#include <QLoggingCategory>

namespace zelkova {

Q_DECLARE_LOGGING_CATEGORY(lcTelephony)      // zelkova.telephony: modems and calls seen
Q_DECLARE_LOGGING_CATEGORY(lcCallMonitor)    // zelkova.callmonitor: popup shown/hidden, why
Q_DECLARE_LOGGING_CATEGORY(lcNotifications)  // zelkova.notifications: ids sent and closed
Q_DECLARE_LOGGING_CATEGORY(lcOverlay)        // zelkova.overlay: how the popup is put on screen
Q_DECLARE_LOGGING_CATEGORY(lcVibration)      // zelkova.vibration: backend chosen, buzzes
Q_DECLARE_LOGGING_CATEGORY(lcCallHistory)    // zelkova.callhistory: history reads
Q_DECLARE_LOGGING_CATEGORY(lcHotkeys)        // zelkova.hotkeys: grabs and keymap reads
Q_DECLARE_LOGGING_CATEGORY(lcSettings)       // zelkova.settings: loads and saves
Q_DECLARE_LOGGING_CATEGORY(lcDatabase)       // zelkova.database: location database loads

}  // namespace zelkova
