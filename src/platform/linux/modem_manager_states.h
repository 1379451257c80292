// What ModemManager's call states and directions mean to the line callback:
// one table, the only place that decides it.
#pragma once

#include <QtGlobal>
#include <array>
#include <span>

namespace zelkova::platform::mm {

// MMCallState.
enum CallState : int {
  CallStateUnknown = 0,
  CallStateDialing = 1,
  CallStateRingingOut = 2,
  CallStateRingingIn = 3,
  CallStateActive = 4,
  CallStateHeld = 5,
  CallStateWaiting = 6,
  CallStateTerminated = 7,
};

// MMCallDirection.
enum CallDirection : int {
  CallDirectionUnknown = 0,
  CallDirectionIncoming = 1,
  CallDirectionOutgoing = 2,
};

struct CallStateRow {
  int state;  // a CallState
  const char* name;
  // While a call is in this state its number is news: an incoming caller
  // not yet answered, an outgoing call not yet connected.
  bool announcesNumber;
  // Line call states reported, in order, when a call enters this state
  // (0: none).
  std::array<quint32, 2> lineStates;
};

// Every state ModemManager defines, in its order.
std::span<const CallStateRow> CallStateTable();
// The row of `state`; null for a value ModemManager does not define.
const CallStateRow* FindCallState(int state);
// The call-information change that announces the number of a call going in
// `direction` (a CallDirection): the caller's number for an incoming call,
// the connected number for an outgoing one; 0 when the direction is unknown.
quint32 NumberReportFor(int direction);

}  // namespace zelkova::platform::mm
