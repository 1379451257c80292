/*
 * Turns ModemManager's D-Bus signals and replies into line callback messages. Modems with a Voice
 * interface become lines, and each of their calls gets a handle that maps to a record in calls_
 * and, while the call exists, to its object path in callByPath_. News about a call is stored in
 * its record first, then Evaluate() or EndCall() decides what is still to be reported and
 * Deliver() reports it. The callback may deallocate the call or shut everything down, so code
 * after a delivery checks before it goes on. A record outlives its call until DeallocateCall(),
 * Shutdown() or destruction.
 */
#include "platform/linux/modem_manager_telephony.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <vector>

#include "platform/linux/dbus_signal.h"
#include "platform/linux/modem_manager_states.h"
#include "platform/log_categories.h"

namespace zelkova::platform {

namespace {

constexpr char kRootPath[] = "/org/freedesktop/ModemManager1";
constexpr char kObjectManager[] = "org.freedesktop.DBus.ObjectManager";
constexpr char kProperties[] = "org.freedesktop.DBus.Properties";
constexpr char kVoice[] = "org.freedesktop.ModemManager1.Modem.Voice";
constexpr char kCall[] = "org.freedesktop.ModemManager1.Call";
// ModemManager answers at once; this only bounds a hung one. Nothing waits
// for the answer meanwhile.
constexpr int kReplyMillis = 10000;

using InterfaceMap = QMap<QString, QVariantMap>;

// A value of another type gives an empty path.
QString PathArgument(const QVariant& value) { return value.value<QDBusObjectPath>().path(); }

// An "ao" value, however Qt's demarshalling handed it over.
QStringList ObjectPaths(const QVariant& value) {
  // A container inside a variant usually arrives as an undecoded QDBusArgument, which must be
  // streamed out; its signature is checked first, and anything but an array of paths counts as no
  // paths. A missing property also ends as an empty list.
  QList<QDBusObjectPath> paths;
  if (value.canConvert<QDBusArgument>()) {
    const QDBusArgument argument = value.value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("ao")) return {};
    argument >> paths;
  } else {
    paths = value.value<QList<QDBusObjectPath>>();
  }
  QStringList result;
  for (const QDBusObjectPath& path : paths) result.append(path.path());
  return result;
}

}  // namespace

ModemManagerTelephony::ModemManagerTelephony(QDBusConnection bus) : bus_(std::move(bus)) {}

ModemManagerTelephony::~ModemManagerTelephony() { Shutdown(); }

bool ModemManagerTelephony::Initialize(LineCallback callback) {
  // callback_ doubles as the running flag: a second Initialize() without a Shutdown() between is
  // refused, and the handlers below do nothing while it is empty.
  if (callback_ || !bus_.isConnected()) return false;
  callback_ = std::move(callback);
  Subscribe();
  // ModemManager is not started on demand, and often comes up after us.
  watcher_ = new QDBusServiceWatcher(QLatin1String(kModemManagerService), bus_,
                                     QDBusServiceWatcher::WatchForOwnerChange, this);
  connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
          [this](const QString&, const QString& oldOwner, const QString& newOwner) {
            OnServiceOwnerChanged(oldOwner, newOwner);
          });
  // Comes after the subscriptions, so a modem that appears while the list is being fetched is
  // still noticed. One seen both ways does no harm, because AddLine() and AddCall() are guarded
  // against duplicates.
  Discover();
  return true;
}

void ModemManagerTelephony::Shutdown() {
  if (!callback_) return;
  // Cleared before anything is torn down, so that a Shutdown() called from inside the callback
  // makes the interrupted Deliver() return false and its callers stop.
  callback_ = nullptr;
  Unsubscribe();
  if (watcher_) {
    watcher_->disconnect(this);
    watcher_->deleteLater();
    watcher_ = nullptr;
  }
  // Replies still on their way carry the old number and are ignored, even if Initialize() has been
  // called again by the time they arrive.
  ++generation_;
  lines_.clear();
  calls_.clear();
  callByPath_.clear();
}

