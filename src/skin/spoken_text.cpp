#include "skin/spoken_text.h"

namespace zelkova {

SpokenText::SpokenText(const QString& objectName, QWidget* parent) : QLabel(parent) {
  setObjectName(objectName);
  // Numbers come from the network: never read as markup.
  setTextFormat(Qt::PlainText);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
}

}  // namespace zelkova
