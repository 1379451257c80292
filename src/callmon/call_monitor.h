// The call monitor: follows every telephone line for the whole run, shows the
// caller popup with an incoming caller's number and place, writes an outgoing
// call's place into the foreground window's title, and tells the call alerts
// when a followed call connects and when a call disconnects.
//
// Every call is followed on its own: calls overlap (a waiting call during
// another one, two lines ringing at once). The popup belongs to one call and
// goes when that call is answered or ends; while several calls ring it shows
// the newest, and when that one stops ringing the newest of the others comes
// back, as a phone shows them.
#pragma once

#include <QString>
#include <QtGlobal>
#include <map>

#include "callmon/plain_call_number.h"
#include "platform/telephony.h"

namespace zelkova {

namespace locdb {
class LocationDatabase;
}
namespace platform {
class DesktopNotifications;
class ForegroundCaption;
}  // namespace platform

class CallAlerts;
class CallerPopup;
class Settings;

// What the monitor works with; everything must outlive it.
struct CallMonitorParts {
  const Settings& settings;
  const locdb::LocationDatabase& database;
  CallerPopup& popup;
  CallAlerts& alerts;
  platform::Telephony& telephony;
  platform::ForegroundCaption& caption;
  // Incoming callers the popup cannot show on top (Wayland without an
  // overlay) are announced here instead.
  platform::DesktopNotifications& notifications;
};

class CallMonitor {
 public:
  // What a call's phase holds besides 0 (nothing followed) and a media mode.
  static constexpr quint32 kCallerAnnounced = 2;

  explicit CallMonitor(const CallMonitorParts& parts);
  // Closes the lines.
  ~CallMonitor();
  CallMonitor(const CallMonitor&) = delete;
  CallMonitor& operator=(const CallMonitor&) = delete;

  // Starts following the lines. Without telephony the run goes on without
  // call monitoring and nothing is said.
  void Open();
  // Stops following them; no report arrives afterwards.
  void Close();

  // Every report of every line.
  void LineCallback(platform::CallHandle call, platform::LineMessage message, quint32 param1);

  // The phase of `call`: 0 when nothing of it is followed.
  quint32 callPhase(platform::CallHandle call) const;
  // The call whose caller the popup shows (it may have been hidden by a
  // key), or 0.
  platform::CallHandle shownCall() const { return shownCall_; }
  int lineCount() const;

 private:
  struct FollowedCall {
    // 0: nothing followed; kCallerAnnounced: the caller was announced; a
    // media mode: an outgoing call's place was written.
    quint32 phase = 0;
    // Set when the caller was shown: the newest ringing call owns the popup.
    quint64 announcement = 0;
    QString number;
    QString place;
    quint32 incomingNotification = 0;
    quint32 outgoingNotification = 0;
  };

  void OnCallState(platform::CallHandle call, quint32 state);
  void OnCallInfo(platform::CallHandle call, quint32 changed);
  void OnCallerID(platform::CallHandle call, const platform::LineCallInfo& info);
  void OnConnectedID(platform::CallHandle call, const platform::LineCallInfo& info);
  // The call is over: everything shown for it goes.
  void EndCall(platform::CallHandle call, const char* why);
  QString LookupFirst(const QString& number) const;

  // The only places that show or hide the popup and the notifications.
  void ShowPopup(platform::CallHandle call, const FollowedCall& followed, const char* why);
  // Hides the popup if it shows `call`, and brings back the newest call
  // still ringing.
  void TakePopupFrom(platform::CallHandle call, const char* why);
  void NotifyIncoming(platform::CallHandle call, FollowedCall& followed);
  void NotifyOutgoing(platform::CallHandle call, FollowedCall& followed, const QString& number,
                      const QString& place);
  void CloseNotification(quint32& id);

  CallMonitorParts parts_;
  bool open_ = false;
  std::map<platform::CallHandle, FollowedCall> calls_;
  quint64 announcements_ = 0;
  platform::CallHandle shownCall_ = 0;
};

}  // namespace zelkova
