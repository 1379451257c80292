// "皮肤选择": one skin for the caller popup and one for the main window,
// each tried out with its "测试" button before it is accepted.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QPushButton;

namespace zelkova {

class Settings;
class Spinner;

class SkinDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kAccepted = 1;
  static constexpr int kCancelled = 2;

  // The skins are those of the settings' application directory;
  // `osMajorVersion` places the built-in popup skin of the previews.
  SkinDialog(Settings& settings, int osMajorVersion, QWidget* owner);

  // Runs the dialog modally over `owner` (disabled meanwhile). kAccepted
  // after OK (BubbleSkinName and SkinName then hold the choices, announced
  // but not yet saved), kCancelled otherwise.
  static int Run(Settings& settings, int osMajorVersion, QWidget* owner);

  // Soft key "确定" or Enter: stores both choices, announces them and ends
  // the dialog.
  void OnOk();
  // Shows the current entry of `list` as a caller popup until a key or for
  // two seconds.
  void Preview(const Spinner* list);
  // Soft key "取消", Back or closing the window: nothing is stored.
  void reject() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void OnInitDialog();

  Settings& settings_;
  const QString appDirectory_;
  const int osMajorVersion_;
  QStringList entries_;
  Spinner* const popupSkinList_;
  QPushButton* const popupTest_;
  Spinner* const windowSkinList_;
  QPushButton* const windowTest_;
};

}  // namespace zelkova
