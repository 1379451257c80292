// The command registry as the program fills it: every menu item is its
// command's action, no command is left without a handler, and every route
// (menu, soft key, bound key, Back) runs a command through it, never a
// disabled one.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "dialogs/hotkey_dispatch.h"
#include "program_fixture.h"
#include "resources/command_ids.h"
#include "shell/command_registry.h"
#include "shell/main_window.h"
#include "shell/number_edit.h"
#include "shell/settings.h"
#include "shell/soft_key_bar.h"
#include "table_rows.h"

namespace zelkova::testing {
namespace {

using testing::PrintTo;

// The main window's menu, in order.
const std::vector<int> kMenuItems = {kCmdToggleWindow, kCmdAddData, kCmdOptions, kCmdHotkeys,
                                     kCmdSkins,        kCmdCallLog, kCmdAbout,   kCmdExit};

// The name becomes part of a test's name, so it must be unique and use only letters, digits and
// underscores.
struct NamedCommand {
  const char* name;
  int command;
};
// This is also the complete list the registry is compared with: a command added to the program
// needs a row here, and then gets its route tests too.
const NamedCommand kCommands[] = {
    {"ok", kCmdOk},
    {"exit", kCmdExit},
    {"about", kCmdAbout},
    {"clear", kCmdClear},
    {"soft_ok", kCmdSoftOk},
    {"skins", kCmdSkins},
    {"toggle_window", kCmdToggleWindow},
    {"hotkeys", kCmdHotkeys},
    {"options", kCmdOptions},
    {"call_log", kCmdCallLog},
    {"add_data", kCmdAddData},
};

using CommandsTest = ProgramTest;

TEST_F(CommandsTest, EveryMenuItemIsItsCommandsEnabledAction) {
  // Without a call history the call log's action is disabled, and the IsEnabled check below would
  // fail for that item.
  callHistoryExists_ = true;
  Program program(Services());
  program.Start();
  std::vector<int> items;
  for (QAction* action : program.Window().Menu()->actions()) {
    if (action->isSeparator()) continue;
    const int command = action->data().toInt();
    items.push_back(command);
    // Compares pointers: the menu must hold the registry's own action, not a second one with the
    // same number, or enabling and disabling would not reach the menu.
    EXPECT_EQ(program.Commands().Action(command), action) << command;
    EXPECT_TRUE(program.Commands().IsEnabled(command)) << command;
  }
  EXPECT_EQ(items, kMenuItems);
}

TEST_F(CommandsTest, EveryCommandTheWindowNamesHasAHandler) {
  Program program(Services());
  program.Start();
  std::vector<int> expected;
  for (const NamedCommand& c : kCommands) expected.push_back(c.command);
  // Commands() is compared element by element, so it has to come back in ascending order.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(program.Commands().Commands(), expected);
  for (int command : program.Commands().Commands()) {
    EXPECT_TRUE(program.Commands().Handles(command)) << command;
  }
}

TEST_F(CommandsTest, WithoutACallHistoryTheCallLogRunsFromNoRoute) {
  Program program(Services());
  program.Start();
  EXPECT_FALSE(program.Commands().Action(kCmdCallLog)->isEnabled());
  // OnCommand must report that nothing ran; the next check makes sure that no dialog was opened
  // either.
  EXPECT_FALSE(program.Window().OnCommand(kCmdCallLog));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// ---- Routes × commands ------------------------------------------------------------

enum class Route { Menu, SoftKey, BoundKey, Back };

struct RouteRow {
  std::string name;
  Route route;
  int command;
  bool enabled;
};

// Builds one row per route, command and enabled state. Three routes take all 11 commands and the
// menu only its 8 items, so there are (3 × 11 + 8) × 2 = 82 rows, with names such as "menu_exit"
// and "back_clear_disabled".
std::vector<RouteRow> RouteRows() {
  const std::pair<const char*, Route> routes[] = {{"menu", Route::Menu},
                                                  {"soft_key", Route::SoftKey},
                                                  {"bound_key", Route::BoundKey},
                                                  {"back", Route::Back}};
  std::vector<RouteRow> rows;
  for (const auto& [routeName, route] : routes) {
    for (const NamedCommand& c : kCommands) {
      // The menu has no item for ok, clear or soft_ok, so there would be nothing to click.
      if (route == Route::Menu &&
          std::find(kMenuItems.begin(), kMenuItems.end(), c.command) == kMenuItems.end()) {
        continue;
      }
      for (bool enabled : {true, false}) {
        rows.push_back({std::string(routeName) + "_" + c.name + (enabled ? "" : "_disabled"), route,
                        c.command, enabled});
      }
    }
  }
  return rows;
}

class RouteTest : public ProgramTest, public ::testing::WithParamInterface<RouteRow> {};

TEST_P(RouteTest, RunsTheCommandOnceOnlyWhileItIsEnabled) {
  const RouteRow& row = GetParam();
  callHistoryExists_ = true;
  Program program(Services());
  CommandRegistry& commands = program.Commands();
  // What the command does is the program's; here only that it ran counts.
  int ran = 0;
  commands.Add(row.command, [&ran] {
    ++ran;
    return true;
  });
  // The only binding is the row's command: on kBackKeyCode for the Back route, on 117 for the
  // others. The menu and soft key routes do not press it.
  program.GetSettings().Hotkeys = {
      {quint16(row.route == Route::Back ? kBackKeyCode : 117), quint16(row.command)}};
  program.Start();
  // Set after Start, so that the row's state replaces whatever state the start-up gave the action.
  commands.Action(row.command)->setEnabled(row.enabled);
  MainWindow& window = program.Window();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

  // Declared outside the switch so that the windows of a route stay alive while its command is
  // awaited below.
  QWidget other;
  QWidget host;
  switch (row.route) {
    case Route::Menu: {
      QMenu* menu = window.Menu();
      menu->popup(window.mapToGlobal(QPoint(0, 0)));
      // The item's rectangle is only dependable once the menu is laid out and on screen.
      ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
      const QRect item = menu->actionGeometry(commands.Action(row.command));
      ASSERT_FALSE(item.isEmpty());
      QTest::mouseClick(menu, Qt::LeftButton, {}, item.center());
      // A click on a disabled item may leave the menu open, so it is closed in either case.
      menu->close();
      break;
    }
    case Route::SoftKey: {
      // The window's own key where it has one, else a bar given the action.
      QPushButton* key = nullptr;
      if (row.command == kCmdClear) {
        key = window.findChild<QPushButton*>(QStringLiteral("softKeyLeft"));
      } else {
        QWidget* bar = CreateSoftKeyBar(&host, {.action = commands.Action(row.command)});
        key = bar->findChild<QPushButton*>(QStringLiteral("softKeyLeft"));
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
      }
      ASSERT_TRUE(key);
      // The key must mirror its action's state; the click that follows then shows that a disabled
      // key runs nothing.
      EXPECT_EQ(key->isEnabled(), row.enabled);
      QTest::mouseClick(key, Qt::LeftButton);
      break;
    }
    case Route::BoundKey:
      // Another window takes the focus first, so the key has to work while the main window is in
      // the background.
      other.show();
      other.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
      // Press must succeed for a disabled command too: the key stays bound, and only the command
      // is held back.
      ASSERT_TRUE(hotkeys_.Press(117));
      break;
    case Route::Back:
      // Escape goes to the number field, where the focus is in normal use, and must still end up
      // at the command bound to kBackKeyCode.
      QTest::keyClick(window.Edit(), Qt::Key_Escape);
      break;
  }
  // Only an enabled command gives something to wait for. The exact count at the end also catches a
  // command that runs twice.
  if (row.enabled) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran > 0; }, 5000));
  }
  // Whatever was posted has run by now.
  for (int i = 0; i < 5; ++i) QCoreApplication::sendPostedEvents();
  EXPECT_EQ(ran, row.enabled ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Commands, RouteTest, ::testing::ValuesIn(RouteRows()), RowName());

}  // namespace
}  // namespace zelkova::testing
