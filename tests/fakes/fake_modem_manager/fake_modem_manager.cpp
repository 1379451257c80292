/*
 * Plays ModemManager on a D-Bus connection. One virtual object receives the messages for the whole
 * path tree, so modems and calls are entries in two maps and a SIM is worked out from its modem's
 * path. A test changes the maps through the public methods, which also emit the matching signals.
 * A client's messages arrive in handleMessage, which answers from the same maps and carries out
 * actions through the same methods. Signals go out only between Start and Stop, and a Stop that
 * ends a run forgets all modems and calls.
 */
#include "fake_modem_manager.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace zelkova::fakes {

namespace {

const QString kService = QStringLiteral("org.freedesktop.ModemManager1");
// The paths of modems, calls and SIMs all lie below this one, so a single registration of the
// subtree covers them.
const QString kRoot = QStringLiteral("/org/freedesktop/ModemManager1");
const QString kObjectManager = QStringLiteral("org.freedesktop.DBus.ObjectManager");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kModem = QStringLiteral("org.freedesktop.ModemManager1.Modem");
const QString kVoice = QStringLiteral("org.freedesktop.ModemManager1.Modem.Voice");
const QString kCall = QStringLiteral("org.freedesktop.ModemManager1.Call");
const QString kSim = QStringLiteral("org.freedesktop.ModemManager1.Sim");
const QString kIntrospectable = QStringLiteral("org.freedesktop.DBus.Introspectable");

// Every modem has a SIM of China Mobile: a peer that names the operator
// (Plasma's dialer) finds one.
QString SimOf(const QString& modem) {
  // Keeps the last part of the modem's path, so ".../Modem/3" has ".../SIM/3". No SIM is stored: a
  // SIM path is recognised by trying this on each modem.
  return kRoot + QStringLiteral("/SIM/") + modem.section(u'/', -1);
}

using InterfaceMap = QMap<QString, QVariantMap>;
using ObjectMap = QMap<QDBusObjectPath, InterfaceMap>;

// Sent as plain strings the list would have the D-Bus type "as", but clients expect "ao".
QList<QDBusObjectPath> ObjectPaths(const QStringList& paths) {
  QList<QDBusObjectPath> result;
  for (const QString& path : paths) result.append(QDBusObjectPath(path));
  return result;
}

// A map as a D-Bus argument, so that its nested types go out as they are.
template <typename Key, typename Value>
QVariant MapArgument(const QMap<Key, Value>& map) {
  QDBusArgument argument;
  argument << map;
  return QVariant::fromValue(argument);
}

// These texts are bare interface elements without a node around them, so that several can be
// joined; handleMessage adds the node. The properties listed here have to be kept in step with
// CallProperties by hand.
const char kIntrospectCall[] = R"(<interface name="org.freedesktop.ModemManager1.Call">
<method name="Start"/><method name="Accept"/><method name="Hangup"/>
<method name="Deflect"><arg name="number" type="s" direction="in"/></method>
<method name="JoinMultiparty"/><method name="LeaveMultiparty"/>
<method name="SendDtmf"><arg name="dtmf" type="s" direction="in"/></method>
<signal name="StateChanged"><arg name="old" type="i"/><arg name="new" type="i"/><arg name="reason" type="u"/></signal>
<signal name="DtmfReceived"><arg name="dtmf" type="s"/></signal>
<property name="State" type="i" access="read"/><property name="StateReason" type="i" access="read"/>
<property name="Direction" type="i" access="read"/><property name="Number" type="s" access="read"/>
<property name="Multiparty" type="b" access="read"/><property name="AudioPort" type="s" access="read"/>
<property name="AudioFormat" type="a{sv}" access="read"/>
<property name="DtmfToneDuration" type="u" access="read"/>
</interface>
)";

