// popup_snapshot <skin.cfg> <number> <place> <out.png>: draws the caller
// popup with these texts exactly as the program does, on the same X server,
// so a test can compare the program's popup with it pixel for pixel.
#include <QApplication>
#include <QImage>
#include <QTest>
#include <cstdio>

#include "skin/caller_popup.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 5) {
    std::fprintf(stderr, "usage: popup_snapshot <skin.cfg> <number> <place> <out.png>\n");
    return 2;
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
