#include "app/program.h"

#include <QCoreApplication>
#include <QFile>

#include "app/dialog_commands.h"
#include "locdb/location_database.h"
#include "shell/main_window.h"
#include "shell/settings.h"
#include "shell/tray_icon.h"
#include "skin/caller_popup.h"

namespace zelkova {

Program::Program(const ProgramServices& services)
    : services_(services),
      settings_(std::make_unique<Settings>(services.settingsStore, services.autostart,
                                           services.appDirectory)),
      database_(std::make_unique<locdb::LocationDatabase>(
          QFile::encodeName(services.appDirectory).toStdString())),
      tray_(std::make_unique<TrayIcon>(services.notificationArea)),
      popup_(std::make_unique<CallerPopup>(services.osMajorVersion)) {
  settings_->Load();
  window_ = std::make_unique<MainWindow>(MainWindowParts{
      .settings = *settings_,
      .database = *database_,
      .popup = *popup_,
      .tray = *tray_,
      .appDirectory = services.appDirectory,
      .osMajorVersion = services.osMajorVersion,
      .callHistoryExists = services.callHistoryExists,
  });
  AddDialogCommands({
      .window = *window_,
      .settings = *settings_,
      .database = *database_,
      .popup = *popup_,
      .autostart = services.autostart,
      .appDirectory = services.appDirectory,
      .osMajorVersion = services.osMajorVersion,
      .programPath = QCoreApplication::applicationFilePath(),
  });
}

Program::~Program() {
  settings_->Save();
  // Telephony lines close here, before the popup their calls show goes.
  popup_->Close();
  popup_.reset();
  // The window takes its own skin with it.
  window_.reset();
  settings_.reset();
  database_.reset();
  // The tray icon itself was removed when the window closed.
  tray_.reset();
}

void Program::Start() { window_->Create(); }

}  // namespace zelkova
