// startup_stall_bench <zelkova-fake-feedbackd>: how long choosing the
// vibration backend holds up the program's start when the feedback daemon
// owns its bus name but does not answer (started, then stopped with
// SIGSTOP: a wedged daemon). Choosing must never wait for the answer.
#include <benchmark/benchmark.h>
#include <signal.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <cstdio>

#include "platform/linux/vibrator_choice.h"
#include "private_bus.h"

namespace {

QDBusConnection* gBus = nullptr;

void BM_ChooseVibratorWithAWedgedDaemon(benchmark::State& state) {
  for (auto _ : state) {
    auto chosen = zelkova::platform::ChooseVibrator(
        {*gBus, QStringLiteral("/nonexistent"), QStringLiteral("/nonexistent")});
    benchmark::DoNotOptimize(chosen.get());
  }
}
BENCHMARK(BM_ChooseVibratorWithAWedgedDaemon)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: startup_stall_bench <zelkova-fake-feedbackd>\n");
    return 2;
  }
  zelkova::fakes::PrivateBus bus;
  QString error;
  if (!bus.Start(&error)) {
    std::fprintf(stderr, "startup_stall_bench: %s\n", qPrintable(error));
    return 1;
  }
  QProcess daemon;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
  daemon.setProcessEnvironment(environment);
  daemon.start(QString::fromLocal8Bit(argv[1]), {});
  QDeadlineTimer deadline(10000);
  while (!daemon.readAllStandardOutput().contains("ready") && !deadline.hasExpired()) {
    daemon.waitForReadyRead(100);
  }
  if (deadline.hasExpired()) {
    std::fprintf(stderr, "startup_stall_bench: the pretend daemon did not start\n");
    return 1;
  }
  ::kill(pid_t(daemon.processId()), SIGSTOP);
  QDBusConnection connection = bus.Connect(QStringLiteral("bench"));
  gBus = &connection;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  ::kill(pid_t(daemon.processId()), SIGCONT);
  daemon.kill();
  daemon.waitForFinished();
  return 0;
}
