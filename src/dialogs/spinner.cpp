/*
 * Draws and drives a one-line picker over a list of texts with attached data, of which one entry
 * or none is current. Arrow keys, clicks on the arrow squares and screen reader actions all go
 * through Step, which wraps the index and passes it to setCurrentIndex. That method alone changes
 * current_; it then repaints, tells screen readers and emits currentIndexChanged, in that order.
 * Painting and mouse handling share the same arrow rectangles, so what is drawn is what can be
 * clicked.
 */
#include "dialogs/spinner.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace zelkova {

namespace {

constexpr int kMargin = 3;

// What screen readers see of a spinner: a combo box whose name is the
// current entry, labelled by its buddy label, as Qt presents its own combo
// boxes on Linux; increase and decrease turn it as Right and Left do.
class SpinnerAccessible : public QAccessibleWidget {
 public:
  explicit SpinnerAccessible(Spinner* spinner)
      : QAccessibleWidget(spinner, QAccessible::ComboBox) {}

  QString text(QAccessible::Text t) const override {
    switch (t) {
      case QAccessible::Name:
      case QAccessible::Value:
        return spinner()->currentText();
      default:
        return QAccessibleWidget::text(t);
    }
  }

  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    // Turning is offered only when Step could act: the spinner is enabled and has entries.
    if (spinner()->isEnabled() && spinner()->count() > 0) {
      names << increaseAction() << decreaseAction();
    }
    return names;
  }

  void doAction(const QString& name) override {
    // Checked again here because a client may act on a name it fetched before the spinner was
    // disabled.
    if (!spinner()->isEnabled()) return;
    if (name == increaseAction()) {
      spinner()->Step(+1);
    } else if (name == decreaseAction()) {
      spinner()->Step(-1);
    } else {
      QAccessibleWidget::doAction(name);
    }
  }

 private:
  Spinner* spinner() const { return static_cast<Spinner*>(widget()); }
};

// Qt asks with the class names of an object, from its own up through its bases; nullptr lets other
// factories or the base class answer.
QAccessibleInterface* SpinnerAccessibleFactory(const QString& className, QObject* object) {
  if (className == QLatin1String(Spinner::staticMetaObject.className()) && object->isWidgetType()) {
    return new SpinnerAccessible(static_cast<Spinner*>(object));
  }
  return nullptr;
}

}  // namespace

Spinner::Spinner(QWidget* parent) : QWidget(parent) {
  // A function-local static, so the factory is installed once, with the first spinner, however
  // many follow.
  [[maybe_unused]] static const bool accessible =
      (QAccessible::installFactory(SpinnerAccessibleFactory), true);
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

int Spinner::addItem(const QString& text, const QVariant& data) {
  items_.push_back({text, data});
  // sizeHint depends on the widest entry, so the layout has to ask again.
  updateGeometry();
  update();
  return count() - 1;
}

void Spinner::clear() {
  items_.clear();
  // The entries are gone by now, so listeners to the change already see an empty list. If nothing
  // was current this returns early, hence the update below.
  setCurrentIndex(-1);
  update();
}

void Spinner::setCurrentIndex(int index) {
  if (index < 0 || index >= count()) index = -1;
  // No signal for an unchanged index: stepping a spinner with a single current entry stays silent.
  if (index == current_) return;
  current_ = index;
  update();
  QAccessibleValueChangeEvent announce(this, currentText());
  QAccessible::updateAccessibility(&announce);
  emit currentIndexChanged(current_);
}

QString Spinner::itemText(int index) const {
  return index >= 0 && index < count() ? items_[size_t(index)].text : QString();
}

QVariant Spinner::itemData(int index) const {
  return index >= 0 && index < count() ? items_[size_t(index)].data : QVariant();
}

void Spinner::setItemData(int index, const QVariant& data) {
  if (index >= 0 && index < count()) items_[size_t(index)].data = data;
}

void Spinner::Step(int delta) {
  if (items_.empty()) return;
  // With nothing current, Right starts at the first entry and Left at the last.
  const int from = current_ < 0 ? (delta > 0 ? -1 : 0) : current_;
  // In C++ the remainder keeps the sign of the dividend, so count is added before the second one:
  // with 3 entries, Left from 0 gives -1, then 2, then 2.
  setCurrentIndex(((from + delta) % count() + count()) % count());
}

QSize Spinner::sizeHint() const {
  const QFontMetrics fm = fontMetrics();
  int widest = fm.horizontalAdvance(QStringLiteral("MMMMMMMM"));
  for (const Item& item : items_) widest = std::max(widest, fm.horizontalAdvance(item.text));
  const int h = fm.height() + 2 * kMargin;
  // Two squares of side h for the arrows, plus a margin on each side of the text: a widest text of
  // 80 and h = 20 give 126.
  return {widest + 2 * h + 2 * kMargin, h};
}

QSize Spinner::minimumSizeHint() const {
  const int h = fontMetrics().height() + 2 * kMargin;
  return {3 * h, h};
}

// Squares as high as the widget: at 100 by 20 they cover x 0 to 19 and 80 to 99, leaving 20 to 79
// for the text.
QRect Spinner::LeftArrowRect() const { return {0, 0, height(), height()}; }
QRect Spinner::RightArrowRect() const { return {width() - height(), 0, height(), height()}; }

void Spinner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QStyleOptionFrame frame;
  frame.initFrom(this);
  frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, this);
  frame.midLineWidth = 0;
  style()->drawPrimitive(QStyle::PE_PanelLineEdit, &frame, &painter, this);

  QStyleOption arrow;
  arrow.initFrom(this);
  // Focus is shown by the rectangle around the text, not on the arrows.
  arrow.state &= ~QStyle::State_HasFocus;
  arrow.rect = LeftArrowRect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
  style()->drawPrimitive(QStyle::PE_IndicatorArrowLeft, &arrow, &painter, this);
  arrow.rect = RightArrowRect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
  style()->drawPrimitive(QStyle::PE_IndicatorArrowRight, &arrow, &painter, this);

  // Entries are file titles and names: drawn as plain text, elided.
  const QRect textRect(LeftArrowRect().right() + 1, 0,
                       RightArrowRect().left() - LeftArrowRect().right() - 1, height());
  const QString text = fontMetrics().elidedText(currentText(), Qt::ElideRight, textRect.width());
  painter.setPen(
      palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
  painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, text);

  if (hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = textRect.adjusted(0, kMargin - 1, 0, 1 - kMargin);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
  }
}

void Spinner::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Left:
      Step(-1);
      break;
    case Qt::Key_Right:
      Step(+1);
      break;
    default:
      // The base class ignores the key, so it travels on to the parent, where a dialog can handle
      // Enter or Back.
      QWidget::keyPressEvent(event);
      return;
  }
  event->accept();
}

void Spinner::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  setFocus(Qt::MouseFocusReason);
  const QPoint at = event->position().toPoint();
  if (LeftArrowRect().contains(at)) {
    Step(-1);
  } else if (RightArrowRect().contains(at)) {
    Step(+1);
  }
  // A click between the arrows is accepted too, but does no more than take the focus.
  event->accept();
}

}  // namespace zelkova
