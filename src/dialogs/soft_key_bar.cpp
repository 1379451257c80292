/*
 * Builds a row of one or two buttons of equal stretch, whose clicks and F1/F2 shortcuts run the
 * callbacks handed in by the caller.
 */
#include "dialogs/soft_key_bar.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace zelkova {

namespace {

QPushButton* SoftKey(QWidget* bar, const char* name, const QString& text, Qt::Key key,
                     std::function<void()> action) {
  auto* button = new QPushButton(text, bar);
  button->setObjectName(QLatin1String(name));
  button->setShortcut(key);
  button->setFocusPolicy(Qt::NoFocus);
  // Enter belongs to the dialog (its action key), never to a soft key.
  button->setAutoDefault(false);
  // The connection owns the callback and, with `bar` as its context, ends when the bar is
  // destroyed, so whatever the callback refers to must live as long as the bar.
  QObject::connect(button, &QPushButton::clicked, bar, [action = std::move(action)] { action(); });
  return button;
}

}  // namespace

QWidget* CreateSoftKeyBar(QWidget* parent, const QString& leftText, std::function<void()> left,
                          const QString& rightText, std::function<void()> right) {
  auto* bar = new QWidget(parent);
  bar->setObjectName(QStringLiteral("softKeyBar"));
  auto* layout = new QHBoxLayout(bar);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(SoftKey(bar, "softKeyLeft", leftText, Qt::Key_F1, std::move(left)), 1);
  // Without a right key the left one is alone in the layout and takes the full width.
  if (!rightText.isEmpty()) {
    layout->addWidget(SoftKey(bar, "softKeyRight", rightText, Qt::Key_F2, std::move(right)), 1);
  }
  return bar;
}

}  // namespace zelkova
