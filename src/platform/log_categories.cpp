/*
 * Defines the category objects the header declares; the QtWarningMsg threshold drops info lines,
 * such as the hotkey code's keyboard mapping messages, unless a logging rule enables them.
 */
#include "platform/log_categories.h"

namespace zelkova {

Q_LOGGING_CATEGORY(lcTelephony, "zelkova.telephony", QtWarningMsg)
Q_LOGGING_CATEGORY(lcCallMonitor, "zelkova.callmonitor", QtWarningMsg)
Q_LOGGING_CATEGORY(lcNotifications, "zelkova.notifications", QtWarningMsg)
Q_LOGGING_CATEGORY(lcOverlay, "zelkova.overlay", QtWarningMsg)
Q_LOGGING_CATEGORY(lcVibration, "zelkova.vibration", QtWarningMsg)
Q_LOGGING_CATEGORY(lcCallHistory, "zelkova.callhistory", QtWarningMsg)
Q_LOGGING_CATEGORY(lcHotkeys, "zelkova.hotkeys", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSettings, "zelkova.settings", QtWarningMsg)
Q_LOGGING_CATEGORY(lcDatabase, "zelkova.database", QtWarningMsg)

}  // namespace zelkova
