// popup_snapshot <skin.cfg> <number> <place> <out.png> [overlay scale]:
// draws the caller popup with these texts exactly as the program does, on the
// same display, so a test can compare the program's popup with it pixel for
// pixel: its window, or with a scale the picture its overlay gets from an
// output of that scale.
#include <QApplication>
#include <QImage>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/fake/fake_caller_overlay.h"
#include "skin/caller_popup.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 5 && argc != 6) {
    std::fprintf(stderr,
                 "usage: popup_snapshot <skin.cfg> <number> <place> <out.png> [overlay scale]\n");
    return 2;
  }
  if (argc == 6) {
    zelkova::platform::FakeCallerOverlay overlay;
    zelkova::CallerPopup popup(6, &overlay, false);
    popup.LoadSkin(QString::fromLocal8Bit(argv[1]));
    popup.ShowCall(QString::fromUtf8(argv[3]), QString::fromUtf8(argv[2]));
    const int scale = std::clamp(std::atoi(argv[5]), 1, 8);
    if (!overlay.Rendered(scale).save(QString::fromLocal8Bit(argv[4]))) {
      std::fprintf(stderr, "popup_snapshot: cannot write %s\n", argv[4]);
      return 1;
    }
    return 0;
  }
  zelkova::CallerPopup popup(6);
  popup.LoadSkin(QString::fromLocal8Bit(argv[1]));
  popup.ShowCall(QString::fromUtf8(argv[3]), QString::fromUtf8(argv[2]));
  if (!popup.window() || !QTest::qWaitForWindowExposed(popup.window(), 10000)) {
    std::fprintf(stderr, "popup_snapshot: the popup was never shown\n");
    return 1;
  }
  if (!popup.window()->grab().toImage().save(QString::fromLocal8Bit(argv[4]))) {
    std::fprintf(stderr, "popup_snapshot: cannot write %s\n", argv[4]);
    return 1;
  }
  return 0;
}
