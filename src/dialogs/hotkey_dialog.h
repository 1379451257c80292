// The hotkey dialog "映射": binds a hardware key to the one bindable
// function. The action key on the list starts a capture, the next key
// pressed anywhere is bound to the current row; Back cancels or clears.
#pragma once

#include <QDialog>

#include "dialogs/hotkey_mapping.h"

class QLabel;
class QTreeWidget;

namespace zelkova {

namespace platform {
class SystemHotkeys;
}

class Settings;

class HotkeyDialog : public QDialog {
  Q_OBJECT
 public:
  // Edits `settings` in place; both must outlive the dialog.
  HotkeyDialog(Settings& settings, platform::SystemHotkeys& hotkeys, QWidget* owner);
  ~HotkeyDialog() override;

  // Runs the dialog modally over `owner` (disabled meanwhile), then saves
  // the settings and announces the bindings, whatever the result. Returns the command that ended
  // it (kCmdHotkeysDone or kCmdOk).
  static int Run(Settings& settings, platform::SystemHotkeys& hotkeys, QWidget* owner);

  const HotkeyMapping& Mapping() const { return mapping_; }

  static constexpr int kDialogId = 179;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void Refresh();
  void LayOutColumns();
  void OnContextMenu(const QPoint& position);
  void OnFinish(int command);
  void OnReset();

  HotkeyMapping mapping_;
  QLabel* const hint_;
  QTreeWidget* const list_;
  QLabel* const note_;
};

}  // namespace zelkova
