// Running a window modally over the window that opened it.
#pragma once

#include <QDialog>

namespace zelkova {

// Runs `dialog` with `owner` (may be null) disabled meanwhile, so the owner
// takes no keys and registers no hotkeys until it ends; the dialog stays
// enabled as a window of its own. The owner gets its state back afterwards.
inline int ExecOverOwner(QDialog& dialog, QWidget* owner) {
  const bool ownerEnabled = owner && owner->isEnabled();
  if (owner) owner->setEnabled(false);
  dialog.setEnabled(true);
  const int result = dialog.exec();
  if (owner) owner->setEnabled(ownerEnabled);
  return result;
}

}  // namespace zelkova
