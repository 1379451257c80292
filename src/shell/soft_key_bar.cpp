/*
 * Builds a row of push buttons, each wired by the first member its SoftKey fills in: a menu wins
 * over an action, and an action over a callback. Touch sizing is decided while the bar is built,
 * so a bar keeps its sizes afterwards. Menu items get their height from a proxy style that raises
 * what the application's style computes.
 */
#include "shell/soft_key_bar.h"

#include <QAction>
#include <QHBoxLayout>
#include <QInputDevice>
#include <QMenu>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleOption>
#include <algorithm>

namespace zelkova {

namespace {

QPushButton* Key(QWidget* bar, const char* name, SoftKey key, Qt::Key shortcut, bool touch) {
  if (key.text.isEmpty() && key.action) key.text = key.action->text();
  auto* button = new QPushButton(key.text, bar);
  button->setObjectName(QLatin1String(name));
  // Must follow the caption: setting a button's text also replaces its shortcut with the text's
  // mnemonic.
  button->setShortcut(shortcut);
  button->setFocusPolicy(Qt::NoFocus);
  // Enter belongs to the dialog (its action key), never to a soft key.
  button->setAutoDefault(false);
  if (touch) button->setMinimumHeight(kTouchKeyHeight);
  if (key.menu) {
    if (touch) SizeMenuForTouch(key.menu);
    // Passing the flags keeps the menu a popup, since plain reparenting resets them; setMenu alone
    // would not take ownership.
    key.menu->setParent(button, key.menu->windowFlags());
    button->setMenu(key.menu);
  } else if (QAction* action = key.action) {
    // The signal reports later changes only, so the current state is copied first.
    button->setEnabled(action->isEnabled());
    QObject::connect(action, &QAction::enabledChanged, button, &QWidget::setEnabled);
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
  } else if (key.pressed) {
    QObject::connect(button, &QPushButton::clicked, bar,
                     [pressed = std::move(key.pressed)] { pressed(); });
  }
  return button;
}

// The application's style with menu items at least a key tall.
class TouchMenuStyle : public QProxyStyle {
 public:
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override {
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    // Separators keep their height; an item 30 high becomes 44, one 60 high stays 60.
    if (type == CT_MenuItem && item && item->menuItemType != QStyleOptionMenuItem::Separator) {
      result.setHeight(std::max(result.height(), kTouchKeyHeight));
    }
    return result;
  }
};

}  // namespace

bool HasTouchScreen() {
  for (const QInputDevice* device : QInputDevice::devices()) {
    if (device->type() == QInputDevice::DeviceType::TouchScreen) return true;
  }
  return false;
}

void SizeMenuForTouch(QMenu* menu) {
  if (!HasTouchScreen()) return;
  // The menu's own style, asked for no more than the items' height: a style
  // sheet's min-height is not honoured by menu items.
  auto* style = new TouchMenuStyle;
  // setStyle takes no ownership, so the menu, as parent, deletes the style.
  style->setParent(menu);
  menu->setStyle(style);
}

QWidget* CreateSoftKeyBar(QWidget* parent, SoftKey left, SoftKey right) {
  const bool touch = HasTouchScreen();
  auto* bar = new QWidget(parent);
  bar->setObjectName(QStringLiteral("softKeyBar"));
  auto* layout = new QHBoxLayout(bar);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Equal stretch halves the width between two keys; a lone left key fills the bar.
  layout->addWidget(Key(bar, "softKeyLeft", std::move(left), Qt::Key_F1, touch), 1);
  if (!right.text.isEmpty() || right.action) {
    layout->addWidget(Key(bar, "softKeyRight", std::move(right), Qt::Key_F2, touch), 1);
  }
  return bar;
}

}  // namespace zelkova
