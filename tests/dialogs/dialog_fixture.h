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

#include "modal_watch.h"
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