// Added to a modem's description only while it has voice, in step with ModemInterfaces.
const char kIntrospectVoice[] = R"(<interface name="org.freedesktop.ModemManager1.Modem.Voice">
<method name="ListCalls"><arg name="result" type="ao" direction="out"/></method>
<method name="DeleteCall"><arg name="path" type="o" direction="in"/></method>
<method name="CreateCall"><arg name="properties" type="a{sv}" direction="in"/><arg name="path" type="o" direction="out"/></method>
<method name="HoldAndAccept"/><method name="HangupAndAccept"/><method name="HangupAll"/>
<method name="Transfer"/>
<signal name="CallAdded"><arg name="path" type="o"/></signal>
<signal name="CallDeleted"><arg name="path" type="o"/></signal>
<property name="Calls" type="ao" access="read"/><property name="EmergencyOnly" type="b" access="read"/>
</interface>
)";

const char kIntrospectModem[] = R"(<interface name="org.freedesktop.ModemManager1.Modem">
<property name="Sim" type="o" access="read"/><property name="State" type="i" access="read"/>
<property name="Manufacturer" type="s" access="read"/><property name="Model" type="s" access="read"/>
<property name="EquipmentIdentifier" type="s" access="read"/>
</interface>
<interface name="org.freedesktop.ModemManager1.Modem.Modem3gpp">
<property name="OperatorCode" type="s" access="read"/>
</interface>
<interface name="org.freedesktop.ModemManager1.Modem.Modem3gpp.Ussd">
<property name="State" type="u" access="read"/>
</interface>
)";

const char kIntrospectSim[] = R"(<interface name="org.freedesktop.ModemManager1.Sim">
<property name="SimIdentifier" type="s" access="read"/><property name="Imsi" type="s" access="read"/>
<property name="OperatorIdentifier" type="s" access="read"/>
<property name="OperatorName" type="s" access="read"/>
</interface>
)";

const char kIntrospectObjectManager[] = R"(<interface name="org.freedesktop.DBus.ObjectManager">
<method name="GetManagedObjects"><arg name="objects" type="a{oa{sa{sv}}}" direction="out"/></method>
<signal name="InterfacesAdded"><arg name="object" type="o"/><arg name="interfaces" type="a{sa{sv}}"/></signal>
<signal name="InterfacesRemoved"><arg name="object" type="o"/><arg name="interfaces" type="as"/></signal>
</interface>
)";

}  // namespace

FakeModemManager::FakeModemManager(QDBusConnection bus) : bus_(std::move(bus)) {
  // QtDBus can marshal these nested types only once they are registered, so this comes before any
  // signal or reply can carry them.
  qDBusRegisterMetaType<InterfaceMap>();
  qDBusRegisterMetaType<ObjectMap>();
  qDBusRegisterMetaType<QList<QDBusObjectPath>>();
}

// Gives up the name and the object tree while this object still exists, so that no message is
// delivered to a destroyed one.
FakeModemManager::~FakeModemManager() { Stop(); }

// Calling it again while running changes nothing and returns true. Modems added before it are not
// announced, since Emit is silent until then, but a client finds them through GetManagedObjects.
bool FakeModemManager::Start() {
  if (running_) return true;
  // The tree is registered before the name, so a client that sees the name appear can ask at once
  // and get an answer.
  if (!bus_.registerVirtualObject(kRoot, this, QDBusConnection::SubPath)) return false;
  if (!bus_.registerService(kService)) {
    // Undoes the first step, so a failed start leaves nothing registered and can be tried again.
    bus_.unregisterObject(kRoot, QDBusConnection::UnregisterTree);
    return false;
  }
  running_ = true;
  return true;
}

void FakeModemManager::Stop() {
  if (!running_) return;
  // From here on Emit sends nothing, so the modems and calls below vanish without signals. A
  // client learns of it from the loss of the service name.
  running_ = false;
  bus_.unregisterService(kService);
  bus_.unregisterObject(kRoot, QDBusConnection::UnregisterTree);
  // A new ModemManager numbers its objects afresh.
  modems_.clear();
  calls_.clear();
  // After a stop the first modem is /Modem/0 again and the first call /Call/1, so paths kept from
  // before may come to name new objects. The list of acting calls is not cleared.
  nextModem_ = 0;
  nextCall_ = 1;
}

