/*
 * Runs a private dbus-daemon as a child process: Start must succeed before Connect, which uses the
 * address that Start reads from the daemon's output.
 */
#include "private_bus.h"

#include <QtCore/qtestsupport_core.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace zelkova::fakes {

PrivateBus::~PrivateBus() {
  for (const QString& name : connections_) QDBusConnection::disconnectFromBus(name);
  // A daemon that ignores terminate for five seconds is killed; the last wait lets QProcess see it
  // end.
  if (daemon_.state() != QProcess::NotRunning) {
    daemon_.terminate();
    if (!daemon_.waitForFinished(5000)) daemon_.kill();
    daemon_.waitForFinished(5000);
  }
}

// With --nofork the daemon stays our direct child, so daemon_ can watch and stop it.
bool PrivateBus::Start(QString* error) {
  // The session configuration lets anyone own any name, as a test needs.
  daemon_.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--session"), QStringLiteral("--nofork"),
                 QStringLiteral("--print-address=1")});
  if (!daemon_.waitForStarted(5000)) {
    *error = QStringLiteral("dbus-daemon did not start: ") + daemon_.errorString();
    return false;
  }
  QDeadlineTimer deadline(10000);
  QByteArray output;
  // The address may come in pieces, so read up to a newline, the deadline or the daemon's exit.
  while (!output.contains('\n') && !deadline.hasExpired()) {
    if (daemon_.waitForReadyRead(int(deadline.remainingTime()))) output += daemon_.readAll();
    if (daemon_.state() == QProcess::NotRunning) break;
  }
  if (!output.contains('\n')) {
    *error = QStringLiteral("dbus-daemon gave no address: ") +
             QString::fromLocal8Bit(daemon_.readAllStandardError());
    return false;
  }
  address_ = QString::fromUtf8(output.left(output.indexOf('\n'))).trimmed();
  return true;
}

QDBusConnection PrivateBus::Connect(const QString& name) {
  // Qt keeps connections by name, so the destructor needs each name to close them.
  connections_.append(name);
  return QDBusConnection::connectToBus(address_, name);
}

bool WaitFor(const std::function<bool()>& done, int millis) {
  return QTest::qWaitFor(done, millis);
}

}  // namespace zelkova::fakes
