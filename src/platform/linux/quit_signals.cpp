/*
 * Turns SIGTERM and SIGINT into a call of onQuit_ from the event loop. The handler writes one byte
 * into a socket pair; a notifier on the other end drains it and runs the callback as ordinary
 * code. The pair belongs to the whole process, so an object made while another holds it stays
 * inert and its destructor changes nothing.
 */
#include "platform/quit_signals.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

namespace zelkova::platform {

namespace {

// The handler may only do async-signal-safe things: it writes one byte into
// a socket pair whose other end the event loop watches.
int gSignalPipe[2] = {-1, -1};

// write may change errno, which the interrupted code could be about to read.
void OnSignal(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] ssize_t n = ::write(gSignalPipe[0], &byte, 1);
  errno = saved;
}

constexpr int kSignals[] = {SIGTERM, SIGINT};

}  // namespace

QuitSignals::QuitSignals(std::function<void()> onQuit, QObject* parent)
    : QObject(parent), onQuit_(std::move(onQuit)) {
  if (gSignalPipe[0] != -1) return;
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, gSignalPipe) != 0) {
    gSignalPipe[0] = gSignalPipe[1] = -1;
    return;
  }
  notifier_ = new QSocketNotifier(gSignalPipe[1], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] {
    char buffer[16];
    while (::read(gSignalPipe[1], buffer, sizeof buffer) > 0) {
    }
    if (onQuit_) onQuit_();
  });
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : kSignals) ::sigaction(signal, &action, nullptr);
}

QuitSignals::~QuitSignals() {
  if (!notifier_) return;
  // Default handling returns before the sockets close, so the handler cannot write to a closed
  // descriptor.
  for (int signal : kSignals) std::signal(signal, SIG_DFL);
  delete notifier_;
  notifier_ = nullptr;
  ::close(gSignalPipe[0]);
  ::close(gSignalPipe[1]);
  gSignalPipe[0] = gSignalPipe[1] = -1;
}

}  // namespace zelkova::platform
