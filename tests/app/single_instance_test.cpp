#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "platform/linux/local_single_instance.h"

namespace zelkova::platform {
namespace {

using Claim = SingleInstance::Claim;

constexpr int kDeadlineMillis = 10'000;

// Runs `work` on another thread while this one serves the event loop, for at
// most kDeadlineMillis. Nothing when it has not finished by then: the thread
// is left running (what it uses lives on the heap or in its own copies), so
// the test fails instead of hanging.
template <typename Result>
std::optional<Result> RunBesideEventLoop(std::function<Result()> work) {
  struct State {
    std::atomic<bool> done = false;
    Result result{};
  };
  auto state = std::make_shared<State>();
  QThread* thread = QThread::create([state, work = std::move(work)] {
    state->result = work();
    state->done = true;
  });
  thread->start();
  if (!QTest::qWaitFor([&] { return state->done.load(); }, kDeadlineMillis)) return std::nullopt;
  thread->wait();
  delete thread;
  return state->result;
}

class SingleInstanceTest : public ::testing::Test {
 protected:
  QString name() const { return dir.path() + "/instance"; }

  // A later start runs its blocking hand-over on another thread while this
  // one serves the first instance's event loop.
  std::optional<Claim> ClaimFromAnotherProcess() {
    return RunBesideEventLoop<Claim>([path = name()] {
      LocalSingleInstance second(path);
      return second.ClaimOrSignal();
    });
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
  const auto answered = RunBesideEventLoop<bool>([path = name().toLocal8Bit()] {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    // The answer may never come; the read gives up rather than block.
    const timeval limit{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    memcpy(address.sun_path, path.constData(), size_t(path.size()));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      const char request[] = "quit\n";
      [[maybe_unused]] ssize_t n = ::write(fd, request, sizeof request - 1);
      char answer[8];
      [[maybe_unused]] ssize_t r = ::read(fd, answer, sizeof answer);
    }
    ::close(fd);
    return true;
  });
  ASSERT_TRUE(answered.has_value()) << "the peer did not finish in time";
  EXPECT_TRUE(*answered) << "no socket for the peer";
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