void ModemManagerTelephony::Subscribe() {
  using Handler = void (ModemManagerTelephony::*)(const QDBusMessage&);
  // An empty path means every object of the service; `arguments` narrows the match by the signal's
  // leading arguments, as for PropertiesChanged, where only changes of the Call interface are
  // wanted. The signal objects are kept in signals_ for Unsubscribe().
  auto follow = [this](const QString& path, const char* interface, const char* name,
                       Handler handler, const QStringList& arguments = {}) {
    auto* signal = new DBusSignal(bus_,
                                  {QLatin1String(kModemManagerService), path,
                                   QLatin1String(interface), QLatin1String(name), arguments},
                                  this);
    connect(signal, &DBusSignal::received, this, handler);
    signals_.push_back(signal);
  };
  const QString root = QLatin1String(kRootPath);
  follow(root, kObjectManager, "InterfacesAdded", &ModemManagerTelephony::OnInterfacesAdded);
  follow(root, kObjectManager, "InterfacesRemoved", &ModemManagerTelephony::OnInterfacesRemoved);
  // Calls and their modems are followed on every path of the service, so a
  // signal sent before we learnt of its object is not lost.
  follow(QString(), kVoice, "CallAdded", &ModemManagerTelephony::OnCallAdded);
  follow(QString(), kVoice, "CallDeleted", &ModemManagerTelephony::OnCallDeleted);
  follow(QString(), kCall, "StateChanged", &ModemManagerTelephony::OnCallStateChanged);
  follow(QString(), kProperties, "PropertiesChanged",
         &ModemManagerTelephony::OnCallPropertiesChanged, {QLatin1String(kCall)});
}

void ModemManagerTelephony::Unsubscribe() {
  // Possibly from within one of these signals' handlers: they go later.
  for (DBusSignal* signal : signals_) {
    signal->Stop();
    signal->disconnect(this);
    signal->deleteLater();
  }
  signals_.clear();
}

void ModemManagerTelephony::OnServiceOwnerChanged(const QString& oldOwner,
                                                  const QString& newOwner) {
  if (!callback_) return;
  qCInfo(lcTelephony) << "ModemManager" << (newOwner.isEmpty() ? "went away" : "is on the bus");
  // A direct handover has both owners set and runs both steps in this order: the old calls end
  // first, then the new service is asked for its own.
  if (!oldOwner.isEmpty()) DropAllLines();
  if (!newOwner.isEmpty()) Discover();
}

void ModemManagerTelephony::Discover() {
  QDBusMessage request =
      QDBusMessage::createMethodCall(QLatin1String(kModemManagerService), QLatin1String(kRootPath),
                                     QLatin1String(kObjectManager), "GetManagedObjects");
  auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(request, kReplyMillis), this);
  // Taken when the request is sent and compared when the reply comes, so a list from a service
  // that has since gone cannot bring its modems back.
  const quint64 generation = generation_;
  connect(pending, &QDBusPendingCallWatcher::finished, this, [this, pending, generation] {
    pending->deleteLater();
    // No ModemManager yet is no failure: the watcher tells when it comes.
    if (!callback_ || generation != generation_) return;
    const QDBusMessage reply = pending->reply();
    if (reply.type() != QDBusMessage::ReplyMessage ||
        reply.signature() != QLatin1String("a{oa{sa{sv}}}")) {
      qCInfo(lcTelephony) << "no modems to follow yet:" << reply.errorMessage();
      return;
    }
    const QDBusArgument objects = reply.arguments().at(0).value<QDBusArgument>();
    std::vector<std::pair<QString, QVariantMap>> voiceModems;
    objects.beginMap();
    while (!objects.atEnd()) {
      QDBusObjectPath path;
      InterfaceMap interfaces;
      objects.beginMapEntry();
      objects >> path >> interfaces;
      objects.endMapEntry();
      auto voice = interfaces.constFind(QLatin1String(kVoice));
      if (voice != interfaces.constEnd()) voiceModems.emplace_back(path.path(), *voice);
    }
    objects.endMap();
    for (const auto& [path, properties] : voiceModems) AddLine(path, properties);
  });
}

