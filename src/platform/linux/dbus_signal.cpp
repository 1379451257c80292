#include "platform/linux/dbus_signal.h"

#include <QDBusMessage>
#include <QMetaMethod>
#include <utility>

namespace zelkova::platform {
namespace {

// What SIGNAL() would write for received, taken from the member pointer so a
// change to the signal cannot leave a stale string behind.
const QByteArray& ReceivedSignature() {
  static const QByteArray signature =
      QByteArray::number(QSIGNAL_CODE) +
      QMetaMethod::fromSignal(&DBusSignal::received).methodSignature();
  return signature;
}

}  // namespace

DBusSignal::DBusSignal(QDBusConnection bus, DBusSignalMatch match, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), match_(std::move(match)) {
  following_ = bus_.connect(match_.service, match_.path, match_.interface, match_.name,
                            match_.arguments, QString(), this, ReceivedSignature().constData());
}

DBusSignal::~DBusSignal() { Stop(); }

void DBusSignal::Stop() {
  if (!std::exchange(following_, false)) return;
  bus_.disconnect(match_.service, match_.path, match_.interface, match_.name, match_.arguments,
                  QString(), this, ReceivedSignature().constData());
}

}  // namespace zelkova::platform
