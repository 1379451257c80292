// The call monitor: follows every telephone line for the whole run, shows the
// caller popup with an incoming caller's number and place, writes an outgoing
// call's place into the foreground window's title, and tells the call alerts
// when a followed call connects and when a call disconnects.
#pragma once

#include <QString>
#include <QtGlobal>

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

// The longest number shown or looked up; longer ones are cut.
inline constexpr qsizetype kMaxCallNumberUnits = 259;

// `raw` as the number to show and look up: cut at a NUL, with control
// characters, line breaks and bidirectional embeddings, overrides and
// isolates removed (a number must read as it is, left to right, on one line),
// and cut to kMaxCallNumberUnits without splitting a character.
QString PlainCallNumber(const QString& raw);

// What the monitor works with; everything must outlive it.
struct CallMonitorParts {
  const Settings& settings;
  const locdb::LocationDatabase& database;
  CallerPopup& popup;
  CallAlerts& alerts;
  platform::Telephony& telephony;
  platform::ForegroundCaption& caption;
  platform::DesktopNotifications& notifications;
  // A session where a window cannot put itself above the others (Wayland):
  // incoming calls are announced by a desktop notification as well.
  bool notifyIncomingCalls = false;
};

class CallMonitor {
 public:
  // What CallPhase holds besides 0 (no call followed) and a media mode.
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

  quint32 callPhase() const { return CallPhase; }
  int lineCount() const;

 private:
  void OnCallState(quint32 state);
  void OnCallInfo(platform::CallHandle call, quint32 changed);
  void OnCallerID(platform::CallHandle call, const platform::LineCallInfo& info);
  void OnConnectedID(const platform::LineCallInfo& info);
  QString LookupFirst(const QString& number) const;
  void CloseIncomingNotification();
  void CloseOutgoingNotification();

  CallMonitorParts parts_;
  bool open_ = false;
  // 0: no call followed; kCallerAnnounced: an incoming caller was shown; a
  // media mode: an outgoing call's place was written.
  quint32 CallPhase = 0;
  // The call whose caller the popup shows, and the number shown: a number
  // the network fills in late replaces the texts of the same call.
  platform::CallHandle shownCall_ = 0;
  QString shownNumber_;
  quint32 incomingNotification_ = 0;
  quint32 outgoingNotification_ = 0;
};

}  // namespace zelkova
