// call_popup_bench <zelkova> <appdir> [calls] [memory calls]: how long the
// real program takes from a ringing call appearing on D-Bus to its caller
// popup being mapped on the X server, and whether its memory grows with
// calls.
//
// This process plays ModemManager on a dbus-daemon of its own and watches
// the X server (DISPLAY) for the popup's MapNotify: the time runs from just
// before the fake sends CallAdded (the number is in the call's properties) to
// the MapNotify read here. Each call is then answered (popup unmapped), ended
// and deleted. Prints the median and worst of `calls` calls (default 50),
// then the program's resident memory before and after `memory calls` more
// (default 1000).
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "fake_modem_manager.h"
#include "private_bus.h"

namespace {

using zelkova::fakes::FakeModemManager;

[[noreturn]] void Die(const char* why) {
  std::fprintf(stderr, "call_popup_bench: %s\n", why);
  std::exit(1);
}

// Top-level windows being mapped and unmapped on the X server.
class MapWatcher {
 public:
  MapWatcher() : connection_(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(connection_)) Die("no X server at DISPLAY");
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
  }
  ~MapWatcher() { xcb_disconnect(connection_); }

  // The next map (or unmap) of `window` (any window when 0); runs the Qt
  // event loop meanwhile, since this process also answers the program's
  // D-Bus questions. Returns the window, 0 when `millis` passed first.
  xcb_window_t Next(bool mapped, xcb_window_t window, int millis) {
    QDeadlineTimer deadline(millis);
    while (!deadline.hasExpired()) {
      while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        const uint8_t type = event->response_type & 0x7F;
        xcb_window_t seen = 0;
        if (mapped && type == XCB_MAP_NOTIFY) {
          seen = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
        } else if (!mapped && type == XCB_UNMAP_NOTIFY) {
          seen = reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window;
        }
        std::free(event);
        if (seen != 0 && (window == 0 || seen == window)) return seen;
      }
      if (xcb_connection_has_error(connection_)) Die("lost the X server");
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      QThread::usleep(100);
    }
    return 0;
  }

 private:
  xcb_connection_t* connection_;
};

long ResidentKiB(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 3) Die("usage: call_popup_bench <zelkova> <appdir> [calls] [memory calls]");
  const QString zelkova = QString::fromLocal8Bit(argv[1]);
  const QString appdir = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
  const int calls = argc > 3 ? std::atoi(argv[3]) : 50;
  const int memoryCalls = argc > 4 ? std::atoi(argv[4]) : 1000;

  zelkova::fakes::PrivateBus bus;
  QString error;
  if (!bus.Start(&error)) Die(qPrintable(error));
  FakeModemManager mm(bus.Connect(QStringLiteral("bench-mm")));
  if (!mm.Start()) Die("cannot take the ModemManager name");
  bool listening = false;
  mm.onQuestion = [&](const QString&, const QString& member) {
    if (member == QLatin1String("GetManagedObjects")) listening = true;
  };
  MapWatcher watcher;

  // The program in a home of its own, hidden at start so only the popup maps.
  QTemporaryDir home;
  QDir(home.path()).mkpath(QStringLiteral(".config/zelkova"));
  QDir(home.path()).mkpath(QStringLiteral("run"));
  QFile(home.filePath(QStringLiteral("run")))
      .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QFile settings(home.filePath(QStringLiteral(".config/zelkova/settings.reg")));
  if (!settings.open(QIODevice::WriteOnly)) Die("cannot write the settings");
  settings.write(
      "[Software\\Zelkova]\n\"CallShow\"=dword:00000001\n\"StartHide\"=dword:00000001\n");
  settings.close();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("HOME"), home.path());
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
  env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
  env.insert(QStringLiteral("ZELKOVA_HOME"), appdir);
  env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), bus.address());
  env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
  env.remove(QStringLiteral("QT_QPA_PLATFORM"));
  env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  QProcess program;
  program.setProcessEnvironment(env);
  program.setProcessChannelMode(QProcess::ForwardedChannels);
  program.start(zelkova, {});
  if (!program.waitForStarted(10000)) Die("zelkova did not start");
  QDeadlineTimer ready(20000);
  while (!listening && !ready.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  if (!listening) Die("zelkova never asked for modems");
  const QString modem = mm.AddModem();

  xcb_window_t popup = 0;
  auto oneCall = [&](const QString& number) -> qint64 {
    QElapsedTimer clock;
    clock.start();
    const QString call =
        mm.AddCall(modem, zelkova::fakes::kIncoming, zelkova::fakes::kCallRingingIn, number);
    const xcb_window_t mapped = watcher.Next(true, popup, 5000);
    const qint64 nanos = clock.nsecsElapsed();
    if (mapped == 0) Die("the popup was not mapped within 5 s");
    popup = mapped;
    mm.SetCallState(call, zelkova::fakes::kCallActive);
    if (watcher.Next(false, popup, 5000) == 0) Die("the popup was not unmapped within 5 s");
    mm.SetCallState(call, zelkova::fakes::kCallTerminated);
    mm.DeleteCall(call);
    return nanos;
  };

  std::vector<double> millis;
  for (int i = 0; i < calls; ++i) {
    millis.push_back(oneCall(QStringLiteral("139%1").arg(10000000 + i * 7919)) / 1e6);
  }
  std::vector<double> sorted = millis;
  std::sort(sorted.begin(), sorted.end());
  const double median = sorted.empty() ? 0
                        : sorted.size() % 2
                            ? sorted[sorted.size() / 2]
                            : (sorted[sorted.size() / 2 - 1] + sorted[sorted.size() / 2]) / 2;
  std::printf(
      "call popup: ringing call on D-Bus -> popup mapped (MapNotify), %d calls: "
      "median %.1f ms, best %.1f ms, worst %.1f ms\n",
      calls, median, sorted.empty() ? 0 : sorted.front(), sorted.empty() ? 0 : sorted.back());

  const long before = ResidentKiB(program.processId());
  for (int i = 0; i < memoryCalls; ++i) {
    oneCall(QStringLiteral("1%1").arg(3000000000LL + i * 104729LL));
  }
  // Give the program a moment to finish with the last call.
  QDeadlineTimer settle(500);
  while (!settle.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  const long after = ResidentKiB(program.processId());
  std::printf(
      "call popup: resident memory %ld KiB before and %ld KiB after %d more calls "
      "(%+ld KiB)\n",
      before, after, memoryCalls, after - before);
  std::fflush(stdout);

  program.terminate();
  if (!program.waitForFinished(10000)) program.kill();
  return 0;
}
