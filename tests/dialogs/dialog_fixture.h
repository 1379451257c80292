// Helpers of the dialog tests: named table rows, files written byte for
// byte, and handling the modal windows a dialog opens.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QMessageBox>
#include <QString>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>

#include "table_rows.h"

// Failure output shows texts as text.
inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace zelkova::testing {

inline bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// UTF-16LE bytes of `text`, without a byte-order mark.
inline QByteArray Utf16Le(const QString& text) {
  QByteArray bytes;
  for (QChar c : text) {
    bytes.append(char(c.unicode() & 0xFF));
    bytes.append(char(c.unicode() >> 8));
  }
  return bytes;
}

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

// Presses a key in `window` (a soft key's F1/F2 among them) and waits, up
// to 5 s, until `done` holds: a soft key shows itself pressed for a moment
// before it acts.
inline void PressAndWait(QWidget* window, Qt::Key key, const std::function<bool()>& done) {
  // Soft keys are shortcuts: they work in the active window only.
  EXPECT_TRUE(QTest::qWaitForWindowActive(window->window()));
  QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, key);
  (void)QTest::qWaitFor(done, 5000);
}

// A message box's caption, text and icon.
struct SeenMessage {
  QString caption;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  int count = 0;
};

// Closes every message box that comes up (with OK) and records the last.
inline std::function<bool(QWidget*)> CloseMessageBoxes(SeenMessage& seen) {
  return [&seen](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box) return false;
    seen.caption = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    ++seen.count;
    box->done(QMessageBox::Ok);
    return false;  // keep watching: a test may bring up several
  };
}

}  // namespace zelkova::testing
