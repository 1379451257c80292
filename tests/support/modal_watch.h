// Driving the modal windows a test opens: they run their own event loop, so
// a timer watches for them from inside it.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace zelkova::testing {

// Waits (up to 10 s) in whatever event loop runs for a modal window other
// than `except`, and hands it to `handle`, which must close it (or return
// false to wait for the next one). After the deadline every modal window is
// closed, so a test never hangs, and timedOut() says so. Watching ends with
// the object.
class ModalWatch {
 public:
  explicit ModalWatch(std::function<bool(QWidget*)> handle, QWidget* except = nullptr)
      : handle_(std::move(handle)), except_(except), deadline_(10000) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    timer_.start(10);
  }
  ModalWatch(const ModalWatch&) = delete;
  ModalWatch& operator=(const ModalWatch&) = delete;

  bool handled() const { return handled_; }
  bool timedOut() const { return timedOut_; }

 private:
  void Tick() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != except_ && modal->isVisible() && handle_(modal)) {
      handled_ = true;
      timer_.stop();
      return;
    }
    if (!deadline_.hasExpired()) return;
    timedOut_ = true;
    timer_.stop();
    while (QWidget* open = QApplication::activeModalWidget()) {
      if (open == except_) break;
      open->close();
      if (QApplication::activeModalWidget() == open) break;
    }
  }

  std::function<bool(QWidget*)> handle_;
  QWidget* const except_;
  QDeadlineTimer deadline_;
  QTimer timer_;
  bool handled_ = false;
  bool timedOut_ = false;
};

// Runs a dialog modally through `run` (its static Run) while `steps` drive
// it once it is up; `steps` must end it. Returns what `run` returned.
template <typename Dialog>
int RunDriven(const std::function<int()>& run, const std::function<void(Dialog*)>& steps) {
  ModalWatch watch([&](QWidget* modal) {
    auto* dialog = qobject_cast<Dialog*>(modal);
    if (!dialog) return false;
    steps(dialog);
    return true;
  });
  const int result = run();
  EXPECT_TRUE(watch.handled());
  EXPECT_FALSE(watch.timedOut());
  return result;
}

}  // namespace zelkova::testing
