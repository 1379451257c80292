// "选项": start with the session, show callers, start hidden, the call
// alerts and the location database. Edits the main window's Settings in
// place, saves them on OK and announces the change.
#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLineEdit;

namespace zelkova {

namespace platform {
class Autostart;
}

class Settings;
class Spinner;

class OptionsDialog : public QDialog {
  Q_OBJECT
 public:
  // Dialog results.
  static constexpr int kReload = 1;     // the database changed: reload it
  static constexpr int kUnchanged = 2;  // same database, or cancelled

  // `programPath` is what the start-up entry runs; the databases are those
  // of the settings' application directory.
  OptionsDialog(Settings& settings, platform::Autostart& autostart, QString programPath,
                QWidget* owner);
  ~OptionsDialog() override;

  // Runs the dialog modally over `owner` (disabled meanwhile); kReload or
  // kUnchanged.
  static int Run(Settings& settings, platform::Autostart& autostart, const QString& programPath,
                 QWidget* owner);

  // OK (soft key "确定", Enter): refused with the focus in the seconds field
  // when it reads 0; otherwise stores the choices, arranges the start-up
  // entry, saves, announces the options (and the database, for kReload)
  // and ends the dialog.
  void OnOk();
  // Soft key "取消" or closing the window: nothing changes.
  void reject() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void OnInitDialog();
  // Lists every database of the application directory (entries carry their
  // file names); the entry to select, -1 when the folder holds no "*.dat".
  int FillDatabaseList();
  // Drops the entries' file names.
  void FreeDatabaseList();

  Settings& settings_;
  platform::Autostart& autostart_;
  const QString programPath_;
  QCheckBox* const autoRun_;
  QCheckBox* const callShow_;
  QCheckBox* const startHide_;
  QCheckBox* const phoneAlert_;
  QLineEdit* const secondPerMin_;
  QCheckBox* const connectAlert_;
  Spinner* const databaseList_;
};

}  // namespace zelkova
