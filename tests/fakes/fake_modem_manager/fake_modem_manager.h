// A stand-in for ModemManager on a D-Bus of our own: modems with the Voice
// interface and their calls, driven by the caller, with the object manager,
// properties and signals a watcher of the real service sees. Methods that act
// on calls (Accept, Hangup, DeleteCall, ...) are answered and logged, so a
// test can tell that a mere watcher never used them.
#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

namespace zelkova::fakes {

// MMCallState and MMCallDirection values.
enum : int {
  kCallUnknown = 0,
  kCallDialing = 1,
  kCallRingingOut = 2,
  kCallRingingIn = 3,
  kCallActive = 4,
  kCallHeld = 5,
  kCallWaiting = 6,
  kCallTerminated = 7,
};
enum : int { kIncoming = 1, kOutgoing = 2 };

class FakeModemManager : public QDBusVirtualObject {
 public:
  explicit FakeModemManager(QDBusConnection bus);
  ~FakeModemManager() override;

  // Takes the service name and exports the object tree; false when the name
  // or the path is taken.
  bool Start();
  // Gives both up and forgets every modem and call, as a ModemManager that
  // stops does.
  void Stop();
  bool Running() const { return running_; }

  // A new modem, with the Voice interface unless `voice` is false; returns
  // its path.
  QString AddModem(bool voice = true);
  // The modem's Voice interface appears (its SIM was unlocked).
  void AddVoice(const QString& modem);
  void RemoveModem(const QString& modem);
  // A new call on `modem`; returns its path, empty when there is no such
  // modem with the Voice interface.
  QString AddCall(const QString& modem, int direction, int state, const QString& number);
  bool SetCallState(const QString& call, int state, int reason = 0);
  bool SetCallNumber(const QString& call, const QString& number);
  bool DeleteCall(const QString& call);

  QStringList Modems() const { return modems_.keys(); }
  QStringList Calls() const { return calls_.keys(); }
  // Every method that acts on a modem or a call, as "<path> <member>", in
  // the order they came.
  const QStringList& ActingCalls() const { return acting_; }
  // Told about each acting method as it comes.
  std::function<void(const QString& path, const QString& member)> onActingCall;
  // Told about every other method (a question that changes nothing).
  std::function<void(const QString& path, const QString& member)> onQuestion;

  // QDBusVirtualObject
  QString introspect(const QString& path) const override;
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

 private:
  struct Modem {
    bool voice = false;
    QStringList calls;
  };
  struct Call {
    QString modem;
    int state = kCallUnknown;
    int reason = 0;
    int direction = 0;
    QString number;
  };

  QMap<QString, QVariantMap> ModemInterfaces(const QString& path) const;
  QVariantMap CallProperties(const Call& call) const;
  QVariantMap PropertiesOf(const QString& path, const QString& interface, bool* known) const;
  void EmitPropertiesChanged(const QString& path, const QString& interface,
                             const QVariantMap& changed);
  void Emit(const QString& path, const QString& interface, const QString& name,
            const QVariantList& arguments);
  void NoteActing(const QString& path, const QString& member);
  bool Reply(const QDBusMessage& message, const QVariantList& arguments);
  bool ReplyError(const QDBusMessage& message, const QString& name, const QString& text);
  bool HandleVoice(const QDBusMessage& message);
  bool HandleCall(const QDBusMessage& message);

  QDBusConnection bus_;
  bool running_ = false;
  int nextModem_ = 0;
  int nextCall_ = 1;
  QMap<QString, Modem> modems_;
  QMap<QString, Call> calls_;
  QStringList acting_;
};

}  // namespace zelkova::fakes
