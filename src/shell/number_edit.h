// The main window's number field. Only typed characters and Backspace change
// it: keys, clicks, selections, pastes and drops that would move the caret or
// edit otherwise are swallowed, and input-method text is appended at the end,
// so the text is always what was typed, in order.
#pragma once

#include <QLineEdit>
#include <functional>

namespace zelkova {

// The field accepts this many units; only the first kLookedUpUnits of them
// are looked up.
inline constexpr int kMaxInputUnits = 20;
inline constexpr int kLookedUpUnits = 19;

class NumberEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit NumberEdit(QWidget* parent);

  // Runs when Backspace goes down, before the character is deleted.
  std::function<void()> onBackspaceDown;
  // Runs before the change is reported whenever the text changed in any way
  // other than units appended at its end (a safety net for paths the
  // handlers below do not foresee).
  std::function<void()> onOtherChange;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void OnTextChanged(const QString& text);

  QString lastText_;
};

}  // namespace zelkova
