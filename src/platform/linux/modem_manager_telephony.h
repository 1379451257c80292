// Telephone lines over ModemManager on the system bus: every modem with the
// Voice interface is a line, followed from whenever it (or ModemManager
// itself) appears until it goes. Only watches: never answers, hangs up or
// deletes a call.
#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <map>
#include <vector>

#include "platform/telephony.h"

class QDBusMessage;
class QDBusServiceWatcher;

namespace zelkova::platform {

class DBusSignal;

inline constexpr char kModemManagerService[] = "org.freedesktop.ModemManager1";

class ModemManagerTelephony : public QObject, public Telephony {
  Q_OBJECT
 public:
  // `bus` is where ModemManager lives: the system bus, or a test's own.
  explicit ModemManagerTelephony(QDBusConnection bus = QDBusConnection::systemBus());
  ~ModemManagerTelephony() override;

  bool Initialize(LineCallback callback) override;
  int LineCount() const override { return int(lines_.size()); }
  bool GetCallInfo(CallHandle call, LineCallInfo& info) const override;
  void DeallocateCall(CallHandle call) override;
  void Shutdown() override;

  // Calls known now, deallocated or not.
  int CallCount() const { return int(calls_.size()); }

 private:
  struct Call {
    QString path;
    QString linePath;
    int state = -1;  // not known yet
    int direction = 0;
    QString number;
    bool propertiesRead = false;
    int reportedState = -1;  // the last state whose line states went out
    bool ended = false;      // disconnected and idle were reported
    bool announced = false;
    QString announcedNumber;
    bool gone = false;  // deleted: no owner left
  };

  void Subscribe();
  void Unsubscribe();
  void OnInterfacesAdded(const QDBusMessage& message);
  void OnInterfacesRemoved(const QDBusMessage& message);
  void OnCallAdded(const QDBusMessage& message);
  void OnCallDeleted(const QDBusMessage& message);
  void OnCallStateChanged(const QDBusMessage& message);
  void OnCallPropertiesChanged(const QDBusMessage& message);
  void OnServiceOwnerChanged(const QString& oldOwner, const QString& newOwner);
  void Discover();
  void AddLine(const QString& linePath, const QVariantMap& voiceProperties);
  void RemoveLine(const QString& linePath);
  void DropAllLines();
  void AddCall(const QString& callPath, const QString& linePath);
  void EndCall(CallHandle handle);
  void UpdateCall(CallHandle handle, const QVariantMap& properties);
  void Evaluate(CallHandle handle);
  // Reports to the callback; false when the call is gone afterwards (or the
  // lines were shut down meanwhile).
  bool Deliver(CallHandle handle, LineMessage message, quint32 param1);
  Call* Find(CallHandle handle);
  CallHandle HandleOf(const QString& callPath) const;
  void ForgetPath(const QString& callPath, CallHandle handle);

  QDBusConnection bus_;
  LineCallback callback_;
  QDBusServiceWatcher* watcher_ = nullptr;
  std::vector<DBusSignal*> signals_;  // children, while following
  // Bumped whenever the lines are dropped, so answers to questions asked of
  // an earlier ModemManager are ignored.
  quint64 generation_ = 0;
  QSet<QString> lines_;
  std::map<CallHandle, Call> calls_;
  QHash<QString, CallHandle> callByPath_;
  CallHandle nextHandle_ = 1;
};

}  // namespace zelkova::platform
