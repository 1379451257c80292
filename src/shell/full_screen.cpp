/*
 * Compares the available width of the window's screen with the limit: 480 maximises, 481 leaves
 * the window alone.
 */
#include "shell/full_screen.h"

#include <QScreen>
#include <QWidget>

namespace zelkova {

void InitDialogFullScreen(QWidget* window) {
  if (!window) return;
  const QScreen* screen = window->screen();
  if (screen && screen->availableGeometry().width() <= kSmallScreenWidth) {
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
  }
}

}  // namespace zelkova