void ModemManagerTelephony::OnInterfacesAdded(const QDBusMessage& message) {
  if (!callback_ || message.signature() != QLatin1String("oa{sa{sv}}")) return;
  const QString path = PathArgument(message.arguments().at(0));
  const auto interfaces = qdbus_cast<InterfaceMap>(message.arguments().at(1));
  // The Voice interface comes with a modem, or later once its SIM is open.
  auto voice = interfaces.constFind(QLatin1String(kVoice));
  if (voice != interfaces.constEnd()) AddLine(path, *voice);
}

void ModemManagerTelephony::OnInterfacesRemoved(const QDBusMessage& message) {
  if (!callback_ || message.signature() != QLatin1String("oas")) return;
  const QString path = PathArgument(message.arguments().at(0));
  if (message.arguments().at(1).toStringList().contains(QLatin1String(kVoice))) RemoveLine(path);
}

// May run repeatedly for the same modem, from discovery and from InterfacesAdded: the line set
// ignores a repeat, and calls whose path is already known keep their handle.
void ModemManagerTelephony::AddLine(const QString& linePath, const QVariantMap& voiceProperties) {
  if (!lines_.contains(linePath)) qCInfo(lcTelephony) << "modem found:" << linePath;
  lines_.insert(linePath);
  for (const QString& callPath : ObjectPaths(voiceProperties.value(QStringLiteral("Calls")))) {
    if (!callback_) return;
    if (!callByPath_.contains(callPath)) AddCall(callPath, linePath);
  }
}

void ModemManagerTelephony::RemoveLine(const QString& linePath) {
  // The handles are copied first because EndCall() runs the callback, which may deallocate calls
  // and so change calls_ during the loop. If it shuts the lines down, the loop stops.
  std::vector<CallHandle> onLine;
  for (const auto& [handle, call] : calls_) {
    if (call.linePath == linePath) onLine.push_back(handle);
  }
  for (CallHandle handle : onLine) {
    if (!callback_) return;
    EndCall(handle);
  }
  if (lines_.remove(linePath)) qCInfo(lcTelephony) << "modem lost:" << linePath;
}

void ModemManagerTelephony::DropAllLines() {
  // Raised before the calls end, so property replies from the old service are dropped; a
  // Discover() that follows takes the new number.
  ++generation_;
  std::vector<CallHandle> all;
  for (const auto& entry : calls_) all.push_back(entry.first);
  for (CallHandle handle : all) {
    if (!callback_) return;
    EndCall(handle);
  }
  for (const QString& line : std::as_const(lines_)) qCInfo(lcTelephony) << "modem lost:" << line;
  lines_.clear();
}

void ModemManagerTelephony::OnCallAdded(const QDBusMessage& message) {
  if (!callback_ || message.signature() != QLatin1String("o")) return;
  const QString callPath = PathArgument(message.arguments().at(0));
  // A modem that announces calls is a line, even before discovery says so.
  if (!lines_.contains(message.path())) qCInfo(lcTelephony) << "modem found:" << message.path();
  lines_.insert(message.path());
  if (!callByPath_.contains(callPath)) AddCall(callPath, message.path());
}

void ModemManagerTelephony::OnCallDeleted(const QDBusMessage& message) {
  if (!callback_ || message.signature() != QLatin1String("o")) return;
  if (CallHandle handle = HandleOf(PathArgument(message.arguments().at(0)))) EndCall(handle);
}

void ModemManagerTelephony::OnCallStateChanged(const QDBusMessage& message) {
  if (!callback_ || message.signature() != QLatin1String("iiu")) return;
  CallHandle handle = HandleOf(message.path());
  if (Call* call = Find(handle)) {
    // The arguments are the old state, the new state and the reason, so index 1 is the state to
    // keep. The number and direction stay as last read.
    call->state = message.arguments().at(1).toInt();
    const mm::CallStateRow* row = mm::FindCallState(call->state);
    qCInfo(lcTelephony) << "call" << handle << "now" << (row ? row->name : "?") << call->state;
    Evaluate(handle);
  }
}

