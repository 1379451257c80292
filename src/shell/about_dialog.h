// The About box: icon, what the program does, and its name.
#pragma once

#include <QDialog>

namespace zelkova {

class AboutDialog : public QDialog {
  Q_OBJECT
 public:
  explicit AboutDialog(QWidget* owner);
};

}  // namespace zelkova
