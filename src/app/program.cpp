#include "app/program.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

#include "app/dialog_commands.h"
#include "calllog/call_log_window.h"
#include "callmon/call_alerts.h"
#include "callmon/call_monitor.h"
#include "dialogs/hotkey_dialog.h"
#include "dialogs/hotkey_dispatch.h"
#include "locdb/location_database.h"
#include "resources/command_ids.h"
#include "shell/command_registry.h"
#include "shell/main_window.h"
#include "shell/settings.h"
#include "shell/tray_icon.h"
#include "shell/window_commands.h"
#include "skin/caller_popup.h"

namespace zelkova {

Program::Program(const ProgramServices& services)
    : services_(services),
      settings_(std::make_unique<Settings>(services.settingsStore, services.autostart,
                                           services.appDirectory)),
      database_(std::make_unique<locdb::LocationDatabase>(
          QFile::encodeName(services.appDirectory).toStdString())),
      tray_(std::make_unique<TrayIcon>(services.notificationArea)),
      popup_(std::make_unique<CallerPopup>(services.osMajorVersion, services.callerOverlay,
                                           !services.waylandSession)),
      commands_(std::make_unique<CommandRegistry>()) {
  settings_->Load();
  window_ = std::make_unique<MainWindow>(MainWindowParts{
      .settings = *settings_,
      .commands = *commands_,
      .database = *database_,
      .popup = *popup_,
      .tray = *tray_,
      .appDirectory = services.appDirectory,
      .osMajorVersion = services.osMajorVersion,
      .callHistoryExists = services.callHistoryExists,
  });
  // Every command the main window's menu, soft keys and bound keys can name.
  AddWindowCommands(*commands_, *window_);
  commands_->Add(kCmdCallLog, [this] {
    CallLogWindow callLog(*database_, services_.callHistory, services_.dialler, window_.get());
    callLog.Run();
    return true;
  });
  commands_->Add(kCmdHotkeys, [this] {
    HotkeyDialog::Run(*settings_, services_.hotkeys, window_.get());
    return true;
  });
  AddDialogCommands({
      .commands = *commands_,
      .window = *window_,
      .settings = *settings_,
      .database = *database_,
      .autostart = services.autostart,
      .appDirectory = services.appDirectory,
      .osMajorVersion = services.osMajorVersion,
      .programPath = QCoreApplication::applicationFilePath(),
  });
  alerts_ = std::make_unique<CallAlerts>(*settings_, services.vibrator);
  monitor_ = std::make_unique<CallMonitor>(CallMonitorParts{
      .settings = *settings_,
      .database = *database_,
      .popup = *popup_,
      .alerts = *alerts_,
      .telephony = services.telephony,
      .caption = services.foregroundCaption,
      .notifications = services.notifications,
  });
  hotkeyDispatch_ =
      std::make_unique<HotkeyDispatch>(services.hotkeys, *settings_, *window_, *commands_);
}

Program::~Program() {
  // No window to tell it in any more: the warning goes to the log.
  if (!settings_->Save()) {
    std::fprintf(stderr, "zelkova: %s\n", qPrintable(settings_->SaveFailedMessage()));
  }
  // The lines close before the popup their calls show goes.
  monitor_.reset();
  alerts_.reset();
  popup_->Close();
  popup_.reset();
  // The bound keys go back to the desktop before their window goes.
  hotkeyDispatch_.reset();
  // The window takes its own skin with it; its commands go after it.
  window_.reset();
  commands_.reset();
  settings_.reset();
  database_.reset();
  // The tray icon itself was removed when the window closed.
  tray_.reset();
}

void Program::Start() {
  window_->Create();
  // Calls are reported from the event loop, once the database has loaded.
  monitor_->Open();
  hotkeyDispatch_->Start();
}

}  // namespace zelkova