void ModemManagerTelephony::OnCallPropertiesChanged(const QDBusMessage& message) {
  if (!callback_ || message.signature() != QLatin1String("sa{sv}as")) return;
  if (message.arguments().at(0).toString() != QLatin1String(kCall)) return;
  if (CallHandle handle = HandleOf(message.path())) {
    UpdateCall(handle, qdbus_cast<QVariantMap>(message.arguments().at(1)));
  }
}

void ModemManagerTelephony::AddCall(const QString& callPath, const QString& linePath) {
  // Handles count upwards and are not tied to the path, so a path used again after a restart gets
  // a new handle while the old record may still be held.
  const CallHandle handle = nextHandle_++;
  Call& call = calls_[handle];
  call.path = callPath;
  call.linePath = linePath;
  callByPath_.insert(callPath, handle);
  qCInfo(lcTelephony) << "call" << handle << "added:" << callPath << "on" << linePath;
  // Read at once: a phone app may delete a finished call within
  // milliseconds, and the number may be there already.
  QDBusMessage request = QDBusMessage::createMethodCall(
      QLatin1String(kModemManagerService), callPath, QLatin1String(kProperties), "GetAll");
  request << QLatin1String(kCall);
  auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(request, kReplyMillis), this);
  const quint64 generation = generation_;
  connect(pending, &QDBusPendingCallWatcher::finished, this, [this, pending, handle, generation] {
    pending->deleteLater();
    if (!callback_ || generation != generation_) return;
    const QDBusMessage reply = pending->reply();
    // An error means the call went before we asked; its deletion says so.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("a{sv}")) {
      return;
    }
    Call* call = Find(handle);
    // The call may have been deallocated or deleted while the request was under way.
    if (!call || call->gone) return;
    // Set before UpdateCall(), whose Evaluate() holds back the number until the properties have
    // been read.
    call->propertiesRead = true;
    UpdateCall(handle, qdbus_cast<QVariantMap>(reply.arguments().at(0)));
  });
}

void ModemManagerTelephony::UpdateCall(CallHandle handle, const QVariantMap& properties) {
  Call* call = Find(handle);
  if (!call) return;
  // Gives null for a property that is absent or has another type. PropertiesChanged carries only
  // what changed, so the other fields must keep their values.
  auto read = [&](const char* name, QMetaType::Type type) -> const QVariant* {
    auto it = properties.constFind(QLatin1String(name));
    return it != properties.constEnd() && it->typeId() == type ? &*it : nullptr;
  };
  if (const QVariant* state = read("State", QMetaType::Int)) call->state = state->toInt();
  if (const QVariant* direction = read("Direction", QMetaType::Int)) {
    call->direction = direction->toInt();
  }
  if (const QVariant* number = read("Number", QMetaType::QString))
    call->number = number->toString();
  const mm::CallStateRow* row = mm::FindCallState(call->state);
  qCInfo(lcTelephony) << "call" << handle << "state" << (row ? row->name : "?") << call->state
                      << "direction" << call->direction << "number" << call->number;
  Evaluate(handle);
}

// Reports what is new since the last time: first the state, then the number. An incoming call in
// state 3 sends no line state, only CallerID; state 4 then sends Connected, and state 7 sends
// Disconnected and Idle and sets `ended`, after which nothing more is reported here.
void ModemManagerTelephony::Evaluate(CallHandle handle) {
  Call* call = Find(handle);
  if (!call || call->gone || call->ended) return;
  const mm::CallStateRow* row = mm::FindCallState(call->state);
  if (call->state >= 0 && call->state != call->reportedState) {
    // Stored before delivery, so an Evaluate() reached from within the callback does not report
    // the same state twice.
    call->reportedState = call->state;
    if (call->state == mm::CallStateTerminated) call->ended = true;
    if (row) {
      for (quint32 lineState : row->lineStates) {
        if (lineState != 0 && !Deliver(handle, LineMessage::CallState, lineState)) return;
      }
    }
    // Looked up again because the callback has run in between and may have changed or ended the
    // call.
    call = Find(handle);
    if (!call || call->ended) return;
  }
  if (!call->propertiesRead || !row || !row->announcesNumber) return;
  const quint32 report = mm::NumberReportFor(call->direction);
  // With an unknown direction nothing is marked as announced, so the report follows once the
  // direction is known. The separate flag lets an empty number be announced once, and a number
  // that arrives or changes later is announced again.
  if (report == 0 || (call->announced && call->number == call->announcedNumber)) return;
  call->announced = true;
  call->announcedNumber = call->number;
  Deliver(handle, LineMessage::CallInfo, report);
}

