#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>

#include "platform/linux/local_single_instance.h"

namespace zelkova::platform {
namespace {

using Claim = SingleInstance::Claim;

class SingleInstanceTest : public ::testing::Test {
 protected:
  QString name() const { return dir.path() + "/instance"; }

  // A later start runs its blocking hand-over on another thread while this
  // one serves the first instance's event loop.
  Claim ClaimFromAnotherProcess() {
    std::atomic<bool> done = false;
    Claim claim = Claim::Failed;
    std::unique_ptr<QThread> later(QThread::create([&] {
      LocalSingleInstance second(name());
      claim = second.ClaimOrSignal();
      done = true;
    }));
    later->start();
    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    later->wait();
    return claim;
  }

  QTemporaryDir dir;
};

TEST_F(SingleInstanceTest, SecondStartAsksTheFirstToShowItsWindow) {
  LocalSingleInstance first(name());
  int shows = 0;
  first.onShowRequested = [&] { ++shows; };
  ASSERT_EQ(first.ClaimOrSignal(), Claim::First);
  EXPECT_EQ(ClaimFromAnotherProcess(), Claim::Other);
  EXPECT_EQ(shows, 1);
  EXPECT_EQ(ClaimFromAnotherProcess(), Claim::Other);
  EXPECT_EQ(shows, 2);
}

TEST_F(SingleInstanceTest, FirstAgainOnceTheFirstHasEnded) {
  {
    LocalSingleInstance first(name());
    ASSERT_EQ(first.ClaimOrSignal(), Claim::First);
  }
  LocalSingleInstance next(name());
  EXPECT_EQ(next.ClaimOrSignal(), Claim::First);
}

TEST_F(SingleInstanceTest, SocketLeftByACrashedInstanceIsTakenOver) {
  // A bound socket nobody listens on, as a killed instance leaves it.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  const QByteArray path = name().toLocal8Bit();
  ASSERT_LT(size_t(path.size()), sizeof address.sun_path);
  memcpy(address.sun_path, path.constData(), size_t(path.size()));
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);

  LocalSingleInstance first(name());
  int shows = 0;
  first.onShowRequested = [&] { ++shows; };
  EXPECT_EQ(first.ClaimOrSignal(), Claim::First);
  EXPECT_EQ(ClaimFromAnotherProcess(), Claim::Other);
  EXPECT_EQ(shows, 1);
}

TEST_F(SingleInstanceTest, OtherRequestsShowNothing) {
  LocalSingleInstance first(name());
  int shows = 0;
  first.onShowRequested = [&] { ++shows; };
  ASSERT_EQ(first.ClaimOrSignal(), Claim::First);
  std::atomic<bool> done = false;
  std::unique_ptr<QThread> peer(QThread::create([&] {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray path = name().toLocal8Bit();
    memcpy(address.sun_path, path.constData(), size_t(path.size()));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      const char request[] = "quit\n";
      [[maybe_unused]] ssize_t n = ::write(fd, request, sizeof request - 1);
      char answer[8];
      [[maybe_unused]] ssize_t r = ::read(fd, answer, sizeof answer);
    }
    ::close(fd);
    done = true;
  }));
  peer->start();
  while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  peer->wait();
  EXPECT_EQ(shows, 0);
}

TEST(SingleInstanceName, LivesInTheRuntimeFolderWhenThereIsOne) {
  QTemporaryDir runtime;
  const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
  qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
  EXPECT_EQ(LocalSingleInstance::DefaultServerName(),
            runtime.path() + "/zelkova-ZELKOVA_EXE_MUTEX");
  qputenv("XDG_RUNTIME_DIR", "");
  EXPECT_EQ(LocalSingleInstance::DefaultServerName(),
            QStringLiteral("zelkova-ZELKOVA_EXE_MUTEX-%1").arg(::getuid()));
  qputenv("XDG_RUNTIME_DIR", saved);
}

}  // namespace
}  // namespace zelkova::platform
