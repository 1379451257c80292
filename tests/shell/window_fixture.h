// A main window over a fake settings store and a fake notification area, in
// the tests' private application directory.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <memory>

#include "locdb/location_database.h"
#include "platform/fake/fake_autostart.h"
#include "platform/fake/fake_notification_area.h"
#include "platform/fake/fake_settings_store.h"
#include "shell/command_registry.h"
#include "shell/main_window.h"
#include "shell/number_edit.h"
#include "shell/settings.h"
#include "shell/tray_icon.h"
#include "shell/window_commands.h"
#include "skin/caller_popup.h"
#include "stored_settings.h"
#include "table_rows.h"

namespace zelkova::testing {

// The application directory (ending with '/') holding the test database.
extern QString gAppDirectory;

class WindowTest : public ::testing::Test {
 protected:
  // Builds the window over its parts, each on a fake or in the private
  // application directory, with its own commands (the dialogs' are the
  // program's); with `create`, sets it up as the program does.
  void Make(bool create = true) {
    commands = std::make_unique<CommandRegistry>();
    settings = std::make_unique<Settings>(store, autostart, gAppDirectory);
    settings->Load();
    database = std::make_unique<locdb::LocationDatabase>(gAppDirectory.toStdString());
    trayIcon = std::make_unique<TrayIcon>(tray);
    popup = std::make_unique<CallerPopup>(kOsMajorVersion);
    window = std::make_unique<MainWindow>(MainWindowParts{
        .settings = *settings,
        .commands = *commands,
        .database = *database,
        .popup = *popup,
        .tray = *trayIcon,
        .appDirectory = gAppDirectory,
        .osMajorVersion = kOsMajorVersion,
        .callHistoryExists = [this] { return callHistory; },
    });
    AddWindowCommands(*commands, *window);
    if (create) {
      window->Create();
      QApplication::processEvents();
    }
  }
  void SetStoredDword(const char* name, quint32 value) {
    auto key = store.CreateKey(QString::fromUtf16(kSettingsKey));
    ASSERT_TRUE(key);
    key->SetDword(QString::fromLatin1(name), value);
  }
  quint32 StoredDword(const char* name) { return testing::StoredDword(store, name); }
  NumberEdit* edit() { return window->Edit(); }

  static constexpr int kOsMajorVersion = 6;
  platform::FakeSettingsStore store;
  platform::FakeNotificationArea tray;
  platform::FakeAutostart autostart;
  bool callHistory = false;
  // Declared in the order they must be built; the window goes first.
  std::unique_ptr<CommandRegistry> commands;
  std::unique_ptr<Settings> settings;
  std::unique_ptr<locdb::LocationDatabase> database;
  std::unique_ptr<TrayIcon> trayIcon;
  std::unique_ptr<CallerPopup> popup;
  std::unique_ptr<MainWindow> window;
};

}  // namespace zelkova::testing
