// The hotkey dialog on a real X server (Xvfb) with the real key grabs: a
// key pressed on the keyboard is captured while the dialog has the focus,
// and a key another client grabbed first is named instead of bound.
#include <X11/XF86keysym.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTreeWidget>
#include <memory>

#include "dialogs/hotkey_dialog.h"
#include "platform/fake/fake_autostart.h"
#include "platform/fake/fake_settings_store.h"
#include "platform/linux/x11_hotkeys.h"
#include "resources/command_ids.h"
#include "shell/settings.h"
#include "x11_test_client.h"

namespace zelkova::testing {
namespace {

class HotkeyDialogX11 : public ::testing::Test {
 protected:
  void Open(std::vector<HotkeyBinding> stored = {}) {
    ASSERT_TRUE(hotkeys.Available());
    settings.Hotkeys = std::move(stored);
    dialog = std::make_unique<HotkeyDialog>(settings, hotkeys, nullptr);
    dialog->show();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
  }
  QTreeWidget* List() { return dialog->findChild<QTreeWidget*>("hotkeyList"); }
  QString KeyText() { return List()->topLevelItem(0)->text(1); }
  QLabel* Note() { return dialog->findChild<QLabel*>("note"); }

  platform::FakeSettingsStore store;
  platform::FakeAutostart autostart;
  Settings settings{store, autostart, QStringLiteral("/opt/zelkova-test/")};
  platform::X11Hotkeys hotkeys;
  std::unique_ptr<HotkeyDialog> dialog;
};

TEST_F(HotkeyDialogX11, KeysPressedOnTheKeyboardAreCaptured) {
  Open();
  QTest::keyClick(List(), Qt::Key_Return);
  ASSERT_TRUE(TapKey("XF86AudioLowerVolume"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return KeyText() == QStringLiteral("增加"); }, 10'000))
      << KeyText().toStdString();
  // The action key itself, pressed while the dialog has the focus, is a
  // key like the others once a capture runs.
  QTest::keyClick(List(), Qt::Key_Return);
  ASSERT_TRUE(TapKey("Return"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return KeyText() == QStringLiteral("确认键"); }, 10'000))
      << KeyText().toStdString();
  QTest::keyClick(List(), Qt::Key_Return);
  ASSERT_TRUE(TapKey("Down"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return KeyText() == QStringLiteral("下"); }, 10'000))
      << KeyText().toStdString();
  dialog->close();
  EXPECT_EQ(settings.Hotkeys, (std::vector<HotkeyBinding>{{40, kCmdToggleWindow}}));
}

TEST_F(HotkeyDialogX11, AKeyAnotherClientHoldsIsNamedNotBound) {
  OtherClient desktop;
  ASSERT_TRUE(desktop.Ok());
  ASSERT_TRUE(desktop.Grab(XF86XK_AudioRaiseVolume));
  Open({{117, kCmdToggleWindow}});
  // The stored binding cannot work while the desktop holds its key.
  EXPECT_TRUE(Note()->isVisible());
  EXPECT_EQ(Note()->text(), QStringLiteral("无法注册的按键: 加音量"));
  EXPECT_EQ(KeyText(), QStringLiteral("加音量"));

  QTest::keyClick(List(), Qt::Key_Return);
  EXPECT_EQ(Note()->text(), QStringLiteral("无法注册的按键: 加音量"));
  // The volume key goes to the other client; the record key after it is
  // captured, so the volume key was not.
  ASSERT_TRUE(TapKey("XF86AudioRaiseVolume"));
  ASSERT_TRUE(TapKey("XF86AudioRecord"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return KeyText() == QStringLiteral("录音键"); }, 10'000))
      << KeyText().toStdString();
}

}  // namespace
}  // namespace zelkova::testing

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
