// The caller popup on a real X server: the shape cuts the picture's key
// colour away, and showing the popup leaves the active window active.
#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include "skin/caller_popup.h"
#include "skin_files.h"

namespace zelkova {
namespace {

// Differs from the magenta key colour, so a hole that still painted the key itself would fail the
// comparison.
const QColor kBehind(34, 170, 102);

// Each test starts with a plain coloured window of its own that covers the primary screen and is
// active; what shows through the popup, and what keeps the focus, is judged against it.
class X11Popup : public ::testing::Test {
 protected:
  void SetUp() override {
    behind_.setGeometry(QGuiApplication::primaryScreen()->geometry());
    QPalette palette;
    palette.setColor(QPalette::Window, kBehind);
    behind_.setPalette(palette);
    behind_.setAutoFillBackground(true);
    behind_.show();
    behind_.activateWindow();
    // A fatal failure here skips the test body, which would mean nothing if no window of ours were
    // active to begin with.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&behind_));
  }
  QImage Screen() {
    QTest::qWait(300);  // let the server composite the new window
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
  }
  QWidget behind_;
};

TEST_F(X11Popup, ShapeShowsWhatIsBehindWhereThePictureHasItsKeyColour) {
  CallerPopup popup(kModernOs);
  popup.LoadSkin(QStringLiteral(ZELKOVA_SKINS_DIR "/Bubble.cfg"));
  popup.ShowCall(QStringLiteral("北京市"), QStringLiteral("13800138000"));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(popup.window()));
  const QImage screen = Screen();
  const QImage picture(QStringLiteral(ZELKOVA_SKINS_DIR "/Bubble.bmp"));
  // Widget geometry indexes the screenshot directly, which fits when the primary screen starts at
  // (0, 0) and one logical pixel is one image pixel.
  const QPoint origin = popup.window()->geometry().topLeft();
  // Also catches a picture that failed to load, whose pixelColor would be an invalid colour.
  ASSERT_EQ(picture.pixelColor(0, 0), QColor(Qt::magenta));
  int cut = 0;
  int shown = 0;
  for (int y = 0; y < picture.height(); y += 3) {
    for (int x = 0; x < picture.width(); x += 3) {
      const QColor onScreen = screen.pixelColor(origin + QPoint(x, y));
      if (picture.pixelColor(x, y) == QColor(Qt::magenta)) {
        EXPECT_EQ(onScreen, kBehind) << x << "," << y;
        ++cut;
      } else if (onScreen != kBehind) {
        ++shown;
      }
    }
  }
  // The counts keep the loop from passing on nothing: no sampled key pixel leaves cut at 0, and a
  // popup that never reached the screen leaves shown at 0.
  EXPECT_GT(cut, 10);
  EXPECT_GT(shown, 100);
  popup.HideCall();
}

TEST_F(X11Popup, ShowCallLeavesTheActiveWindowActive) {
  CallerPopup popup(kModernOs);
  popup.LoadSkin(QString());
  popup.ShowCall(QStringLiteral("北京市"), QStringLiteral("13800138000"));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(popup.window()));
  // Gives a late activation time to arrive before the check that none happened.
  QTest::qWait(200);
  EXPECT_EQ(QApplication::activeWindow(), &behind_);
  EXPECT_TRUE(popup.window()->isVisible());
  popup.HideCall();
}

// Real input through the X server, as a user's.
bool Xdotool(const QStringList& arguments) {
  // Blocks until xdotool exits, so its events are handled in the caller's next wait; a program
  // that cannot start gives a negative code and so false.
  return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

class KeyCounter : public QObject {
 public:
  int keys = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) ++keys;
    // False lets the event go on to the window, so counting changes nothing.
    return false;
  }
};

TEST_F(X11Popup, AClickHidesThePopupThatNeverTookTheFocus) {
  CallerPopup popup(kModernOs);
  popup.LoadSkin(QString());
  popup.ShowCall(QStringLiteral("北京市"), QStringLiteral("13800138000"));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(popup.window()));
  QTest::qWait(200);
  // Away from the key colour of the pill's corners.
  const QPoint inside = popup.window()->geometry().center();
  ASSERT_TRUE(Xdotool(
      {"mousemove", QString::number(inside.x()), QString::number(inside.y()), "click", "1"}));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !popup.window()->isVisible(); }, 3000));
}

TEST_F(X11Popup, KeysStayWithTheActiveWindowUntilThePopupHasTheFocus) {
  CallerPopup popup(kModernOs);
  popup.LoadSkin(QString());
  KeyCounter counter;
  behind_.installEventFilter(&counter);
  popup.ShowCall(QStringLiteral("北京市"), QStringLiteral("13800138000"));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(popup.window()));
  ASSERT_TRUE(Xdotool({"key", "a"}));
  // Proves the first key was delivered before visibility is checked; otherwise the popup could
  // look unaffected merely because the key was still on its way.
  ASSERT_TRUE(QTest::qWaitFor([&] { return counter.keys > 0; }, 3000));
  EXPECT_TRUE(popup.window()->isVisible());

  popup.window()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(popup.window()));
  ASSERT_TRUE(Xdotool({"key", "a"}));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !popup.window()->isVisible(); }, 3000));
}

}  // namespace
}  // namespace zelkova

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Must exist before RUN_ALL_TESTS, which builds the fixture's widget anew for each test.
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
