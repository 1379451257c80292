// The main window's number field. Only typed characters and Backspace change
// it: keys that would move the caret or edit otherwise are swallowed, so the
// text is always what was typed, in order.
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

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace zelkova
