// A dialog's label: its text is shown as it is, never as markup.
#pragma once

#include <QLabel>
#include <QString>

namespace zelkova {

inline QLabel* PlainLabel(QWidget* parent, const char16_t* text, QWidget* buddy = nullptr) {
  auto* label = new QLabel(QString::fromUtf16(text), parent);
  label->setTextFormat(Qt::PlainText);
  label->setBuddy(buddy);
  return label;
}

}  // namespace zelkova
