// One D-Bus signal followed with a typed handler. QtDBus has no functor
// form of QDBusConnection::connect: it calls a receiver's method named by
// signature. That method is this object's own received signal, named from
// its member pointer, so users connect to received like any Qt signal.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>

class QDBusMessage;

namespace zelkova::platform {

// Which signals to hear. An empty path hears every object of the service.
struct DBusSignalMatch {
  QString service;  // heard only from the current owner of this name
  QString path;
  QString interface;
  QString name;
  QStringList arguments;  // string arguments that must match, in order
};

class DBusSignal final : public QObject {
  Q_OBJECT

 public:
  // Follows at once; Following() tells whether the bus took the match.
  DBusSignal(QDBusConnection bus, DBusSignalMatch match, QObject* parent = nullptr);
  ~DBusSignal() override;

  bool Following() const { return following_; }
  // Stops hearing the signal; safe from a handler of received.
  void Stop();

 signals:
  void received(const QDBusMessage& message);

 private:
  QDBusConnection bus_;
  const DBusSignalMatch match_;
  bool following_ = false;
};

}  // namespace zelkova::platform