QString FakeModemManager::AddModem(bool voice) {
  const QString path = kRoot + QStringLiteral("/Modem/%1").arg(nextModem_++);
  // Creates the entry, and has to come before the signal, whose contents ModemInterfaces reads
  // from the map. Numbers only go up, so a removed modem's path is not reused before a stop.
  modems_[path].voice = voice;
  Emit(kRoot, kObjectManager, QStringLiteral("InterfacesAdded"),
       {QVariant::fromValue(QDBusObjectPath(path)), MapArgument(ModemInterfaces(path))});
  return path;
}

// Gives voice to a modem that was announced without it. An unknown modem, or one that has voice
// already, is left alone and no signal is sent.
void FakeModemManager::AddVoice(const QString& modem) {
  auto it = modems_.find(modem);
  if (it == modems_.end() || it->voice) return;
  it->voice = true;
  // Only the new interface is announced, since the modem's other interfaces are already known to
  // clients.
  InterfaceMap added;
  added[kVoice] = ModemInterfaces(modem).value(kVoice);
  Emit(kRoot, kObjectManager, QStringLiteral("InterfacesAdded"),
       {QVariant::fromValue(QDBusObjectPath(modem)), MapArgument(added)});
}

void FakeModemManager::RemoveModem(const QString& modem) {
  auto it = modems_.find(modem);
  if (it == modems_.end()) return;
  // The modem's calls go with it, without a CallDeleted for each.
  for (const QString& call : it->calls) calls_.remove(call);
  // The names must be read before the entry is erased, because ModemInterfaces returns nothing for
  // an unknown path.
  const QStringList interfaces = ModemInterfaces(modem).keys();
  modems_.erase(it);
  Emit(kRoot, kObjectManager, QStringLiteral("InterfacesRemoved"),
       {QVariant::fromValue(QDBusObjectPath(modem)), interfaces});
}

// Returns the new call's path, or an empty string when the modem is unknown or has no voice; in
// that case no number is used up.
QString FakeModemManager::AddCall(const QString& modem, int direction, int state,
                                  const QString& number) {
  auto it = modems_.find(modem);
  if (it == modems_.end() || !it->voice) return {};
  const QString path = kRoot + QStringLiteral("/Call/%1").arg(nextCall_++);
  // The zero is the state reason, which stays so until SetCallState gives another.
  calls_[path] = Call{modem, state, 0, direction, number};
  it->calls.append(path);
  // The list first, as ModemManager's generated skeletons flush property
  // changes before a signal: GNOME Calls answers CallAdded by reading Calls.
  EmitPropertiesChanged(modem, kVoice,
                        {{QStringLiteral("Calls"), QVariant::fromValue(ObjectPaths(it->calls))}});
  Emit(modem, kVoice, QStringLiteral("CallAdded"), {QVariant::fromValue(QDBusObjectPath(path))});
  return path;
}

bool FakeModemManager::SetCallState(const QString& call, int state, int reason) {
  auto it = calls_.find(call);
  if (it == calls_.end()) return false;
  // Kept before it is overwritten, because StateChanged carries both the old and the new state.
  const int old = it->state;
  // Stored before the signals, so a client that answers one by reading the properties finds the
  // new state. Setting the same state again still sends both signals.
  it->state = state;
  it->reason = reason;
  // The reason is unsigned in this signal but signed as the StateReason property below, as the
  // introspection text declares, hence the cast here only.
  Emit(call, kCall, QStringLiteral("StateChanged"), {old, state, uint(reason)});
  EmitPropertiesChanged(
      call, kCall, {{QStringLiteral("State"), state}, {QStringLiteral("StateReason"), reason}});
  return true;
}