// Reports Disconnected and Idle if they are still due, then NumOwnerDecr. A call that went through
// TERMINATED gets only the last. The record stays, so the callback's owner can still query the
// handle until it deallocates it.
void ModemManagerTelephony::EndCall(CallHandle handle) {
  Call* call = Find(handle);
  if (!call || call->gone) return;
  // Deleted, or its modem or ModemManager gone, without a TERMINATED first:
  // the call is over all the same.
  if (!call->ended && call->reportedState >= 0) {
    call->ended = true;
    if (!Deliver(handle, LineMessage::CallState, LineCallState::Disconnected)) return;
    if (!Deliver(handle, LineMessage::CallState, LineCallState::Idle)) return;
    call = Find(handle);
    if (!call) return;
  }
  // Set before the last message, so that GetCallInfo() called from the callback already shows no
  // owners.
  call->gone = true;
  qCInfo(lcTelephony) << "call" << handle << "gone";
  ForgetPath(call->path, handle);
  Deliver(handle, LineMessage::CallInfo, LineCallInfoState::NumOwnerDecr);
}

// Returns true only if the callback is still set and the call still has its record. After false,
// callers must return at once, since their Call pointer may dangle.
bool ModemManagerTelephony::Deliver(CallHandle handle, LineMessage message, quint32 param1) {
  if (!callback_) return false;
  // A copy: the callback may shut the lines down, which drops callback_.
  const LineCallback callback = callback_;
  callback(handle, message, param1);
  return callback_ && calls_.count(handle) != 0;
}

// Works for a call that is gone, too, and fails only for a handle without a record. The number
// fills one field, chosen by direction; with an unknown direction both stay unset.
bool ModemManagerTelephony::GetCallInfo(CallHandle handle, LineCallInfo& info) const {
  auto it = calls_.find(handle);
  if (it == calls_.end()) return false;
  const Call& call = it->second;
  info = LineCallInfo{};
  info.mediaMode = kMediaModeInteractiveVoice;
  info.numOwners = call.gone ? 0 : 1;
  if (!call.number.isEmpty()) {
    if (call.direction == mm::CallDirectionIncoming) info.callerID = call.number;
    if (call.direction == mm::CallDirectionOutgoing) info.connectedID = call.number;
  }
  return true;
}

// May be called from within the callback; Deliver() notices the missing record. An unknown handle
// is ignored.
void ModemManagerTelephony::DeallocateCall(CallHandle handle) {
  auto it = calls_.find(handle);
  if (it == calls_.end()) return;
  ForgetPath(it->second.path, handle);
  calls_.erase(it);
}

ModemManagerTelephony::Call* ModemManagerTelephony::Find(CallHandle handle) {
  auto it = calls_.find(handle);
  return it == calls_.end() ? nullptr : &it->second;
}

void ModemManagerTelephony::ForgetPath(const QString& callPath, CallHandle handle) {
  // A restarted ModemManager numbers its calls afresh: the path may be
  // another call's by now.
  auto it = callByPath_.find(callPath);
  // If handle 3 had this path before a restart and handle 8 has it now, deallocating 3 leaves the
  // entry of 8 in place.
  if (it != callByPath_.end() && *it == handle) callByPath_.erase(it);
}

CallHandle ModemManagerTelephony::HandleOf(const QString& callPath) const {
  // 0 stands for no call, and the signal handlers skip paths that give it.
  return callByPath_.value(callPath, 0);
}

}  // namespace zelkova::platform
