/*
 * Reports a failed save in a blocking message box before returning false.
 */
#include "shell/save_settings.h"

#include <QMessageBox>

#include "resources/string_table.h"
#include "shell/settings.h"

namespace zelkova {

bool SaveSettingsOrTell(const Settings& settings, QWidget* parent) {
  if (settings.Save()) return true;
  QMessageBox box(QMessageBox::Warning, LoadResString(kStrErrorCaption),
                  settings.SaveFailedMessage(), QMessageBox::Ok, parent);
  // The message can name a storage location, which automatic format detection might take for
  // markup.
  box.setTextFormat(Qt::PlainText);
  box.exec();
  return false;
}

}  // namespace zelkova
