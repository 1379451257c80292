#include "shell/number_edit.h"

#include <QKeyEvent>

namespace zelkova {

NumberEdit::NumberEdit(QWidget* parent) : QLineEdit(parent) {
  setObjectName(QStringLiteral("numberEdit"));
  setMaxLength(kMaxInputUnits);
  // Numbers, '+', '*', '#': on-screen keyboards offer the dial pad.
  setInputMethodHints(Qt::ImhDialableCharactersOnly | Qt::ImhNoPredictiveText);
  setContextMenuPolicy(Qt::NoContextMenu);
}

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
