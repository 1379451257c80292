// The composition root built entirely on fakes and a temporary application
// directory: it wires the parts together, and tears them down in order.
#include "app/program.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTest>
#include <QTimer>

#include "locdb/database_source.h"
#include "modal_watch.h"
#include "program_fixture.h"
#include "resources/command_ids.h"
#include "shell/main_window.h"
#include "shell/number_edit.h"
#include "shell/settings.h"
#include "skin/caller_popup.h"

namespace zelkova {
namespace {

using testing::ProgramTest;

TEST_F(ProgramTest, StartsOnTheGivenDirectoryAndAnswersTyping) {
  Program program(Services());
  EXPECT_EQ(program.GetSettings().Database, appDirectory_ + "86.dat");
  program.Start();
  EXPECT_TRUE(program.Window().isVisible());
  EXPECT_TRUE(tray_.shown);
  QTest::keyClicks(program.Window().Edit(), "0755");
  EXPECT_EQ(program.Window().ResultText(), QStringLiteral("广东深圳\n"));
}

TEST_F(ProgramTest, SettingsAreSavedAndThePopupClosedWhenTheRunEnds) {
  {
    Program program(Services());
    program.Start();
    program.GetSettings().SecondPerMin = 42;
    program.Popup().ShowCall(QStringLiteral("广东深圳"), QStringLiteral("075512345678"));
    ASSERT_TRUE(program.Popup().window());
  }
  EXPECT_EQ(StoredDword("SecondPerMin"), 42u);
  EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
}

TEST_F(ProgramTest, FollowsTheLinesFromTheStartUntilTheEnd) {
  {
    Program program(Services());
    EXPECT_FALSE(telephony_.Initialized());
    program.Start();
    ASSERT_TRUE(telephony_.Initialized());
    platform::LineCallInfo info;
    info.callerID = QStringLiteral("075512345678");
    const platform::CallHandle call = telephony_.AddCall(info);
    telephony_.Report(call, platform::LineMessage::CallInfo, platform::LineCallInfoState::CallerID);
    ASSERT_TRUE(program.Popup().window());
    EXPECT_TRUE(program.Popup().window()->isVisible());
    EXPECT_EQ(program.Popup().descriptionText(), QStringLiteral("广东深圳"));
    telephony_.Report(call, platform::LineMessage::CallState, platform::LineCallState::Idle);
    EXPECT_FALSE(program.Popup().window()->isVisible());
  }
  EXPECT_EQ(telephony_.shutdownCalls, 1);
}

TEST_F(ProgramTest, ABoundKeyHidesAndShowsTheWindowWhileAnotherIsActive) {
  {
    auto key = store_.CreateKey(QString::fromUtf16(kHotkeysKey));
    ASSERT_TRUE(key);
    key->SetDword(QStringLiteral("KeyCode0"), 117);
    key->SetDword(QStringLiteral("KeyCmd0"), 40046);
  }
  Program program(Services());
  program.Start();
  MainWindow& window = program.Window();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  EXPECT_FALSE(hotkeys_.IsRegistered(117));

  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  ASSERT_TRUE(hotkeys_.IsRegistered(117));
  ASSERT_TRUE(hotkeys_.Press(117));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 10'000));
  ASSERT_TRUE(hotkeys_.Press(117));
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.isVisible(); }, 10'000));
  // Shown means active: the key belongs to the window with the focus again.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !hotkeys_.IsRegistered(117); }, 10'000));
}

TEST_F(ProgramTest, HotkeyCommandRunsTheMappingDialogOverTheDisabledWindow) {
  Program program(Services());
  program.Start();
  MainWindow& window = program.Window();
  QString title;
  bool windowDisabled = false;
  testing::ModalWatch finisher([&](QWidget* modal) {
    title = modal->windowTitle();
    windowDisabled = !window.isEnabled();
    QTest::keyClick(modal, Qt::Key_F1);  // "完成"
    if (modal->isVisible()) modal->close();
    return true;
  });
  EXPECT_TRUE(window.OnCommand(kCmdHotkeys));
  EXPECT_EQ(title, QStringLiteral("映射"));
  EXPECT_TRUE(windowDisabled);
  EXPECT_TRUE(window.isEnabled());
  // Saved after the run: the store now has the (empty) bindings key.
  EXPECT_TRUE(store_.OpenKey(QString::fromUtf16(kHotkeysKey)));
}

TEST_F(ProgramTest, AutoRunComesFromTheAutostartService) {
  autostart_.exists = true;
  Program program(Services());
  EXPECT_EQ(program.GetSettings().AutoRun, 1);
}

}  // namespace
}  // namespace zelkova
