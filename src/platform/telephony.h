// The telephone lines of the machine, as the call monitor follows them: each
// call is reported by a handle and numbered messages, and its information is
// fetched on request, as with the old line API whose numbers stored code and
// tests still use.
#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

namespace zelkova::platform {

// One call, from its first report until DeallocateCall; never reused, and
// never 0.
using CallHandle = quint64;

enum class LineMessage : quint32 {
  CallInfo = 1,   // the call's information changed; param1: what changed
  CallState = 2,  // the call changed state; param1: the new state
};

// The call states of a CallState message.
namespace LineCallState {
inline constexpr quint32 Idle = 0x1;
inline constexpr quint32 Connected = 0x100;
inline constexpr quint32 Disconnected = 0x4000;
}  // namespace LineCallState

// What changed, in a CallInfo message; one bit each.
namespace LineCallInfoState {
inline constexpr quint32 NumOwnerDecr = 0x1000;
inline constexpr quint32 CallerID = 0x8000;
inline constexpr quint32 ConnectedID = 0x20000;
}  // namespace LineCallInfoState

// The media mode of a voice call.
inline constexpr quint32 kMediaModeInteractiveVoice = 4;

// What GetCallInfo tells about a call.
struct LineCallInfo {
  quint32 mediaMode = 0;
  // 0: nobody holds the call any more; its handle is to be released.
  quint32 numOwners = 1;
  // The caller's number when the network announced one (it may be empty, or
  // anything at all: it comes from outside).
  std::optional<QString> callerID;
  // The number the call is connected to (an outgoing call's), when known.
  std::optional<QString> connectedID;
};

class Telephony {
 public:
  using LineCallback = std::function<void(CallHandle call, LineMessage message, quint32 param1)>;

  virtual ~Telephony() = default;
  // Starts following every line there is and every line that appears later;
  // reports reach `callback` from this thread's event loop, one at a time.
  // False when the machine has no telephony to follow at all: nothing will
  // ever be reported.
  virtual bool Initialize(LineCallback callback) = 0;
  // Lines followed now.
  virtual int LineCount() const = 0;
  // Fills `info` for `call`; false when the handle is not (or no longer) known.
  virtual bool GetCallInfo(CallHandle call, LineCallInfo& info) const = 0;
  // Forgets `call`; its handle means nothing afterwards.
  virtual void DeallocateCall(CallHandle call) = 0;
  // Stops following the lines; nothing is reported afterwards.
  virtual void Shutdown() = 0;
};

}  // namespace zelkova::platform
