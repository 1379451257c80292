// The command registry on its own: the actions it makes, and what running a
// command answers when it has no handler, is disabled, or is posted.
#include "shell/command_registry.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>

#include "resources/command_ids.h"
#include "table_rows.h"

namespace zelkova::testing {
namespace {

using testing::PrintTo;

// An empty text still expects an action for the command, only one without a caption.
struct TextRow {
  const char* name;
  int command;
  QString text;
};
class ActionTextTest : public ::testing::TestWithParam<TextRow> {};

TEST_P(ActionTextTest, AnActionIsMadeOnceWithTheStringTablesText) {
  CommandRegistry commands;
  QAction* action = commands.Action(GetParam().command);
  ASSERT_TRUE(action);
  // The same pointer comes back, so every holder of a command's action sees the same enabled
  // state.
  EXPECT_EQ(commands.Action(GetParam().command), action);
  EXPECT_EQ(action->text(), GetParam().text);
  EXPECT_EQ(action->objectName(), QStringLiteral("command%1").arg(GetParam().command));
  EXPECT_EQ(action->data().toInt(), GetParam().command);
  // Made, but nothing runs until a handler is set.
  EXPECT_FALSE(commands.Handles(GetParam().command));
  EXPECT_FALSE(commands.Run(GetParam().command));
}

INSTANTIATE_TEST_SUITE_P(Commands, ActionTextTest,
                         ::testing::Values(TextRow{"menu_item", kCmdExit, "退出"},
                                           TextRow{"soft_key_string", kCmdSoftOk, "确定"},
                                           TextRow{"neither", kCmdOk, ""}),
                         RowName());

TEST(CommandRegistryTest, RunAnswersTheHandlersResultWhileEnabledAndNothingElse) {
  CommandRegistry commands;
  int ran = 0;
  // This handler answers false although it runs, and the counter tells that apart from a command
  // that did not run at all.
  QAction* toggle = commands.Add(kCmdToggleWindow, [&] {
    ++ran;
    return false;
  });
  commands.Add(kCmdClear, [&] {
    ++ran;
    return true;
  });
  EXPECT_FALSE(commands.Run(kCmdToggleWindow));
  EXPECT_TRUE(commands.Run(kCmdClear));
  EXPECT_EQ(ran, 2);

  toggle->setEnabled(false);
  EXPECT_FALSE(commands.IsEnabled(kCmdToggleWindow));
  // Both ways in are tried while disabled, the action's own trigger and Run(); the count staying
  // at 2 shows that neither reached the handler.
  toggle->trigger();
  EXPECT_FALSE(commands.Run(kCmdToggleWindow));
  EXPECT_EQ(ran, 2);

  // An unknown command runs nothing and gets no action.
  EXPECT_FALSE(commands.Run(12345));
  // The order is not that of adding: kCmdToggleWindow was added first and comes last. 12345 is
  // absent, so a failed Run() must leave no entry behind.
  EXPECT_EQ(commands.Commands(), (std::vector<int>{kCmdClear, kCmdToggleWindow}));
}

TEST(CommandRegistryTest, APostedCommandIsAskedWhetherItIsEnabledWhenItRuns) {
  CommandRegistry commands;
  int ran = 0;
  QAction* action = commands.Add(kCmdAbout, [&] {
    ++ran;
    return true;
  });
  // Post() only queues the command, so the count is still 0 right after it. Disabling the action
  // before sendPostedEvents() delivers it must stop it: the enabled state counts at delivery, not
  // at posting.
  commands.Post(kCmdAbout);
  EXPECT_EQ(ran, 0);
  action->setEnabled(false);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(ran, 0);

  action->setEnabled(true);
  commands.Post(kCmdAbout);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace zelkova::testing
