/*
 * Plays a D-Bus service for a test: the constructor claims the path and the name on a connection
 * of its own, then hands the object to its own thread. Calls arrive in handleMessage, which
 * records them under the mutex and answers with what the handler returns. The test's thread reads
 * copies of that record through Calls and WaitForCalls. The handler runs off the test's thread, so
 * state it shares with the test needs its own guard.
 */
#include "fake_dbus_service.h"

#include <QtCore/qtestsupport_core.h>

#include <QCoreApplication>
#include <QMutexLocker>
#include <QUuid>

namespace zelkova::testing {

bool WaitUntil(const std::function<bool()>& done, int ms) { return QTest::qWaitFor(done, ms); }

FakeDBusService::FakeDBusService(QString service, QString path, QString introspection,
                                 Handler handler)
    : service_(std::move(service)),
      path_(std::move(path)),
      introspection_(std::move(introspection)),
      handler_(std::move(handler)),
      connectionName_(QStringLiteral("fake-") + QUuid::createUuid().toString()) {
  // connectToBus returns an existing connection when the name is already in use, hence the UUID.
  QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName_);
  // The object is registered before the name, so whoever sees the name finds the object.
  started_ = bus.isConnected() &&
             bus.registerVirtualObject(path_, this, QDBusConnection::SubPath) &&
             bus.registerService(service_);
  // Registered from here (the registration parents a helper to this object),
  // then answering from its own thread.
  thread_.start();
  moveToThread(&thread_);
}

FakeDBusService::~FakeDBusService() {
  {
    QDBusConnection bus(connectionName_);
    bus.unregisterService(service_);
    bus.unregisterObject(path_);
  }
  QDBusConnection::disconnectFromBus(connectionName_);
  // Destroying a QThread that still runs aborts the process.
  thread_.quit();
  thread_.wait();
}

QList<QDBusMessage> FakeDBusService::Calls() const {
  QMutexLocker lock(&mutex_);
  return calls_;
}

bool FakeDBusService::WaitForCalls(int count) const {
  return WaitUntil([&] { return Calls().size() >= count; });
}

void FakeDBusService::Emit(const QString& interface, const QString& name,
                           const QVariantList& arguments) {
  QDBusMessage signal = QDBusMessage::createSignal(path_, interface, name);
  signal.setArguments(arguments);
  QDBusConnection(connectionName_).send(signal);
}

QString FakeDBusService::introspect(const QString&) const { return introspection_; }

bool FakeDBusService::handleMessage(const QDBusMessage& message,
                                    const QDBusConnection& connection) {
  if (message.interface() == QLatin1String("org.freedesktop.DBus.Introspectable")) {
    connection.send(
        message.createReply(QStringLiteral("<node>") + introspection_ + QStringLiteral("</node>")));
    return true;
  }
  {
    // Held for the append alone, so a handler may call Calls without deadlock.
    QMutexLocker lock(&mutex_);
    calls_.append(message);
  }
  QString error;
  const QVariantList reply = handler_(message, &error);
  if (message.isReplyRequired()) {
    if (error.isEmpty())
      connection.send(message.createReply(reply));
    else
      connection.send(message.createErrorReply(error, QStringLiteral("refused by the test")));
  }
  return true;
}

}  // namespace zelkova::testing
