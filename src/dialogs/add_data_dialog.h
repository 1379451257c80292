// "增加": adds private prefixes (prefix, total length, description) one after
// another; each answers at once and is kept in "user.dat". Stays open until
// "取消".
#pragma once

#include <QDialog>
#include <QString>

#include "dialogs/add_data_rules.h"

class QLineEdit;

namespace zelkova {

namespace locdb {
class LocationDatabase;
}

class AddDataDialog : public QDialog {
  Q_OBJECT
 public:
  // `userFilePath` is the "user.dat" entries are appended to;
  // `initialPrefix` (when not empty) is put into the prefix field.
  AddDataDialog(locdb::LocationDatabase& database, std::string userFilePath,
                const QString& initialPrefix, QWidget* owner);

  // Runs the dialog modally over `owner` (disabled meanwhile) and returns
  // when it is closed. `appDirectory` (ending with '/') holds "user.dat".
  static void DoModal(QWidget* owner, locdb::LocationDatabase& database,
                      const QString& appDirectory, const QString& initialPrefix);

  // Soft key "增加": checks and adds the entry; the fields are emptied and the
  // focus goes back to the prefix, or a message says why nothing (or not
  // everything) was done and the fields keep their texts.
  void OnAdd();
  // Soft key "取消", Enter or closing the window.
  void reject() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ShowError(const QString& text);

  UserEntryAdder adder_;
  QLineEdit* const prefix_;
  QLineEdit* const length_;
  QLineEdit* const description_;
};

}  // namespace zelkova
