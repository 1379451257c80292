// Full-screen windows on a phone, natural size on a desktop: every dialog
// and the main window call this once they are built.
#pragma once

class QWidget;

namespace zelkova {

// Screens up to this wide are phones.
inline constexpr int kSmallScreenWidth = 480;

// Maximises `window` when its screen is a phone's; leaves it alone otherwise.
void InitDialogFullScreen(QWidget* window);

}  // namespace zelkova
