// The program's composition root: resolves nothing itself, but owns every
// long-lived part of a run (settings, database, caller popup, tray icon, main
// window, and the subsystems that join them) and hands each part what it
// needs. main() picks the Linux services; tests pass fakes.
#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace zelkova {

namespace locdb {
class LocationDatabase;
}
namespace platform {
class Autostart;
class CallHistory;
class CallerOverlay;
class Dialler;
class DesktopNotifications;
class ForegroundCaption;
class NotificationArea;
class SettingsStore;
class SystemHotkeys;
class Telephony;
class Vibrator;
}  // namespace platform

class CallAlerts;
class CallMonitor;
class CallerPopup;
class CommandRegistry;
class HotkeyDispatch;
class MainWindow;
class Settings;
class TrayIcon;

// The platform services and facts of the machine a run uses; they must
// outlive the Program.
struct ProgramServices {
  platform::SettingsStore& settingsStore;
  platform::NotificationArea& notificationArea;
  platform::Autostart& autostart;
  // Keys taken from the desktop while the main window is in the background.
  platform::SystemHotkeys& hotkeys;
  // The telephone lines, and what a followed call uses besides the popup.
  platform::Telephony& telephony;
  platform::ForegroundCaption& foregroundCaption;
  platform::DesktopNotifications& notifications;
  platform::Vibrator& vibrator;
  // The phone's call history, and the dialling the call log offers.
  platform::CallHistory& callHistory;
  platform::Dialler& dialler;
  // Whether a call history exists to be shown.
  std::function<bool()> callHistoryExists;
  // Where the databases, "user.dat" and skins/ are; ends with '/'.
  QString appDirectory;
  // The running system's major version (places the built-in popup).
  int osMajorVersion = 0;
  // A session where a window cannot put itself above the others (Wayland):
  // the caller goes to `callerOverlay` when the compositor offers one, else
  // to a notification, never into a window of its own.
  bool waylandSession = false;
  platform::CallerOverlay* callerOverlay = nullptr;
};

class Program {
 public:
  // Builds every part and loads the settings; nothing is shown yet.
  explicit Program(const ProgramServices& services);
  // In order: settings saved, telephony lines closed, popup closed, then the
  // window, the settings record, the skins and the database released.
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Sets the main window up (databases, tray icon, skins) and shows it unless
  // the settings say to start hidden.
  void Start();

  MainWindow& Window() { return *window_; }
  // What every command id does and whether it may run: the menu, the soft
  // keys, the bound keys and Back all run commands through it.
  CommandRegistry& Commands() { return *commands_; }
  Settings& GetSettings() { return *settings_; }
  locdb::LocationDatabase& Database() { return *database_; }
  CallerPopup& Popup() { return *popup_; }
  HotkeyDispatch& Hotkeys() { return *hotkeyDispatch_; }
  CallMonitor& Monitor() { return *monitor_; }
  const ProgramServices& Services() const { return services_; }

 private:
  const ProgramServices services_;
  std::unique_ptr<Settings> settings_;
  std::unique_ptr<locdb::LocationDatabase> database_;
  std::unique_ptr<TrayIcon> tray_;
  std::unique_ptr<CallerPopup> popup_;
  std::unique_ptr<CommandRegistry> commands_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<CallAlerts> alerts_;
  std::unique_ptr<CallMonitor> monitor_;
  std::unique_ptr<HotkeyDispatch> hotkeyDispatch_;
};

}  // namespace zelkova
