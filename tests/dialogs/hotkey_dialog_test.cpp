// The hotkey dialog "映射" as a user meets it: keys pressed on its list,
// captured keys arriving from the desktop, its soft keys and context menu,
// the note about keys it cannot have, and Run saving the settings.
#include "dialogs/hotkey_dialog.h"

#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <memory>
#include <vector>

#include "dialog_fixture.h"
#include "platform/fake/fake_autostart.h"
#include "platform/fake/fake_settings_store.h"
#include "platform/fake/fake_system_hotkeys.h"
#include "resources/command_ids.h"
#include "shell/settings.h"

namespace zelkova::testing {
namespace {

// The hint line normally shows the first text and changes to the second when a capture starts. It
// can outlast the capture, so the text alone does not prove that one is running.
const QString kHint = QStringLiteral("确认键:改变映射 后退键:取消");
const QString kCaptureHint = QStringLiteral("按键:设置热键 后退键:取消");

// Settings, autostart and system hotkeys are fakes, so a test decides which keys can be had and
// sees which are held. A capture starts with the action key on the list, registers keys with
// `hotkeys`, and ends when one of them arrives, when another key is pressed on the list, or when
// the dialog closes.
class HotkeyDialogTest : public ::testing::Test {
 protected:
  // The bindings are put into the settings before the dialog is built over them. The wait for
  // activation matters because the soft keys F1 and F2 are shortcuts, which work in the active
  // window only.
  void Open(std::vector<HotkeyBinding> stored = {}) {
    settings.Hotkeys = std::move(stored);
    dialog = std::make_unique<HotkeyDialog>(settings, hotkeys, nullptr);
    dialog->show();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
  }
  QTreeWidget* List() { return dialog->findChild<QTreeWidget*>("hotkeyList"); }
  QString KeyText() { return List()->topLevelItem(0)->text(1); }
  QString Hint() { return dialog->findChild<QLabel*>("hint")->text(); }
  QLabel* Note() { return dialog->findChild<QLabel*>("note"); }
  void Key(Qt::Key key) { QTest::keyClick(List(), key); }
  // The desktop hands a registered key over; it arrives from the event loop.
  void PressRegistered(int keyCode) {
    ASSERT_TRUE(hotkeys.Press(keyCode)) << keyCode << " is not registered";
    // Delivers only what is posted to the dialog, so a test can check the outcome on its next line
    // without running an event loop.
    QCoreApplication::sendPostedEvents(dialog.get());
  }

