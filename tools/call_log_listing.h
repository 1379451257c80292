// zelkova-lookup --call-log: the rows the call log window would show, one
// line per call, for scripts.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "calllog/call_log_rows.h"

namespace zelkova {

// "all", "missed", "received" or "dialled"; false for anything else.
bool ParseCallLogFilter(std::string_view name, CallLogFilter& filter);

// Prints NUMBER<TAB>END<TAB>DIRECTION_AND_PLACE<TAB>DURATION lines for the
// calls of the history at `historyPath` (GNOME Calls' or the Plasma
// dialer's, told apart by its tables; when empty, every history of this
// machine merged) that pass `filter`, newest first. Returns the exit status:
// 0 (a history left out is named on `err`); 2 when no history can be read,
// 1 when `out` cannot be written (with one line on `err`).
int PrintCallLog(CallLogFilter filter, const std::string& historyPath,
                 const locdb::LocationDatabase& database, std::FILE* out, std::FILE* err);

}  // namespace zelkova
