// A feedback daemon with the haptic interface that prints every vibration
// it is asked for ("vibrate <app id> <amplitude>x<ms>..."), for trying the
// call alerts by hand on a session bus without a vibration motor.
#include <QCoreApplication>
#include <QDBusArgument>
#include <cstdio>

#include "fake_dbus_service.h"
#include "feedbackd_haptic.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  zelkova::testing::FakeDBusService daemon(
      QStringLiteral("org.sigxcpu.Feedback"), QStringLiteral("/org/sigxcpu/Feedback"),
      zelkova::testing::kHapticXml, [](const QDBusMessage& call, QString*) {
        QString line = QStringLiteral("vibrate ") + call.arguments().value(0).toString();
        for (const zelkova::testing::Step& step : zelkova::testing::Pattern(call)) {
          line += QStringLiteral(" %1x%2").arg(step.amplitude).arg(step.milliseconds);
        }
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
