// The two soft keys at the bottom of a dialog, as the main window has them:
// F1 presses the left one, F2 the right one. They never take the focus, so
// the dialog's controls keep their tab order.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace zelkova {

// A bar of two buttons named "softKeyLeft" and "softKeyRight" (a right text
// that is empty leaves the right key out). The caller lays the bar out.
QWidget* CreateSoftKeyBar(QWidget* parent, const QString& leftText, std::function<void()> left,
                          const QString& rightText, std::function<void()> right);

}  // namespace zelkova
