// The composition root built entirely on fakes and a temporary application
// directory: it wires the parts together, and tears them down in order.
#include "app/program.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <functional>

#include "dialogs/options_dialog.h"
#include "dialogs/spinner.h"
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

// Start() is what shows the window and the tray icon. The typed area code goes in through the edit
// field as real key events, and the answer is read back as plain text, one line with its newline.
TEST_F(ProgramTest, StartsOnTheGivenDirectoryAndAnswersTyping) {
  Program program(Services());
  // Checked before Start(), so the constructor alone has to settle the database path inside the
  // given directory.
  EXPECT_EQ(program.GetSettings().Database, appDirectory_ + "86.dat");
  program.Start();
  EXPECT_TRUE(program.Window().isVisible());
  EXPECT_TRUE(tray_.shown);
  QTest::keyClicks(program.Window().Edit(), "0755");
  EXPECT_EQ(program.Window().ResultText(), QStringLiteral("广东深圳\n"));
}

// Leaving the inner block destroys the Program, and both checks after it look at what that
// teardown left behind. The store belongs to the fixture and so outlives it.
TEST_F(ProgramTest, SettingsAreSavedAndThePopupClosedWhenTheRunEnds) {
  {
    Program program(Services());
    program.Start();
    // Changed in memory alone. Nothing in the test writes it to the store, so 42 can get there
    // only through the teardown.
    program.GetSettings().SecondPerMin = 42;
    program.Popup().ShowCall(QStringLiteral("广东深圳"), QStringLiteral("075512345678"));
    // Without a popup window the last check would say nothing about closing one.
    ASSERT_TRUE(program.Popup().window());
  }
  EXPECT_EQ(StoredDword("SecondPerMin"), 42u);
  // Qt lists hidden top-level widgets here too, so an empty list means the windows were destroyed,
  // not just hidden.
  EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
}

TEST_F(ProgramTest, FollowsTheLinesFromTheStartUntilTheEnd) {
  {
    Program program(Services());
    // Constructing the program must leave the lines alone; Start() opens them.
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
    // Idle ends the call. The popup window is hidden but still exists, so it can be asked for its
    // visibility.
    telephony_.Report(call, platform::LineMessage::CallState, platform::LineCallState::Idle);
    EXPECT_FALSE(program.Popup().window()->isVisible());
  }
  EXPECT_EQ(telephony_.shutdownCalls, 1);
}

TEST_F(ProgramTest, ABoundKeyHidesAndShowsTheWindowWhileAnotherIsActive) {
  {
    // The binding is stored before the Program exists, so it is there whenever the program loads
    // its keys. The block closes the key again first.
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
  // While the program's own window has the focus, the key must stay free of the hotkey service; it
  // is registered once another window is active.
  EXPECT_FALSE(hotkeys_.IsRegistered(117));

  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  ASSERT_TRUE(hotkeys_.IsRegistered(117));
  ASSERT_TRUE(hotkeys_.Press(117));
  // The effect of a press may arrive through the event loop, so the test waits up to 10 s instead
  // of checking at once.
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
  // The watch has to exist before OnCommand, which does not return until the dialog has closed.
  // The title and the disabled state are noted inside the callback because neither can be seen
  // afterwards.
  testing::ModalWatch finisher([&](QWidget* modal) {
    title = modal->windowTitle();
    windowDisabled = !window.isEnabled();
    QTest::keyClick(modal, Qt::Key_F1);  // "完成"
    // Ends the dialog even when the key did not, so a failure shows in the checks instead of as a
    // hang.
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

// The options dialog on its own, with nothing but the program's parts around
// it: what its OK changes is what the main window answers with and what the
// next call shows, with no reload asked for by anyone.
TEST_F(ProgramTest, OptionsOkReachesTheWindowAndTheCallMonitorByItself) {
  // Gives 0755 a different answer from the default database, so the text shown tells which of the
  // two was used.
  ASSERT_TRUE(testing::WriteCompiledDatabase(appDirectory_ + "other.dat",
                                             ";另一个\n[content]\n0755:12:另一个深圳\n"));
  Program program(Services());
  program.Start();
  MainWindow& window = program.Window();
  // Runs the options dialog modally while the watch carries out `steps` on it. The check on
  // handled() fails the test if no options dialog ever came up.
  auto options = [&](const std::function<void(OptionsDialog*)>& steps) {
    testing::ModalWatch watch([&](QWidget* modal) {
      auto* dialog = qobject_cast<OptionsDialog*>(modal);
      if (!dialog) return false;
      steps(dialog);
      return true;
    });
    OptionsDialog::Run(program.GetSettings(), autostart_, QStringLiteral("/usr/bin/zelkova"),
                       &window);
    EXPECT_TRUE(watch.handled());
  };
  auto call = [&](const char* number) {
    platform::LineCallInfo info;
    info.callerID = QString::fromLatin1(number);
    const platform::CallHandle handle = telephony_.AddCall(info);
    telephony_.Report(handle, platform::LineMessage::CallInfo,
                      platform::LineCallInfoState::CallerID);
    return handle;
  };
  auto hangUp = [&](platform::CallHandle handle) {
    telephony_.Report(handle, platform::LineMessage::CallState, platform::LineCallState::Idle);
  };

  options([](OptionsDialog* dialog) {
    auto* list = dialog->findChild<Spinner*>("databaseList");
    // At most ten presses, so a database missing from the list ends in a failed check below and
    // not in an endless loop.
    for (int step = 0; step < 10 && list->currentText() != QStringLiteral("另一个"); ++step)
      QTest::keyClick(list, Qt::Key_Right);
    dialog->OnOk();
  });
  QTest::keyClicks(window.Edit(), "0755");
  EXPECT_EQ(window.ResultText(), QStringLiteral("另一个深圳\n"));
  const platform::CallHandle first = call("075512345678");
  ASSERT_TRUE(program.Popup().window());
  EXPECT_EQ(program.Popup().descriptionText(), QStringLiteral("另一个深圳"));
  // Ends the first call, so its popup is not still showing when the second one arrives.
  hangUp(first);

  options([](OptionsDialog* dialog) {
    dialog->findChild<QCheckBox*>("callShow")->setChecked(false);
    dialog->OnOk();
  });
  call("075587654321");
  // The window of the first call may still exist hidden, so either no window or an invisible one
  // passes.
  EXPECT_FALSE(program.Popup().window() && program.Popup().window()->isVisible());
}

TEST_F(ProgramTest, AutoRunComesFromTheAutostartService) {
  // Set before construction, because the settings are read there; Start() is not needed.
  autostart_.exists = true;
  Program program(Services());
  EXPECT_EQ(program.GetSettings().AutoRun, 1);
}

}  // namespace
}  // namespace zelkova