  // The order matters: `settings` is built from the store and the autostart above it, and
  // `dialog`, being last, is destroyed while the settings and hotkeys it refers to still exist.
  platform::FakeSettingsStore store;
  platform::FakeAutostart autostart;
  Settings settings{store, autostart, QStringLiteral("/opt/zelkova-test/")};
  platform::FakeSystemHotkeys hotkeys;
  std::unique_ptr<HotkeyDialog> dialog;
};

TEST_F(HotkeyDialogTest, OpensWithItsCaptionColumnsAndOneRow) {
  Open();
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("映射"));
  EXPECT_EQ(List()->headerItem()->text(0), QStringLiteral("功能"));
  EXPECT_EQ(List()->headerItem()->text(1), QStringLiteral("热键"));
  ASSERT_EQ(List()->topLevelItemCount(), 1);
  EXPECT_EQ(List()->topLevelItem(0)->text(0), QStringLiteral("还原对话框"));
  EXPECT_EQ(KeyText(), QStringLiteral("(无)"));
  EXPECT_EQ(List()->currentItem(), List()->topLevelItem(0));
  EXPECT_EQ(Hint(), kHint);
  EXPECT_FALSE(Note()->isVisible());
  EXPECT_EQ(dialog->findChild<QPushButton*>("softKeyLeft")->text(), QStringLiteral("完成"));
  EXPECT_EQ(dialog->findChild<QPushButton*>("softKeyRight")->text(), QStringLiteral("重置"));
  // Two thirds for the function, one third for the key.
  EXPECT_NEAR(List()->columnWidth(0), 2 * List()->columnWidth(1), 2);
  for (auto* label : dialog->findChildren<QLabel*>()) {
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
  }
}

TEST_F(HotkeyDialogTest, StoredKeysShowByName) {
  Open({{117, kCmdToggleWindow}});
  EXPECT_EQ(KeyText(), QStringLiteral("加音量"));
  // A code without a name is shown in hexadecimal: 200 is 12 * 16 + 8, hence 0xC8.
  Open({{200, kCmdToggleWindow}});
  EXPECT_EQ(KeyText(), QStringLiteral("0xC8"));
}

TEST_F(HotkeyDialogTest, ActionKeyThenVolumeDownBindsItAndFinishStoresIt) {
  Open();
  Key(Qt::Key_Return);
  EXPECT_EQ(Hint(), kCaptureHint);
  // With no key taken, a capture registers 25 keys at once. All of them must be given back as soon
  // as one has been caught, or they would stay unusable for other programs.
  EXPECT_EQ(hotkeys.registrations.size(), 25u);
  PressRegistered(118);
  EXPECT_EQ(KeyText(), QStringLiteral("增加"));
  EXPECT_EQ(Hint(), kHint);
  EXPECT_TRUE(hotkeys.registrations.empty());

  // F1 presses the left soft key, "完成" (showing it pressed for a moment).
  QTest::keyClick(List(), Qt::Key_F1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }, 10'000));
  // The dialog's result is a command id, not QDialog's accepted or rejected.
  EXPECT_EQ(dialog->result(), kCmdHotkeysDone);
  EXPECT_EQ(settings.Hotkeys, (std::vector<HotkeyBinding>{{118, kCmdToggleWindow}}));
}

// The first Back only ends the capture and leaves the binding alone; the second, with no capture
// running, clears it. A plain QDialog would close on Escape. The capture is started with the
// keypad's Enter here, which works like Return.
TEST_F(HotkeyDialogTest, BackCancelsACaptureThenClearsAndNeverCloses) {
  Open({{117, kCmdToggleWindow}});
  Key(Qt::Key_Enter);
  Key(Qt::Key_Escape);
  EXPECT_EQ(Hint(), kHint);
  EXPECT_EQ(KeyText(), QStringLiteral("加音量"));
  EXPECT_TRUE(hotkeys.registrations.empty());
  Key(Qt::Key_Escape);
  EXPECT_EQ(KeyText(), QStringLiteral("(无)"));
  EXPECT_TRUE(dialog->isVisible());
}

// A key pressed on the list itself, here 5, releases the registered keys without binding anything.
// The hint stays as it was, so the state is read from Mapping().Capturing().
TEST_F(HotkeyDialogTest, AnotherKeyOnTheListEndsACaptureAndLeavesTheHint) {
  Open();
  Key(Qt::Key_Return);
  Key(Qt::Key_5);
  EXPECT_TRUE(hotkeys.registrations.empty());
  EXPECT_EQ(Hint(), kCaptureHint);
  EXPECT_FALSE(dialog->Mapping().Capturing());
}

TEST_F(HotkeyDialogTest, ResetClearsTheRowAndTheSettingsAtOnce) {
  Open({{117, kCmdToggleWindow}});
  QTest::keyClick(List(), Qt::Key_F2);
  // The soft key acts after a moment, so the test waits for the settings to become empty. Reset
  // reaches them without the dialog being finished.
  EXPECT_TRUE(QTest::qWaitFor([&] { return settings.Hotkeys.empty(); }, 10'000));
  EXPECT_EQ(KeyText(), QStringLiteral("(无)"));
  EXPECT_TRUE(settings.Hotkeys.empty());
  EXPECT_TRUE(dialog->isVisible());
}

TEST_F(HotkeyDialogTest, ContextMenuUnbindsTheSelectedRow) {
  Open({{117, kCmdToggleWindow}});
  QString offered;
  QTimer chooser;
  QDeadlineTimer deadline(10000);
  // The menu may hold the emit below until it is closed, so a timer started beforehand has to
  // operate it. Each tick looks for an open popup and tries again if there is none; a menu found
  // after the deadline is closed so that the test can go on.
  QObject::connect(&chooser, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) {
      if (deadline.hasExpired()) chooser.stop();
      return;
    }
    if (deadline.hasExpired()) {
      chooser.stop();
      menu->close();
      return;
    }
    chooser.stop();
    offered = menu->actions().value(0)->text();
    // Chosen as a user would: highlighted, then the action key.
    menu->setActiveAction(menu->actions().value(0));
    QTest::keyClick(menu, Qt::Key_Return);
  });
  chooser.start(10);
  // visualItemRect() is in viewport coordinates, which is also what the signal carries for a
  // scrolling view, so the centre points at the first row.
  const QRect row = List()->visualItemRect(List()->topLevelItem(0));
  emit List()->customContextMenuRequested(row.center());
  EXPECT_FALSE(deadline.hasExpired());
  EXPECT_EQ(offered, QStringLiteral("取消映射"));
  EXPECT_EQ(KeyText(), QStringLiteral("(无)"));
}

TEST_F(HotkeyDialogTest, ClosingTheWindowKeepsWhatItShows) {
  Open();
  Key(Qt::Key_Return);
  PressRegistered(121);
  // Starts a second capture, so that the window closes in the middle of one: its keys must be
  // released and the binding to 121 made before it must survive.
  Key(Qt::Key_Return);
  dialog->close();
  EXPECT_TRUE(hotkeys.registrations.empty());
  EXPECT_EQ(settings.Hotkeys, (std::vector<HotkeyBinding>{{121, kCmdToggleWindow}}));
}

TEST_F(HotkeyDialogTest, NoteTellsWhichKeyAnotherProgramHolds) {
  // Set before the capture, since that is when the dialog tries to register the keys and learns
  // that 117 is refused.
  hotkeys.taken = {117};
  Open();
  Key(Qt::Key_Return);
  EXPECT_TRUE(Note()->isVisible());
  EXPECT_EQ(Note()->text(), QStringLiteral("无法注册的按键: 加音量"));
  EXPECT_FALSE(hotkeys.Press(117));
  EXPECT_EQ(KeyText(), QStringLiteral("(无)"));
}

TEST_F(HotkeyDialogTest, WithoutGlobalKeysOneLineSaysHotkeysNeedX11) {
  // Without global keys the note is there from the start, before any capture, and a stored binding
  // is still shown.
  hotkeys.available = false;
  Open({{117, kCmdToggleWindow}});
  EXPECT_TRUE(Note()->isVisible());
  EXPECT_EQ(Note()->text(), QStringLiteral("热键仅在 X11 会话中有效"));
  EXPECT_EQ(KeyText(), QStringLiteral("加音量"));
}

TEST_F(HotkeyDialogTest, ARunWhoseBindingsCannotBeSavedSaysWhere) {
  store.failWrites = true;
  SeenMessage seen;
  // Two watches share the work: this one closes the error box, the next finishes the dialog.
  // Without this one the box would keep Run() from returning.
  ModalWatch messages(CloseMessageBoxes(seen));
  ModalWatch watch([&](QWidget* modal) {
    auto* shown = qobject_cast<HotkeyDialog*>(modal);
    if (!shown) return false;
    shown->findChild<QPushButton*>("softKeyLeft")->click();
    return true;
  });
  HotkeyDialog::Run(settings, hotkeys, nullptr);
  EXPECT_EQ(seen.count, 1);
  EXPECT_EQ(seen.text, QStringLiteral("无法保存设置到 ") + store.location + u'!');
  EXPECT_EQ(store.persistCount(), 0);
}

TEST_F(HotkeyDialogTest, RunDisablesTheOwnerAndSavesAfterEveryRun) {
  QWidget owner;
  owner.show();
  settings.Hotkeys = {{117, kCmdToggleWindow}};
  bool ownerDisabled = false;
  ModalWatch watch([&](QWidget* modal) {
    auto* shown = qobject_cast<HotkeyDialog*>(modal);
    if (!shown) return false;
    ownerDisabled = !owner.isEnabled();
    auto* list = shown->findChild<QTreeWidget*>("hotkeyList");
    QTest::keyClick(list, Qt::Key_Return);
    hotkeys.Press(118);
    QCoreApplication::sendPostedEvents(shown);
    shown->findChild<QPushButton*>("softKeyLeft")->click();
    return true;
  });
  std::vector<SettingsGroups> announced;
  // Connected before Run() so that no signal is missed. The expectation below allows exactly one,
  // naming the hotkeys group alone.
  QObject::connect(&settings, &Settings::changed,
                   [&](SettingsGroups groups) { announced.push_back(groups); });
  const int result = HotkeyDialog::Run(settings, hotkeys, &owner);
  EXPECT_TRUE(watch.handled());
  EXPECT_FALSE(watch.timedOut());
  EXPECT_EQ(result, kCmdHotkeysDone);
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(owner.isEnabled());
  EXPECT_EQ(announced, std::vector<SettingsGroups>{SettingsGroup::Hotkeys});

  // A second Settings object over the same store reads the binding back, which shows that it was
  // saved and not merely held in memory.
  Settings stored(store, autostart, QStringLiteral("/opt/zelkova-test/"));
  stored.Load();
  EXPECT_EQ(stored.Hotkeys, (std::vector<HotkeyBinding>{{118, kCmdToggleWindow}}));
}

}  // namespace
}  // namespace zelkova::testing
