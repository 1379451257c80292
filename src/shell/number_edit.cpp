#include "shell/number_edit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace zelkova {

NumberEdit::NumberEdit(QWidget* parent) : QLineEdit(parent) {
  setObjectName(QStringLiteral("numberEdit"));
  setMaxLength(kMaxInputUnits);
  // Numbers, '+', '*', '#': on-screen keyboards offer the dial pad.
  setInputMethodHints(Qt::ImhDialableCharactersOnly | Qt::ImhNoPredictiveText);
  setContextMenuPolicy(Qt::NoContextMenu);
  setAcceptDrops(false);
  // Connected first, so it runs before anyone who looks the text up.
  connect(this, &QLineEdit::textChanged, this, &NumberEdit::OnTextChanged);
}

void NumberEdit::OnTextChanged(const QString& text) {
  const bool appended = text.startsWith(lastText_);
  lastText_ = text;
  if (!appended && onOtherChange) onOtherChange();
}

void NumberEdit::inputMethodEvent(QInputMethodEvent* event) {
  // Compositions are not shown inside the number; committed text is typed
  // at the end, as keys would be, and never replaces what is there.
  event->accept();
  QString commit;
  for (const QChar c : event->commitString()) {
    if (c.isPrint()) commit += c;
  }
  if (commit.isEmpty()) return;
  end(false);
  insert(commit);
}

// A click or tap gives the field the focus and nothing else: no caret moves,
// no selection, no middle-click paste of the X11 selection.
void NumberEdit::mousePressEvent(QMouseEvent* event) {
  event->accept();
  setFocus(Qt::MouseFocusReason);
}
void NumberEdit::mouseMoveEvent(QMouseEvent* event) { event->accept(); }
void NumberEdit::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void NumberEdit::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

void NumberEdit::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Backspace:
      // A shorter number is looked up against an empty match list.
      if (onBackspaceDown) onBackspaceDown();
      QLineEdit::keyPressEvent(event);
      return;
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      // The window's own keys (Escape stands for the Back key).
      event->ignore();
      return;
    default:
      break;
  }
  const Qt::KeyboardModifiers commandModifiers =
      Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
  const QString text = event->text();
  if (!text.isEmpty() && text.at(0).isPrint() && !(event->modifiers() & commandModifiers)) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  // Arrows, Home, End, Delete, Enter, shortcuts: swallowed.
  event->accept();
}

}  // namespace zelkova
