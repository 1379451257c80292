// The program's one long-lived object: the number field over a skinned
// background, the soft-key bar, and everything the program owns for the
// whole run (settings, database, skins, caller popup, tray icon).
#pragma once

#include <QFont>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "locdb/location_database.h"
#include "shell/tray_icon.h"

class QMenu;
class QPainter;
class QPushButton;

namespace zelkova {

namespace platform {
class NotificationArea;
class SettingsStore;
}  // namespace platform

class CallerPopup;
class NumberEdit;
class Settings;
class Skin;

// What the main window uses of the platform; all must outlive it.
struct MainWindowServices {
  platform::SettingsStore& settingsStore;
  platform::NotificationArea& notificationArea;
  // Whether a call history exists (decides whether "通话记录" is offered).
  std::function<bool()> callHistoryExists;
};

// The size of a full-screen window on the phones the skins are drawn for
// (QVGA, without caption and soft-key bar); a desktop window starts so.
inline constexpr int kClientWidth = 240;
inline constexpr int kClientHeight = 268;

class MainWindow : public QWidget {
  Q_OBJECT
 public:
  // Loads the settings; the window itself is set up by Create.
  explicit MainWindow(const MainWindowServices& services);
  // Saves the settings and releases everything in order.
  ~MainWindow() override;

  // Sets the window up and shows it unless the settings say to start hidden.
  void Create();
  // Shows and raises the window, or hides it.
  void Show(bool show);
  // Reloads "user.dat" and the settings' database.
  void ReloadDatabase();
  // Runs a menu, soft-key or posted command; the field's change
  // notification is command kEditId with notification kEditChanged.
  bool OnCommand(int command, int notification = 0);
  // Lays the number field out across a client area of this size.
  bool OnSize(int width, int height);
  // A click on the tray icon (the mouse message).
  void OnTrayNotify(int mouseMessage);
  // A bound key (or Back) pressed: runs the commands bound to `keyCode`.
  virtual void OnHotKey(int identifier, int modifiers, int keyCode);

  // Looks the field's text up and shows every match.
  bool LookupInput();
  // "清除": empties the field, the matches and the result.
  void ClearInput();

  static constexpr int kEditId = 1000;
  static constexpr int kEditChanged = 768;

  // The parts, for tests and for the parts that come later.
  NumberEdit* Edit() const { return edit_; }
  const QString& ResultText() const { return resultText_; }
  const QString& Label() const { return label_; }
  Settings& GetSettings() const { return *settings_; }
  locdb::LocationDatabase& LocationDb() { return locationDb_; }
  Skin* MainSkin() const { return mainSkin_.get(); }
  CallerPopup* Popup() const { return popup_.get(); }
  TrayIcon& Tray() { return tray_; }
  bool HasCallLog() const { return hasCallLog_; }
  QMenu* Menu() const { return menu_; }
  // The area the skin covers: the window without its soft-key bar.
  QRect ClientRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void OnInitDialog();
  void CreateMenuBar();
  void OnInitMenuPopup();
  void OnPaint(QPainter& painter);
  void ShowAbout();
  void PostCommand(int command);

  const MainWindowServices services_;
  bool hasCallLog_ = false;
  std::unique_ptr<Settings> settings_;
  QWidget* menuBar_ = nullptr;
  QMenu* menu_ = nullptr;
  TrayIcon tray_;
  NumberEdit* edit_ = nullptr;
  std::unique_ptr<CallerPopup> popup_;
  locdb::LocationDatabase locationDb_;
  std::unique_ptr<Skin> mainSkin_;
  QFont font_;
  QString label_;
  QString resultText_;
};

}  // namespace zelkova
