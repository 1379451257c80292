// The composition root built entirely on fakes and a temporary application
// directory: it wires the parts together, and tears them down in order.
#include "app/program.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "compiled_database.h"
#include "locdb/database_source.h"
#include "modal_watch.h"
#include "platform/fake/fake_autostart.h"
#include "platform/fake/fake_call_history.h"
#include "platform/fake/fake_desktop_notifications.h"
#include "platform/fake/fake_dialler.h"
#include "platform/fake/fake_foreground_caption.h"
#include "platform/fake/fake_notification_area.h"
#include "platform/fake/fake_settings_store.h"
#include "platform/fake/fake_system_hotkeys.h"
#include "platform/fake/fake_telephony.h"
#include "platform/fake/fake_vibrator.h"
#include "resources/command_ids.h"
#include "shell/main_window.h"
#include "shell/number_edit.h"
#include "shell/settings.h"
#include "skin/caller_popup.h"
#include "stored_settings.h"

namespace zelkova {
namespace {

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    appDirectory_ = dir_.path() + "/";
    ASSERT_TRUE(testing::WriteCompiledDatabase(appDirectory_ + "86.dat",
                                               ";Program test\n[content]\n0755:12:广东深圳\n"));
  }

  ProgramServices Services() {
    return ProgramServices{
        .settingsStore = store_,
        .notificationArea = tray_,
        .autostart = autostart_,
        .hotkeys = hotkeys_,
        .telephony = telephony_,
        .foregroundCaption = caption_,
        .notifications = notifications_,
        .vibrator = vibrator_,
        .callHistory = callHistory_,
        .dialler = dialler_,
        .callHistoryExists = [] { return false; },
        .appDirectory = appDirectory_,
        .osMajorVersion = 6,
    };
  }

  quint32 StoredDword(const char* name) { return testing::StoredDword(store_, name); }

  QTemporaryDir dir_;
  QString appDirectory_;
  platform::FakeSettingsStore store_;
  platform::FakeNotificationArea tray_;
  platform::FakeAutostart autostart_;
  platform::FakeSystemHotkeys hotkeys_;
  platform::FakeCallHistory callHistory_;
  platform::FakeDialler dialler_;
  platform::FakeTelephony telephony_;
  platform::FakeForegroundCaption caption_;
  platform::FakeDesktopNotifications notifications_;
  platform::FakeVibrator vibrator_;
};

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
