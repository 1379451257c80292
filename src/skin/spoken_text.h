// A text that is painted by its window (on a skin) but must still reach
// screen readers and test robots over the accessibility bus: an invisible
// label whose text is the painted text. Setting it announces the change.
#pragma once

#include <QLabel>

namespace zelkova {

class SpokenText : public QLabel {
  Q_OBJECT
 public:
  SpokenText(const QString& objectName, QWidget* parent);

 protected:
  // The window paints the text itself, in its skin's place and colours.
  void paintEvent(QPaintEvent*) override {}
};

}  // namespace zelkova
