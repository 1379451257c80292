#include "callmon/call_monitor.h"

#include "callmon/call_alerts.h"
#include "locdb/location_database.h"
#include "platform/desktop_notifications.h"
#include "platform/foreground_caption.h"
#include "resources/string_table.h"
#include "shell/settings.h"
#include "skin/caller_popup.h"
#include "skin/text_units.h"

namespace zelkova {

namespace {

// Characters that would move, hide or break the digits around them.
bool Disguises(QChar c) {
  const char16_t u = c.unicode();
  return c.category() == QChar::Other_Control  // C0, DEL, C1: tabs, line feeds
         || u == 0x2028 || u == 0x2029         // line and paragraph separators
         || (u >= 0x202A && u <= 0x202E)       // embeddings and overrides
         || (u >= 0x2066 && u <= 0x2069);      // isolates
}

}  // namespace

QString PlainCallNumber(const QString& raw) {
  QString number;
  number.reserve(std::min(raw.size(), kMaxCallNumberUnits + 1));
  for (QChar c : raw) {
    if (c.isNull()) break;  // the number ends at its NUL, as in a C string
    if (Disguises(c)) continue;
    number.append(c);
    if (number.size() > kMaxCallNumberUnits) break;
  }
  return LeftUnits(number, kMaxCallNumberUnits);
}

CallMonitor::CallMonitor(const CallMonitorParts& parts) : parts_(parts) {}

CallMonitor::~CallMonitor() { Close(); }

void CallMonitor::Open() {
  if (open_) return;
  open_ =
      parts_.telephony.Initialize([this](platform::CallHandle call, platform::LineMessage message,
                                         quint32 param1) { LineCallback(call, message, param1); });
}

void CallMonitor::Close() {
  if (!open_) return;
  open_ = false;
  parts_.telephony.Shutdown();
}

int CallMonitor::lineCount() const { return open_ ? parts_.telephony.LineCount() : 0; }

void CallMonitor::LineCallback(platform::CallHandle call, platform::LineMessage message,
                               quint32 param1) {
  switch (message) {
    case platform::LineMessage::CallState:
      OnCallState(param1);
      break;
    case platform::LineMessage::CallInfo:
      OnCallInfo(call, param1);
      break;
  }
}

void CallMonitor::OnCallState(quint32 state) {
  switch (state) {
    case platform::LineCallState::Idle:
      CallPhase = 0;
      parts_.popup.HideCall();
      shownCall_ = 0;
      CloseIncomingNotification();
      CloseOutgoingNotification();
      break;
    case platform::LineCallState::Connected:
      if (CallPhase == platform::kMediaModeInteractiveVoice) parts_.alerts.OnCallConnected();
      CallPhase = 0;
      parts_.popup.HideCall();
      shownCall_ = 0;
      CloseIncomingNotification();
      break;
    case platform::LineCallState::Disconnected:
      parts_.alerts.OnCallDisconnected();
      break;
    default:
      break;
  }
}

void CallMonitor::OnCallInfo(platform::CallHandle call, quint32 changed) {
  platform::LineCallInfo info;
  // A call nobody holds any more is released even while CallShow is off, or
  // every call of such a run would stay allocated until the end.
  if (changed == platform::LineCallInfoState::NumOwnerDecr) {
    if (parts_.telephony.GetCallInfo(call, info) && info.numOwners == 0) {
      parts_.telephony.DeallocateCall(call);
      if (shownCall_ == call) shownCall_ = 0;
    }
    return;
  }
  if (parts_.settings.CallShow == 0) return;
  if (!parts_.telephony.GetCallInfo(call, info)) return;
  // Equality on purpose: a report that combines several changes is none of
  // these.
  switch (changed) {
    case platform::LineCallInfoState::CallerID:
      OnCallerID(call, info);
      break;
    case platform::LineCallInfoState::ConnectedID:
      OnConnectedID(info);
      break;
    default:
      break;
  }
}

void CallMonitor::OnCallerID(platform::CallHandle call, const platform::LineCallInfo& info) {
  const QString number = info.callerID ? PlainCallNumber(*info.callerID) : QString();
  // A second report of the shown call changes nothing, unless the network
  // filled in the number after announcing the call.
  const bool first = CallPhase == 0;
  const bool filledIn =
      CallPhase == kCallerAnnounced && call == shownCall_ && number != shownNumber_;
  if (first || filledIn) {
    const QString place = LookupFirst(number);
    parts_.popup.ShowCall(place, number);
    shownCall_ = call;
    shownNumber_ = number;
    if (parts_.notifyIncomingCalls) {
      const QString summary = LoadResString(kStrNumberLabel) + u' ' + number;
      incomingNotification_ = parts_.notifications.Notify(incomingNotification_, summary, place);
    }
  }
  CallPhase = kCallerAnnounced;
}

void CallMonitor::OnConnectedID(const platform::LineCallInfo& info) {
  if (CallPhase != 0) return;
  CallPhase = info.mediaMode;
  if (!info.connectedID) return;
  const QString number = PlainCallNumber(*info.connectedID);
  const QString place = LookupFirst(number);
  // An unknown place would only wipe the title of someone else's window.
  if (place.isEmpty()) return;
  if (parts_.caption.SetForegroundCaption(place)) return;
  outgoingNotification_ = parts_.notifications.Notify(outgoingNotification_, number, place);
}

QString CallMonitor::LookupFirst(const QString& number) const {
  return QString::fromStdU16String(parts_.database.LookupFirst(number.toStdU16String()));
}

void CallMonitor::CloseIncomingNotification() {
  if (incomingNotification_ == 0) return;
  parts_.notifications.CloseNotification(incomingNotification_);
  incomingNotification_ = 0;
}

void CallMonitor::CloseOutgoingNotification() {
  if (outgoingNotification_ == 0) return;
  parts_.notifications.CloseNotification(outgoingNotification_);
  outgoingNotification_ = 0;
}

}  // namespace zelkova