// Lets a number arrive after the call itself, for instance on a call added with an empty one. The
// state is not touched.
bool FakeModemManager::SetCallNumber(const QString& call, const QString& number) {
  auto it = calls_.find(call);
  if (it == calls_.end()) return false;
  it->number = number;
  EmitPropertiesChanged(call, kCall, {{QStringLiteral("Number"), number}});
  return true;
}

bool FakeModemManager::DeleteCall(const QString& call) {
  auto it = calls_.find(call);
  if (it == calls_.end()) return false;
  // A copy, because the entry that holds the path is erased on the next line.
  const QString modem = it->modem;
  calls_.erase(it);
  auto owner = modems_.find(modem);
  if (owner == modems_.end()) return true;
  owner->calls.removeAll(call);
  // The shortened list goes out before CallDeleted, in the same order as in AddCall, so a client
  // that answers the signal by reading Calls no longer finds the call.
  EmitPropertiesChanged(
      modem, kVoice, {{QStringLiteral("Calls"), QVariant::fromValue(ObjectPaths(owner->calls))}});
  Emit(modem, kVoice, QStringLiteral("CallDeleted"), {QVariant::fromValue(QDBusObjectPath(call))});
  return true;
}

// What a modem offers at this moment, used for signals, GetManagedObjects and property reads
// alike, so that they agree. An unknown path gives an empty map.
InterfaceMap FakeModemManager::ModemInterfaces(const QString& path) const {
  InterfaceMap interfaces;
  auto it = modems_.find(path);
  if (it == modems_.end()) return interfaces;
  interfaces[kModem] = {
      {QStringLiteral("Manufacturer"), QStringLiteral("Zelkova")},
      {QStringLiteral("Model"), QStringLiteral("Fake modem")},
      {QStringLiteral("EquipmentIdentifier"), QStringLiteral("000000000000000")},
      {QStringLiteral("State"), 8},  // enabled
      {QStringLiteral("Sim"), QVariant::fromValue(QDBusObjectPath(SimOf(path)))},
  };
  // A modem without voice lacks the whole interface, not just its calls. That is the difference
  // AddVoice later announces.
  if (it->voice) {
    interfaces[kVoice] = {
        {QStringLiteral("Calls"), QVariant::fromValue(ObjectPaths(it->calls))},
        {QStringLiteral("EmergencyOnly"), false},
    };
  }
  return interfaces;
}

QVariantMap FakeModemManager::CallProperties(const Call& call) const {
  // The C++ type of each value decides its D-Bus type, so the unsigned zero and the empty map are
  // written to match "u" and "a{sv}" in the introspection text.
  return {
      {QStringLiteral("State"), call.state},          {QStringLiteral("StateReason"), call.reason},
      {QStringLiteral("Direction"), call.direction},  {QStringLiteral("Number"), call.number},
      {QStringLiteral("Multiparty"), false},          {QStringLiteral("AudioPort"), QString()},
      {QStringLiteral("AudioFormat"), QVariantMap{}}, {QStringLiteral("DtmfToneDuration"), uint(0)},
  };
}

// Sets known to false when the path does not have the interface, which an empty result alone would
// not tell. Calls are tried first, then SIMs, then modems.
QVariantMap FakeModemManager::PropertiesOf(const QString& path, const QString& interface,
                                           bool* known) const {
  *known = false;
  if (auto call = calls_.find(path); call != calls_.end()) {
    *known = interface == kCall;
    return *known ? CallProperties(*call) : QVariantMap{};
  }
  for (auto modem = modems_.cbegin(); modem != modems_.cend(); ++modem) {
    // SIMs are not stored, so the path is compared with the one derived from each modem.
    if (SimOf(modem.key()) != path) continue;
    *known = interface == kSim;
    // The path is a SIM's but the interface is not, so there is no point in trying the modems.
    if (!*known) return {};
    return {{QStringLiteral("SimIdentifier"), QStringLiteral("89860000000000000000")},
            {QStringLiteral("Imsi"), QStringLiteral("460000000000000")},
            {QStringLiteral("OperatorIdentifier"), QStringLiteral("46000")},
            {QStringLiteral("OperatorName"), QStringLiteral("China Mobile")}};
  }
  const InterfaceMap interfaces = ModemInterfaces(path);
  *known = interfaces.contains(interface);
  return interfaces.value(interface);
}

