// A feedback daemon with the haptic interface that prints every vibration
// it is asked for ("vibrate <app id> <amplitude>x<ms>..."), for trying the
// call alerts by hand on a session bus without a vibration motor.
#include <QCoreApplication>
#include <QDBusArgument>
#include <cstdio>

#include "fake_dbus_service.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  zelkova::testing::FakeDBusService daemon(
      QStringLiteral("org.sigxcpu.Feedback"), QStringLiteral("/org/sigxcpu/Feedback"),
      QStringLiteral("<interface name=\"org.sigxcpu.Feedback.Haptic\">"
                     "<method name=\"Vibrate\"><arg direction=\"in\" type=\"s\"/>"
                     "<arg direction=\"in\" type=\"a(du)\"/><arg direction=\"out\" type=\"b\"/>"
                     "</method></interface>"),
      [](const QDBusMessage& call, QString*) {
        QString line = QStringLiteral("vibrate ") + call.arguments().value(0).toString();
        const QDBusArgument pattern = call.arguments().value(1).value<QDBusArgument>();
        pattern.beginArray();
        while (!pattern.atEnd()) {
          double amplitude = 0;
          uint ms = 0;
          pattern.beginStructure();
          pattern >> amplitude >> ms;
          pattern.endStructure();
          line += QStringLiteral(" %1x%2").arg(amplitude).arg(ms);
        }
        pattern.endArray();
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
        return QVariantList{true};
      });
  if (!daemon.Started()) {
    std::fprintf(stderr, "zelkova-fake-feedbackd: cannot take org.sigxcpu.Feedback\n");
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  return QCoreApplication::exec();
}
