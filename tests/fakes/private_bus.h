// A dbus-daemon of the test's own, so that tests never touch the machine's
// system or session bus.
#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>

namespace zelkova::fakes {

class PrivateBus {
 public:
  PrivateBus() = default;
  // Disconnects every connection made by Connect and ends the daemon.
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  // Starts the daemon; false, with `error` saying why, when it does not
  // answer within a few seconds.
  bool Start(QString* error);
  // Where to reach it, for DBUS_SYSTEM_BUS_ADDRESS.
  const QString& address() const { return address_; }
  // A new connection of its own to the bus (`name` tells them apart).
  QDBusConnection Connect(const QString& name);

 private:
  QProcess daemon_;
  QString address_;
  QStringList connections_;
};

// Runs the event loop until `done` holds or `millis` have passed; returns
// `done()` at the end. Every wait of the tests goes through here.
bool WaitFor(const std::function<bool()>& done, int millis = 10000);

}  // namespace zelkova::fakes