void FakeModemManager::EmitPropertiesChanged(const QString& path, const QString& interface,
                                             const QVariantMap& changed) {
  // The empty list at the end would name properties that changed without their values. Here the
  // new values are always sent along.
  Emit(path, kProperties, QStringLiteral("PropertiesChanged"), {interface, changed, QStringList()});
}

void FakeModemManager::Emit(const QString& path, const QString& interface, const QString& name,
                            const QVariantList& arguments) {
  // Lets a test set up modems and calls before Start without sending anything.
  if (!running_) return;
  QDBusMessage signal = QDBusMessage::createSignal(path, interface, name);
  signal.setArguments(arguments);
  bus_.send(signal);
}

// Keeps a record such as "/org/freedesktop/ModemManager1/Modem/0 CreateCall". Both handlers call
// this before they act, so the callback still sees the state from before the request.
void FakeModemManager::NoteActing(const QString& path, const QString& member) {
  acting_.append(path + u' ' + member);
  if (onActingCall) onActingCall(path, member);
}

// The result is always true, which tells QtDBus that the message has been dealt with and lets
// handlers return this call directly.
bool FakeModemManager::Reply(const QDBusMessage& message, const QVariantList& arguments) {
  QDBusMessage reply = message.createReply();
  reply.setArguments(arguments);
  bus_.send(reply);
  return true;
}

bool FakeModemManager::ReplyError(const QDBusMessage& message, const QString& name,
                                  const QString& text) {
  // An error is an answer too, so this also returns true and QtDBus adds no reply of its own.
  bus_.send(message.createErrorReply(name, text));
  return true;
}

QString FakeModemManager::introspect(const QString& path) const {
  if (path == kRoot) return QLatin1String(kIntrospectObjectManager);
  if (calls_.contains(path)) return QLatin1String(kIntrospectCall);
  auto modem = modems_.find(path);
  if (modem != modems_.end()) {
    // The two texts can simply be joined because neither has a node element around it.
    return QLatin1String(kIntrospectModem) +
           (modem->voice ? QLatin1String(kIntrospectVoice) : QLatin1String());
  }
  for (auto it = modems_.cbegin(); it != modems_.cend(); ++it) {
    if (SimOf(it.key()) == path) return QLatin1String(kIntrospectSim);
  }
  // An unknown path has no interfaces. The Introspect answer is then an empty node and not an
  // error.
  return {};
}

