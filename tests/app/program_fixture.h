// A Program on fakes in a temporary application directory holding a small
// database.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/program.h"
#include "compiled_database.h"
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
#include "stored_settings.h"

namespace zelkova::testing {

// Base for tests that run the whole program. The Program is no member: a test first sets up the
// fakes, then builds it from Services(). As a local of the test body it is also destroyed before
// the fakes it works with.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // Ends in a slash because file names are appended to it directly.
    appDirectory_ = dir_.path() + "/";
    // The single entry gives prefix 0755 a total length of 12 and the text 广东深圳.
    ASSERT_TRUE(WriteCompiledDatabase(appDirectory_ + "86.dat",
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
        .callHistoryExists = [this] { return callHistoryExists_; },
        .appDirectory = appDirectory_,
        .osMajorVersion = 6,
    };
  }

  quint32 StoredDword(const char* name) { return testing::StoredDword(store_, name); }

  QTemporaryDir dir_;
  QString appDirectory_;
  // Tests that need the call log enabled set this to true before they start the program.
  bool callHistoryExists_ = false;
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

}  // namespace zelkova::testing
