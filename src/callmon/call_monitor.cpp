/*
 * Follows each phone call from the line's reports and shows where its other party is. Telephony
 * events enter through one callback and split into state changes and info changes; info reports
 * create and fill a per-call record, and state changes wind it down. That record's phase decides
 * what a later report does: 0 is open to a new announcement, one value marks an announced caller,
 * and otherwise it holds the media mode of a call with a connected-ID report. The popup belongs to
 * one call at a time and passes to the newest caller still announced, while notifications are
 * tracked per call by id.
 */
#include "callmon/call_monitor.h"

#include "callmon/call_alerts.h"
#include "locdb/from_abroad.h"
#include "locdb/location_database.h"
#include "platform/desktop_notifications.h"
#include "platform/foreground_caption.h"
#include "platform/log_categories.h"
#include "resources/string_table.h"
#include "shell/settings.h"
#include "skin/caller_popup.h"

namespace zelkova {

CallMonitor::CallMonitor(const CallMonitorParts& parts) : parts_(parts) {}

// The callback given to Initialize captures this object, so telephony is shut down before the
// members go.
CallMonitor::~CallMonitor() { Close(); }

// A second call while open does nothing; when Initialize reports failure, open_ stays false and a
// later call tries again.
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

// 0 means either a call that is not followed or a followed one whose phase was cleared on
// connecting.
quint32 CallMonitor::callPhase(platform::CallHandle call) const {
  auto it = calls_.find(call);
  return it == calls_.end() ? 0 : it->second.phase;
}

void CallMonitor::LineCallback(platform::CallHandle call, platform::LineMessage message,
                               quint32 param1) {
  switch (message) {
    case platform::LineMessage::CallState:
      OnCallState(call, param1);
      break;
    case platform::LineMessage::CallInfo:
      OnCallInfo(call, param1);
      break;
  }
}

void CallMonitor::OnCallState(platform::CallHandle call, quint32 state) {
  switch (state) {
    case platform::LineCallState::Idle:
      EndCall(call, "the call ended");
      break;
    case platform::LineCallState::Connected: {
      auto it = calls_.find(call);
      // Only an info report creates a record, so a call without one connects with no alerts.
      if (it == calls_.end()) break;
      FollowedCall& followed = it->second;
      if (followed.phase == platform::kMediaModeInteractiveVoice) {
        qCInfo(lcCallMonitor) << "call" << call << "connected: alerts start";
        parts_.alerts.OnCallConnected(call);
      }
      // Cleared before TakePopupFrom, which would otherwise find this call still announced and
      // show it again. A repeated connected report then does not start the alerts twice.
      followed.phase = 0;
      CloseNotification(followed.incomingNotification);
      TakePopupFrom(call, "the call was answered");
      break;
    }
    // Only the minute alerts stop here; the record, popup and notifications stay until the call
    // goes idle or is released.
    case platform::LineCallState::Disconnected:
      parts_.alerts.OnCallDisconnected(call);
      break;
    default:
      break;
  }
}

void CallMonitor::EndCall(platform::CallHandle call, const char* why) {
  auto it = calls_.find(call);
  if (it == calls_.end()) return;
  // A call that goes without a disconnect report must not leave its
  // alerts running.
  parts_.alerts.OnCallDisconnected(call);
  CloseNotification(it->second.incomingNotification);
  CloseNotification(it->second.outgoingNotification);
  // Erased after its notification ids have been used and before the popup is passed on, so that
  // the ended call cannot be chosen as the next one shown.
  calls_.erase(it);
  TakePopupFrom(call, why);
}

void CallMonitor::OnCallInfo(platform::CallHandle call, quint32 changed) {
  platform::LineCallInfo info;
  // A call nobody holds any more is released even while CallShow is off, or
  // every call of such a run would stay allocated until the end.
  if (changed == platform::LineCallInfoState::NumOwnerDecr) {
    if (parts_.telephony.GetCallInfo(call, info) && info.numOwners == 0) {
      parts_.telephony.DeallocateCall(call);
      EndCall(call, "the call was released");
    }
    return;
  }
  if (parts_.settings.CallShow == 0) {
    qCInfo(lcCallMonitor) << "call" << call << "report ignored: CallShow is off";
    return;
  }
  if (!parts_.telephony.GetCallInfo(call, info)) return;
  // Equality on purpose: a report that combines several changes is none of
  // these.
  switch (changed) {
    case platform::LineCallInfoState::CallerID:
      OnCallerID(call, info);
      break;
    case platform::LineCallInfoState::ConnectedID:
      OnConnectedID(call, info);
      break;
    default:
      break;
  }
}

void CallMonitor::OnCallerID(platform::CallHandle call, const platform::LineCallInfo& info) {
  const QString number = info.callerID ? PlainCallNumber(*info.callerID) : QString();
  FollowedCall& followed = calls_[call];
  // A second report of an announced call changes nothing, unless the network
  // filled in the number after announcing the call.
  const bool first = followed.phase == 0;
  // A first report with an empty number followed by one with digits passes this test: number and
  // place are replaced, but the call keeps its announcement count and so its rank among the
  // waiting callers.
  const bool filledIn =
      followed.phase == kCallerAnnounced && followed.announcement != 0 && number != followed.number;
  if (first || filledIn) {
    followed.number = number;
    followed.place = QString::fromStdU16String(
        locdb::IncomingCallPlace(parts_.database, number.toStdU16String()));
    if (first) followed.announcement = ++announcements_;
    // The newest caller is shown; a number filled in for a caller who waits
    // behind it is kept for when that call comes back.
    if (first || call == shownCall_) {
      ShowPopup(call, followed, first ? "a caller was announced" : "the number came late");
    }
    NotifyIncoming(call, followed);
  } else {
    qCInfo(lcCallMonitor) << "call" << call << "caller report" << number << "changes nothing: phase"
                          << followed.phase;
  }
  // Also set for a call that reported a connected number first; if it was never announced its
  // announcement stays 0, and TakePopupFrom passes it over.
  followed.phase = kCallerAnnounced;
}

void CallMonitor::OnConnectedID(platform::CallHandle call, const platform::LineCallInfo& info) {
  FollowedCall& followed = calls_[call];
  if (followed.phase != 0) return;
  // Stored before the number is examined, so that a voice call without a connected number, or with
  // an unknown place, still gets its alerts on connecting.
  followed.phase = info.mediaMode;
  if (!info.connectedID) return;
  const QString number = PlainCallNumber(*info.connectedID);
  const QString place = LookupFirst(number);
  qCInfo(lcCallMonitor) << "call" << call << "connected number" << number << "place" << place;
  // An unknown place would only wipe the title of someone else's window.
  if (place.isEmpty()) return;
  if (parts_.caption.SetForegroundCaption(place)) return;
  // Reached only when the foreground caption could not be set: the notification stands in for it.
  NotifyOutgoing(call, followed, number, place);
}

QString CallMonitor::LookupFirst(const QString& number) const {
  return QString::fromStdU16String(parts_.database.LookupFirst(number.toStdU16String()));
}

void CallMonitor::ShowPopup(platform::CallHandle call, const FollowedCall& followed,
                            const char* why) {
  qCInfo(lcCallMonitor) << "popup shown for call" << call << followed.number << followed.place
                        << "because" << why;
  parts_.popup.ShowCall(followed.place, followed.number);
  shownCall_ = call;
}

// Gives up the popup if this call holds it. With callers A (announcement 1) and B (2) waiting and
// B shown, answering B brings A back; when A goes too, nobody is left and the popup is hidden.
void CallMonitor::TakePopupFrom(platform::CallHandle call, const char* why) {
  if (call != shownCall_) return;
  shownCall_ = 0;
  const FollowedCall* newest = nullptr;
  platform::CallHandle newestCall = 0;
  for (const auto& [other, followed] : calls_) {
    if (followed.phase != kCallerAnnounced || followed.announcement == 0) continue;
    if (!newest || followed.announcement > newest->announcement) {
      newest = &followed;
      newestCall = other;
    }
  }
  if (newest) {
    ShowPopup(newestCall, *newest, "the caller shown before stopped ringing");
    return;
  }
  qCInfo(lcCallMonitor) << "popup hidden for call" << call << "because" << why;
  parts_.popup.HideCall();
}

void CallMonitor::NotifyIncoming(platform::CallHandle call, FollowedCall& followed) {
  if (parts_.popup.ShowsOnTop()) return;
  // A lock screen lists summaries only: the place leads.
  const QString numberLine = LoadResString(kStrNumberLabel) + u' ' + followed.number;
  const bool placeKnown = !followed.place.isEmpty();
  followed.incomingNotification = parts_.notifications.Notify(
      followed.incomingNotification, placeKnown ? followed.place : numberLine,
      placeKnown ? numberLine : QString(), platform::NotificationKind::Ringing);
  qCInfo(lcNotifications) << "call" << call << "caller notification id"
                          << followed.incomingNotification;
}

void CallMonitor::NotifyOutgoing(platform::CallHandle call, FollowedCall& followed,
                                 const QString& number, const QString& place) {
  followed.outgoingNotification =
      parts_.notifications.Notify(followed.outgoingNotification, number, place);
  qCInfo(lcNotifications) << "call" << call << "place notification id"
                          << followed.outgoingNotification;
}

// Takes the id by reference and zeroes it, so a notification closed on connecting is not closed
// again when the call ends.
void CallMonitor::CloseNotification(quint32& id) {
  if (id == 0) return;
  qCInfo(lcNotifications) << "notification" << id << "closed";
  parts_.notifications.CloseNotification(id);
  id = 0;
}

}  // namespace zelkova