bool FakeModemManager::handleMessage(const QDBusMessage& message, const QDBusConnection&) {
  const QString path = message.path();
  const QString interface = message.interface();
  const QString member = message.member();
  const QVariantList args = message.arguments();

  // Any Call method and any Voice method except ListCalls may change something. Everything else is
  // a question, and onQuestion hears of it before it is answered.
  const bool acting =
      (interface == kVoice && member != QLatin1String("ListCalls")) || interface == kCall;
  if (!acting && onQuestion) onQuestion(path, member);

  if (interface == kIntrospectable && member == QLatin1String("Introspect")) {
    return Reply(message,
                 {QStringLiteral("<node>") + introspect(path) + QStringLiteral("</node>")});
  }
  if (interface == kObjectManager && member == QLatin1String("GetManagedObjects") &&
      path == kRoot) {
    // Only modems are listed here. A client finds calls through the Calls property, ListCalls or
    // the signals, and a SIM through its modem's Sim property.
    ObjectMap objects;
    for (auto it = modems_.cbegin(); it != modems_.cend(); ++it) {
      objects[QDBusObjectPath(it.key())] = ModemInterfaces(it.key());
    }
    return Reply(message, {MapArgument(objects)});
  }
  if (interface == kProperties) {
    // The methods of this interface take an interface name first, so it is checked once for all of
    // them, before at(0) is used as a string.
    if (args.isEmpty() || args.at(0).typeId() != QMetaType::QString) {
      return ReplyError(message, QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                        QStringLiteral("interface name expected"));
    }
    bool known = false;
    const QVariantMap properties = PropertiesOf(path, args.at(0).toString(), &known);
    if (!known) {
      return ReplyError(message, QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"),
                        QStringLiteral("no such interface here"));
    }
    if (member == QLatin1String("GetAll")) return Reply(message, {properties});
    if (member == QLatin1String("Get") && args.size() == 2 &&
        properties.contains(args.at(1).toString())) {
      // Get has to return a variant, type "v", so the value is wrapped. Unwrapped, it would go out
      // with its own type.
      return Reply(message,
                   {QVariant::fromValue(QDBusVariant(properties.value(args.at(1).toString())))});
    }
    // Set ends up here as well, as does a Get for a property that the interface does not have.
    return ReplyError(message, QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"),
                      QStringLiteral("no such property, or read-only"));
  }
  // The contains check must come first, because modems_[path] would create a modem for an unknown
  // path.
  if (interface == kVoice && modems_.contains(path) && modems_[path].voice) {
    return HandleVoice(message);
  }
  if (interface == kCall && calls_.contains(path)) return HandleCall(message);
  return ReplyError(message, QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                    QStringLiteral("no such method on this object"));
}

bool FakeModemManager::HandleVoice(const QDBusMessage& message) {
  const QString path = message.path();
  const QString member = message.member();
  // Answered before NoteActing, since it only asks. This matches how handleMessage sorts the
  // methods.
  if (member == QLatin1String("ListCalls")) {
    return Reply(message, {QVariant::fromValue(ObjectPaths(modems_[path].calls))});
  }
  NoteActing(path, member);
  // The signature check guarantees that at(0) exists and holds an object path.
  if (member == QLatin1String("DeleteCall") && message.signature() == QLatin1String("o")) {
    // The signals about the deletion are sent before the reply.
    DeleteCall(message.arguments().at(0).value<QDBusObjectPath>().path());
    return Reply(message, {});
  }
  if (member == QLatin1String("CreateCall") && message.signature() == QLatin1String("a{sv}")) {
    // A map inside a message arrives still marshalled, so it needs qdbus_cast. Without a "number"
    // entry the call gets an empty number.
    const auto properties = qdbus_cast<QVariantMap>(message.arguments().at(0));
    // The call is only created here, outgoing and in the unknown state. It starts dialing when the
    // client calls Start on it.
    const QString call = AddCall(path, kOutgoing, kCallUnknown,
                                 properties.value(QStringLiteral("number")).toString());
    return Reply(message, {QVariant::fromValue(QDBusObjectPath(call))});
  }
  // The other methods, such as HangupAll, are recorded and answered but leave the calls as they
  // are. A test that needs an effect can make it from onActingCall.
  return Reply(message, {});
}

bool FakeModemManager::HandleCall(const QDBusMessage& message) {
  const QString path = message.path();
  const QString member = message.member();
  NoteActing(path, member);
  // Start goes no further than dialing. For the other side to answer, the test itself calls
  // SetCallState.
  if (member == QLatin1String("Start")) SetCallState(path, kCallDialing);
  if (member == QLatin1String("Accept")) SetCallState(path, kCallActive);
  // A call that was hung up stays in the modem's list as terminated until DeleteCall removes it.
  if (member == QLatin1String("Hangup")) SetCallState(path, kCallTerminated);
  // The remaining methods, such as SendDtmf, are only recorded and get the same empty reply.
  return Reply(message, {});
}

}  // namespace zelkova::fakes
