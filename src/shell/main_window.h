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

class QDialog;
class QMenu;
class QPainter;
class QPushButton;

namespace zelkova {

class CallerPopup;
class CommandRegistry;
class NumberEdit;
class Settings;
class Skin;
class SpokenText;

// What the main window works with; the program's composition root owns all
// of it for the whole run, and it must outlive the window.
struct MainWindowParts {
  Settings& settings;
  // What the menu and the soft keys run; the composition root fills it.
  CommandRegistry& commands;
  locdb::LocationDatabase& database;
  CallerPopup& popup;
  TrayIcon& tray;
  // The application directory (ending with '/'), where "user.dat" lives.
  QString appDirectory;
  // The running system's major version, for the window's skin.
  int osMajorVersion = 0;
  // Whether a call history exists (decides whether "通话记录" is offered).
  std::function<bool()> callHistoryExists;
};

// The number field's change notification, as the field reports it.
enum class EditNotification : int { Changed = 768 };

// The size of a full-screen window on the phones the skins are drawn for
// (QVGA, without caption and soft-key bar); a desktop window starts so.
inline constexpr int kClientWidth = 240;
inline constexpr int kClientHeight = 268;

class MainWindow : public QWidget {
  Q_OBJECT
 public:
  // The window itself is set up by Create.
  explicit MainWindow(const MainWindowParts& parts);
  ~MainWindow() override;

  // Sets the window up and shows it unless the settings say to start hidden.
  void Create();
  // Shows and raises the window, or hides it.
  void Show(bool show);
  // Reloads "user.dat" and the settings' database; also whenever the
  // settings announce a Database change. A database that does not load is
  // said in the result area (and on stderr) until one loads again.
  void ReloadDatabase();
  // Runs `command` through the command registry; the field's change
  // notification is command kEditId with EditNotification::Changed.
  bool OnCommand(int command, int notification = 0);
  // Runs `dialog` modally over this window, which is disabled meanwhile.
  int RunModal(QDialog& dialog);
  // Lays the number field out across a client area of this size.
  bool OnSize(int width, int height);
  // A click on the tray icon (the mouse message).
  void OnTrayNotify(int mouseMessage);
  // "关于", modally over this window.
  void ShowAbout();

  // Looks the field's text up and shows every match.
  bool LookupInput();
  // "清除": empties the field, the matches and the result.
  void ClearInput();

  static constexpr int kEditId = 1000;

  // The parts, for tests and for the composition root.
  NumberEdit* Edit() const { return edit_; }
  const QString& ResultText() const { return resultText_; }
  // Why the chosen database gives no answers; empty while it is loaded.
  const QString& DatabaseError() const { return databaseError_; }
  // What the result area shows: the database error, then the answers.
  QString ShownResult() const;
  const QString& Label() const { return label_; }
  Settings& GetSettings() const { return settings_; }
  locdb::LocationDatabase& LocationDb() { return locationDb_; }
  Skin* MainSkin() const { return mainSkin_.get(); }
  // (Re)loads the popup's and the window's skins the settings name, places
  // the answer for screen readers in the new result area, and repaints;
  // also whenever the settings announce a Skins change.
  void LoadSkins();
  CallerPopup& Popup() const { return popup_; }
  TrayIcon& Tray() { return tray_; }
  bool HasCallLog() const { return hasCallLog_; }
  QMenu* Menu() const { return menu_; }
  // The area the skin covers: the window without its soft-key bar.
  QRect ClientRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void OnInitDialog();
  void CreateMenuBar();
  void OnPaint(QPainter& painter);
  // Repaints the result area and tells screen readers what it now says.
  void ResultChanged();

  const MainWindowParts parts_;
  bool hasCallLog_ = false;
  Settings& settings_;
  CommandRegistry& commands_;
  QWidget* menuBar_ = nullptr;
  QMenu* menu_ = nullptr;
  TrayIcon& tray_;
  NumberEdit* edit_ = nullptr;
  CallerPopup& popup_;
  locdb::LocationDatabase& locationDb_;
  // The window's own skin: it paints this window and lives with it.
  std::unique_ptr<Skin> mainSkin_;
  QFont font_;
  QString label_;
  // The field's own answers, built up keystroke by keystroke; lookups for
  // calls and the call log never touch it.
  locdb::MatchList matches_;
  QString resultText_;
  QString databaseError_;
  // The painted result, for screen readers.
  SpokenText* resultSpoken_ = nullptr;
};

}  // namespace zelkova
