// The bound keys at work: registered while another window is active,
// released while the main window is active or a dialog of ours is open over
// it, and each handled press running every bound command once.
#include "dialogs/hotkey_dispatch.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <memory>
#include <set>

#include "dialog_fixture.h"
#include "platform/fake/fake_autostart.h"
#include "platform/fake/fake_settings_store.h"
#include "platform/fake/fake_system_hotkeys.h"
#include "resources/command_ids.h"
#include "shell/command_registry.h"
#include "shell/settings.h"

namespace zelkova::testing {
namespace {

using testing::PrintTo;

// Moving the activation between the two windows makes the dispatch register or release keys with
// the fake. A press travels from the fake to the dispatch as a posted event, which posts the
// commands, and these note their ids in `ran`.
class DispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mainWindow.setWindowTitle(QStringLiteral("main"));
    other.setWindowTitle(QStringLiteral("other"));
    for (QWidget* w : {&mainWindow, &other}) {
      w->resize(120, 80);
      w->show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    }
  }
  // Builds the dispatch over the bindings given. The tests first put the windows in their starting
  // state, because building it registers nothing by itself: keys come with a later change of
  // activation or with Start().
  void Make(std::vector<HotkeyBinding> bindings) {
    settings.Hotkeys = std::move(bindings);
    for (int command : {kCmdToggleWindow, kCmdOptions}) {
      // The id is captured by value, as the loop variable is gone by the time the command runs.
      commands.Add(command, [this, command] {
        ran.push_back(command);
        return true;
      });
    }
    dispatch = std::make_unique<HotkeyDispatch>(hotkeys, settings, mainWindow, commands);
  }
  static void Activate(QWidget& window) {
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  // Lets the posted hotkey messages and commands run.
  static void Settle() {
    // A press needs two deliveries, first the key message and then the command posted while
    // handling it. The repeated rounds leave room for both.
    for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents();
  }

  QWidget mainWindow;
  QWidget other;
  platform::FakeSettingsStore store;
  platform::FakeAutostart autostart;
  Settings settings{store, autostart, QStringLiteral("/opt/zelkova-test/")};
  platform::FakeSystemHotkeys hotkeys;
  CommandRegistry commands;
  // Declared after the windows, settings, hotkeys and commands it is built from, so it is
  // destroyed before them.
  std::unique_ptr<HotkeyDispatch> dispatch;
  std::vector<int> ran;
};

// ---- When the keys are registered ---------------------------------------------

enum class Then { OtherActive, MainActive, DialogOpenThenOtherActive, MainHidden };

struct ActivationRow {
  const char* name;
  std::vector<HotkeyBinding> bindings;
  std::vector<Then> steps;
  std::vector<int> registered;
  bool registeredFlag;  // HotkeysRegistered(), set even when no key could be had
  // Keys the fake refuses to register. Last and with a default, so that most rows can leave it
  // out.
  std::set<int> taken = {};
};

class ActivationTest : public DispatchTest, public ::testing::WithParamInterface<ActivationRow> {};

// Starts with the main window active, carries out the row's steps and checks only the final state.
// An intermediate state is covered by a row that stops there.
TEST_P(ActivationTest, BoundKeysAreRegisteredOnlyWhileTheMainWindowIsInTheBackground) {
  hotkeys.taken = GetParam().taken;
  Activate(mainWindow);
  Make(GetParam().bindings);
  for (Then step : GetParam().steps) {
    switch (step) {
      case Then::OtherActive:
        Activate(other);
        break;
      case Then::MainActive:
        Activate(mainWindow);
        break;
      case Then::DialogOpenThenOtherActive:
        // A dialog of ours disables the main window while it runs.
        mainWindow.setEnabled(false);
        Activate(other);
        break;
      case Then::MainHidden:
        mainWindow.hide();
        // The window may lose its activation only after some events, so the check has to wait for
        // it.
        QTRY_VERIFY_WITH_TIMEOUT(!mainWindow.isActiveWindow(), 5000);
        break;
    }
  }
  EXPECT_EQ(hotkeys.RegisteredKeys(), GetParam().registered);
  EXPECT_EQ(dispatch->HotkeysRegistered(), GetParam().registeredFlag);
  for (const auto& r : hotkeys.registrations) {
    // The key code doubles as the identifier, so each key has one registration however many
    // commands are bound to it.
    EXPECT_EQ(r.identifier, r.keyCode);
    EXPECT_EQ(r.modifiers, 0);
    EXPECT_EQ(r.window, dispatch.get());
  }
}

const HotkeyBinding kVolumeUp{117, kCmdToggleWindow};
const HotkeyBinding kRecord{121, kCmdToggleWindow};

// The flag says that registering was carried out, not that it yielded a key: "no_bindings" ends
// with an empty list and the flag set. With 117 held elsewhere, 121 is still registered, so one
// refusal does not stop the rest.
INSTANTIATE_TEST_SUITE_P(
    Hotkeys, ActivationTest,
    ::testing::Values(
        ActivationRow{"none_while_the_main_window_is_active", {kVolumeUp}, {}, {}, false},
        ActivationRow{
            "another_window_active", {kVolumeUp, kRecord}, {Then::OtherActive}, {117, 121}, true},
        ActivationRow{"main_window_active_again",
                      {kVolumeUp},
                      {Then::OtherActive, Then::MainActive},
                      {},
                      false},
        ActivationRow{"back_and_forth",
                      {kVolumeUp},
                      {Then::OtherActive, Then::MainActive, Then::OtherActive},
                      {117},
                      true},
        ActivationRow{"main_window_hidden", {kVolumeUp}, {Then::MainHidden}, {117}, true},
        ActivationRow{"none_while_a_dialog_of_ours_is_open",
                      {kVolumeUp},
                      {Then::DialogOpenThenOtherActive},
                      {},
                      false},
        ActivationRow{"key_held_by_another_program_is_left_out",
                      {kVolumeUp, kRecord},
                      {Then::OtherActive},
                      {121},
                      true,
                      {117}},
        ActivationRow{"same_key_bound_twice_is_registered_once",
                      {kVolumeUp, {117, kCmdOptions}},
                      {Then::OtherActive},
                      {117},
                      true},
        ActivationRow{"no_bindings", {}, {Then::OtherActive}, {}, true}),
    RowName());

TEST_F(DispatchTest, AMainWindowThatStartsHiddenHasItsKeysAtOnce) {
  mainWindow.hide();
  Activate(other);
  Make({kVolumeUp});
  // The window was hidden before the dispatch existed, so no loss of activation will follow to
  // trigger registering. Start() makes up for that.
  EXPECT_TRUE(hotkeys.RegisteredKeys().empty());
  dispatch->Start();
  EXPECT_EQ(hotkeys.RegisteredKeys(), (std::vector<int>{117}));
}

TEST_F(DispatchTest, StartLeavesAnActiveMainWindowAlone) {
  Activate(mainWindow);
  Make({kVolumeUp});
  dispatch->Start();
  EXPECT_TRUE(hotkeys.RegisteredKeys().empty());
}

TEST_F(DispatchTest, GivesBackWhatItRegisteredEvenAfterTheBindingsChanged) {
  Activate(mainWindow);
  Make({kVolumeUp});
  Activate(other);
  // Assigned without NotifyChanged(), so the dispatch is not told. On return to the main window it
  // must release 117, which it holds, and not 121, which the list now names.
  settings.Hotkeys = {kRecord};
  Activate(mainWindow);
  EXPECT_TRUE(hotkeys.registrations.empty());
  // The next registration uses the new list.
  Activate(other);
  EXPECT_EQ(hotkeys.RegisteredKeys(), (std::vector<int>{121}));
  // The main window is still in the background here, so 121 is held, and destroying the dispatch
  // has to give it back.
  dispatch.reset();
  EXPECT_TRUE(hotkeys.registrations.empty());
}

// New bindings announced by the settings: the keys held in the background
// are swapped at once, without waiting for the window to come and go.
struct AnnouncedRow {
  const char* name;
  bool mainActive;
  SettingsGroups groups;
  std::vector<int> registered;
};

class AnnouncedBindingsTest : public DispatchTest,
                              public ::testing::WithParamInterface<AnnouncedRow> {};

TEST_P(AnnouncedBindingsTest, SwapTheKeysHeldInTheBackground) {
  Activate(mainWindow);
  Make({kVolumeUp});
  if (!GetParam().mainActive) Activate(other);
  settings.Hotkeys = {kRecord};
  // The bindings have changed in every row; what differs is the group announced. For the skins
  // group the dispatch keeps 117 although the settings already name 121.
  settings.NotifyChanged(GetParam().groups);
  EXPECT_EQ(hotkeys.RegisteredKeys(), GetParam().registered);
  dispatch.reset();
  EXPECT_TRUE(hotkeys.registrations.empty());
}

INSTANTIATE_TEST_SUITE_P(
    HotkeyDispatch, AnnouncedBindingsTest,
    ::testing::Values(AnnouncedRow{"background_swaps_them", false, SettingsGroup::Hotkeys, {121}},
                      AnnouncedRow{"foreground_holds_none", true, SettingsGroup::Hotkeys, {}},
                      AnnouncedRow{
                          "other_groups_keep_the_old_ones", false, SettingsGroup::Skins, {117}}),
    RowName());

// ---- What a press does ----------------------------------------------------------

TEST_F(DispatchTest, APressPostsTheBoundCommandOnce) {
  Activate(mainWindow);
  Make({kVolumeUp});
  Activate(other);
  ASSERT_TRUE(hotkeys.Press(117));
  // Posted, not run from inside the key's handling.
  QCoreApplication::sendPostedEvents(dispatch.get());
  // Only the dispatch's own events were delivered above, so the press has been handled while its
  // command still waits.
  EXPECT_TRUE(ran.empty());
  Settle();
  EXPECT_EQ(ran, (std::vector<int>{kCmdToggleWindow}));
}

// Three presses arrive before any is delivered and yield one command, so an impatient user does
// not toggle the window back and forth. Once they are handled, the next press counts again.
TEST_F(DispatchTest, PressesQueuedBeforeTheFirstIsHandledRunOneCommand) {
  Activate(mainWindow);
  Make({kVolumeUp});
  Activate(other);
  ASSERT_TRUE(hotkeys.Press(117));
  ASSERT_TRUE(hotkeys.Press(117));
  ASSERT_TRUE(hotkeys.Press(117));
  Settle();
  EXPECT_EQ(ran, (std::vector<int>{kCmdToggleWindow}));
  // A press after that one was handled runs again.
  ASSERT_TRUE(hotkeys.Press(117));
  Settle();
  EXPECT_EQ(ran, (std::vector<int>{kCmdToggleWindow, kCmdToggleWindow}));
}

TEST_F(DispatchTest, EveryBindingOfTheKeyPostsItsCommandInListOrder) {
  Activate(mainWindow);
  // The binding to 121 stands between the two for 117: it must be skipped without ending the
  // search, and the two commands must run in the order of the list.
  Make({{117, kCmdOptions}, kRecord, {117, kCmdToggleWindow}});
  Activate(other);
  ASSERT_TRUE(hotkeys.Press(117));
  Settle();
  EXPECT_EQ(ran, (std::vector<int>{kCmdOptions, kCmdToggleWindow}));
}

TEST_F(DispatchTest, NothingRunsWhileTheMainWindowIsDisabled) {
  Activate(mainWindow);
  Make({kVolumeUp});
  Activate(other);
  // Disabled only after the keys were registered, so the press is still accepted by the fake; it
  // is the handling that must drop it.
  mainWindow.setEnabled(false);
  ASSERT_TRUE(hotkeys.Press(117));
  Settle();
  EXPECT_TRUE(ran.empty());
}

TEST_F(DispatchTest, APressOfAnUnboundKeyPostsNothing) {
  Activate(mainWindow);
  Make({kVolumeUp});
  // Called directly, because the fake delivers only registered keys and 118 is not one of them.
  dispatch->OnHotKey(118, 0, 118);
  Settle();
  EXPECT_TRUE(ran.empty());
}

TEST_F(DispatchTest, BackInTheMainWindowRunsItsBindingsLikeAGrabbedKey) {
  // A child of the main window that lives on the stack: it is destroyed at the end of the test,
  // before its parent, and so is not deleted twice.
  QLineEdit field(&mainWindow);
  field.show();
  Activate(mainWindow);
  // Back is pressed with the focus in a child field and must still reach the bindings. Both of its
  // commands run in list order, and the one for 117 between them does not.
  Make({{kBackKeyCode, kCmdOptions}, kVolumeUp, {kBackKeyCode, kCmdToggleWindow}});
  field.setFocus();
  QTest::keyClick(&field, Qt::Key_Escape);
  // Posted like the others: nothing has run from inside the key's handling.
  EXPECT_TRUE(ran.empty());
  Settle();
  EXPECT_EQ(ran, (std::vector<int>{kCmdOptions, kCmdToggleWindow}));
  EXPECT_TRUE(mainWindow.isVisible());
}

TEST_F(DispatchTest, BackDoesNothingWhileADialogOfOursIsOpen) {
  Activate(mainWindow);
  Make({{kBackKeyCode, kCmdToggleWindow}});
  QDialog dialog(&mainWindow);
  // Shown without a loop of its own, so the test goes on. Qt's modality keeps input from the main
  // window but leaves it enabled, so this is a different case from a disabled window.
  dialog.setModal(true);
  dialog.show();
  // The key as the window would have it, were the dialog not in the way.
  QKeyEvent back(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // Sent straight to the main window, past the blocking that a modal dialog applies to real input,
  // so that the dispatch itself has to ignore the key.
  QCoreApplication::sendEvent(&mainWindow, &back);
  Settle();
  EXPECT_TRUE(ran.empty());
}

TEST_F(DispatchTest, KeysDoNothingWhileTheMainWindowIsActive) {
  Activate(mainWindow);
  Make({kVolumeUp});
  // With the main window active nothing is registered, so the fake already refuses the press.
  EXPECT_FALSE(hotkeys.Press(117));
  Settle();
  EXPECT_TRUE(ran.empty());
}

}  // namespace
}  // namespace zelkova::testing
