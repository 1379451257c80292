#include "platform/linux/modem_manager_states.h"

#include "platform/telephony.h"

namespace zelkova::platform::mm {

namespace {

using namespace LineCallState;

constexpr CallStateRow kRows[] = {
    // An outgoing call created but not started yet already has its number.
    {CallStateUnknown, "UNKNOWN", true, {0, 0}},
    {CallStateDialing, "DIALING", true, {0, 0}},
    {CallStateRingingOut, "RINGING_OUT", true, {0, 0}},
    {CallStateRingingIn, "RINGING_IN", true, {0, 0}},
    {CallStateActive, "ACTIVE", false, {Connected, 0}},
    {CallStateHeld, "HELD", false, {0, 0}},
    // A second call ringing while another one is going on.
    {CallStateWaiting, "WAITING", true, {0, 0}},
    // The phone app may delete the call straight away: the call is over now.
    {CallStateTerminated, "TERMINATED", false, {Disconnected, Idle}},
};

}  // namespace

std::span<const CallStateRow> CallStateTable() { return kRows; }

const CallStateRow* FindCallState(int state) {
  for (const CallStateRow& row : kRows) {
    if (row.state == state) return &row;
  }
  return nullptr;
}

quint32 NumberReportFor(int direction) {
  switch (direction) {
    case CallDirectionIncoming:
      return LineCallInfoState::CallerID;
    case CallDirectionOutgoing:
      return LineCallInfoState::ConnectedID;
    default:
      return 0;
  }
}

}  // namespace zelkova::platform::mm
