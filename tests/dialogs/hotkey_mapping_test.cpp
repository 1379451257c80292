// The hotkey dialog's rules without its window: the rows after each step
// (capture, assign, Back in and out of a capture, another key, a key bound
// to another row, reset, finish), what is stored afterwards, the keys the
// capture takes, and the names shown for key codes.
#include "dialogs/hotkey_mapping.h"

#include <QObject>
#include <set>

#include "dialog_fixture.h"
#include "dialogs/hotkey_keys.h"
#include "platform/fake/fake_autostart.h"
#include "platform/fake/fake_settings_store.h"
#include "platform/fake/fake_system_hotkeys.h"
#include "resources/command_ids.h"
#include "resources/string_table.h"
#include "shell/settings.h"
#include "stored_settings.h"

namespace zelkova::testing {
namespace {

using testing::PrintTo;

// ---- KeyName ----------------------------------------------------------------

struct KeyNameRow {
  // GoogleTest takes parameter names made of letters, digits and underscores only, and each must
  // be unique within its suite.
  const char* name;
  int keyCode;
  QString text;
};

class KeyNameTest : public ::testing::TestWithParam<KeyNameRow> {};

// A name is for display and does not identify a key: 0xCA and 0x8E both read "Remote1". Tests that
// look for a particular key compare codes.
TEST_P(KeyNameTest, NamesTheKey) { EXPECT_EQ(KeyName(GetParam().keyCode), GetParam().text); }

// The rows cover the text for no key, the names of capturable keys, and the bare code for a number
// outside the table. That code is written without padding, so 200 = 12 * 16 + 8 becomes 0xC8 and 0
// becomes 0x0. 0xFFFE stands one below 0xFFFF, so treating a range of high codes as no key would
// fail here.
INSTANTIATE_TEST_SUITE_P(
    Hotkeys, KeyNameTest,
    ::testing::Values(
        KeyNameRow{"no_key", 0xFFFF, "(无)"}, KeyNameRow{"action", 13, "确认键"},
        KeyNameRow{"left", 37, "左"}, KeyNameRow{"down", 40, "下"},
        KeyNameRow{"button1", 0xC1, "Button1"}, KeyNameRow{"button6", 0xC6, "Button6"},
        KeyNameRow{"remote1_with_win", 0xCA, "Remote1"},
        KeyNameRow{"remote4_with_win", 0xCD, "Remote4"}, KeyNameRow{"remote1", 0x8E, "Remote1"},
        KeyNameRow{"remote4", 0x8A, "Remote4"}, KeyNameRow{"remote7", 0x88, "Remote7"},
        KeyNameRow{"volume_up", 117, "加音量"},
        // The volume-down key's name has always read so.
        KeyNameRow{"volume_down", 118, "增加"}, KeyNameRow{"record", 121, "录音键"},
        // Codes no capturable key has: hexadecimal, upper case.
        KeyNameRow{"stored_200", 200, "0xC8"}, KeyNameRow{"zero", 0, "0x0"},
        KeyNameRow{"digit_5_not_capturable", 0x35, "0x35"}, KeyNameRow{"back", 27, "0x1B"},
        KeyNameRow{"just_below_none", 0xFFFE, "0xFFFE"}),
    RowName());

TEST(BindableKeysTest, TwentyFiveKeysEachWithItsOwnCodeAndAName) {
  std::set<int> codes;
  for (const BindableKey& key : BindableKeys()) {
    // insert() gives false in second when the set already has the code. Codes must be unique
    // because each is also the identifier its key is registered under.
    EXPECT_TRUE(codes.insert(key.keyCode).second) << key.keyCode;
    EXPECT_FALSE(ResString(key.nameId).isEmpty()) << key.keyCode;
    // kNoKey in a row means that nothing is bound, so a real key with this code could not be told
    // from an empty row.
    EXPECT_NE(key.keyCode, kNoKey);
  }
  // The capture tests below count on 25 as well, so a key added to the table has to change those
  // numbers too.
  EXPECT_EQ(BindableKeys().size(), 25u);
  ASSERT_EQ(BindableFunctions().size(), 1u);
  EXPECT_EQ(BindableFunctions()[0].command, kCmdToggleWindow);
  EXPECT_EQ(LoadResString(BindableFunctions()[0].labelId), QStringLiteral("还原对话框"));
}

// ---- The rules, step by step -------------------------------------------------

enum class Step {
  ActionKey,     // the action key on the list
  OtherKey,      // any other key on the list
  Back,          // the Back key
  NoCurrentRow,  // the selection mark taken off every row
  ClearCurrent,  // "取消映射"
  Reset,         // "重置"
  Finish,        // "完成"
};

// A step, or the press of a key while it is registered.
struct Action {
  Step step;
  // Below zero means that step counts. Zero or more is a key code, and step is then ignored,
  // because the test loop looks at this field first.
  int pressed = -1;
};
Action Do(Step step) { return {step}; }
// ActionKey is only a filler: the loop handles the press and goes on before it reaches the switch.
Action Press(int keyCode) { return {Step::ActionKey, keyCode}; }

constexpr quint16 kCmd = kCmdToggleWindow;

struct MappingRow {
  const char* name;
  std::vector<HotkeyBinding> stored;
  std::vector<Action> actions;
  // After the actions:
  std::vector<quint16> rowKeys;
  // Checked apart from capturing because the two can disagree: another key pressed during a
  // capture ends it but leaves kStrCaptureHint showing, and so does Finish.
  int hintId;
  bool capturing;
  // The settings in memory, not the store. Without a Finish or Reset among the actions this equals
  // stored, since a captured key lives in the mapping's rows until Finish writes it.
  std::vector<HotkeyBinding> settingsHotkeys;
  // May hold capturable codes only, because the test subtracts its size from 25.
  std::set<int> taken = {};  // keys another program holds
};

// Serves both the table of rows and the single TEST_F cases; the latter have no parameter and must
// not call GetParam(). The fakes are declared before settings because its initializer takes them.
// Each test makes its mapping as a local, so the mapping is gone before the fakes it was given.
class MappingTest : public ::testing::TestWithParam<MappingRow> {
 protected:
  platform::FakeSettingsStore store;
  platform::FakeAutostart autostart;
  Settings settings{store, autostart, QStringLiteral("/opt/zelkova-test/")};
  platform::FakeSystemHotkeys hotkeys;
  QObject window;
};

TEST_P(MappingTest, RowsHintCaptureAndSettings) {
  const MappingRow& row = GetParam();
  // The bindings and the taken keys have to be in place before Init(), which builds the rows from
  // the former and tries the stored keys against the latter.
  settings.Hotkeys = row.stored;
  hotkeys.taken = row.taken;
  HotkeyMapping mapping(settings, hotkeys, &window);
  mapping.Init();
  EXPECT_TRUE(hotkeys.registrations.empty()) << "only probes while opening";
  for (const Action& action : row.actions) {
    if (action.pressed >= 0) {
      // The desktop hands a registered key to the window that holds it.
      ASSERT_TRUE(hotkeys.IsRegistered(action.pressed)) << action.pressed;
      // Both arguments carry the code because a key is registered with its own code as identifier,
      // which the loop over the registrations below checks.
      mapping.OnHotKey(action.pressed, action.pressed);
      continue;
    }
    switch (action.step) {
      case Step::ActionKey:
        mapping.OnListKey(kActionKeyCode);
        break;
      case Step::OtherKey:
        // '5' is 0x35, a code outside the capturable keys, so it stands for a key that neither
        // starts a capture nor can be bound.
        mapping.OnListKey('5');
        break;
      case Step::Back:
        mapping.OnBack();
        break;
      case Step::NoCurrentRow:
        mapping.SetCurrentRow(-1);
        break;
      case Step::ClearCurrent:
        mapping.ClearCurrentKey();
        break;
      case Step::Reset:
        mapping.Reset();
        break;
      case Step::Finish:
        mapping.Finish();
        break;
    }
  }
  std::vector<quint16> keys;
  for (const auto& r : mapping.Rows()) keys.push_back(r.keyCode);
  EXPECT_EQ(keys, row.rowKeys);
  EXPECT_EQ(mapping.HintId(), row.hintId);
  EXPECT_EQ(mapping.Capturing(), row.capturing);
  // While capturing every capturable key but the taken ones is registered,
  // to this window; otherwise none is.
  const std::size_t registered = row.capturing ? 25 - row.taken.size() : 0;
  // With 117 and 121 taken, a running capture leaves 25 - 2 = 23 registrations. Once it is over
  // the count must be 0, or the dialog would go on holding keys it no longer listens for.
  EXPECT_EQ(hotkeys.registrations.size(), registered);
  for (const auto& r : hotkeys.registrations) {
    EXPECT_EQ(r.window, &window);
    EXPECT_EQ(r.identifier, r.keyCode);
  }
  EXPECT_EQ(settings.Hotkeys, row.settingsHotkeys);
}

const HotkeyBinding kVolumeUp{117, kCmd};
const HotkeyBinding kVolumeDown{118, kCmd};

// Back has two meanings: during a capture it ends it and keeps the key, while idle it clears the
// current row. Finish writes the bindings anew from the rows, so a binding of a command without a
// row is dropped, while code 200 is kept although it cannot be captured. Where two stored bindings
// name one command, the later replaces the earlier: 117, then 118, leaves 118. Reset is the one
// step here that changes the settings without a Finish.
INSTANTIATE_TEST_SUITE_P(
    Hotkeys, MappingTest,
    ::testing::Values(
        MappingRow{"opens_without_bindings", {}, {}, {kNoKey}, kStrHotkeyHint, false, {}},
        MappingRow{
            "opens_with_a_stored_key", {kVolumeUp}, {}, {117}, kStrHotkeyHint, false, {kVolumeUp}},
        MappingRow{"action_key_starts_a_capture",
                   {kVolumeUp},
                   {Do(Step::ActionKey)},
                   {117},
                   kStrCaptureHint,
                   true,
                   {kVolumeUp}},
        MappingRow{"captured_key_is_assigned_and_the_capture_ends",
                   {},
                   {Do(Step::ActionKey), Press(118)},
                   {118},
                   kStrHotkeyHint,
                   false,
                   {}},
        MappingRow{"finish_stores_the_captured_key",
                   {kVolumeUp},
                   {Do(Step::ActionKey), Press(118), Do(Step::Finish)},
                   {118},
                   kStrHotkeyHint,
                   false,
                   {kVolumeDown}},
        MappingRow{"action_key_captured_as_a_key",
                   {},
                   {Do(Step::ActionKey), Press(13), Do(Step::Finish)},
                   {13},
                   kStrHotkeyHint,
                   false,
                   {{13, kCmd}}},
        MappingRow{"back_cancels_a_capture_and_keeps_the_key",
                   {kVolumeUp},
                   {Do(Step::ActionKey), Do(Step::Back)},
                   {117},
                   kStrHotkeyHint,
                   false,
                   {kVolumeUp}},
        MappingRow{"another_key_cancels_a_capture_and_leaves_the_hint",
                   {kVolumeUp},
                   {Do(Step::ActionKey), Do(Step::OtherKey)},
                   {117},
                   kStrCaptureHint,
                   false,
                   {kVolumeUp}},
        MappingRow{"another_key_while_idle_changes_nothing",
                   {kVolumeUp},
                   {Do(Step::OtherKey)},
                   {117},
                   kStrHotkeyHint,
                   false,
                   {kVolumeUp}},
        MappingRow{"back_while_idle_clears_the_key",
                   {kVolumeUp},
                   {Do(Step::Back), Do(Step::Finish)},
                   {kNoKey},
                   kStrHotkeyHint,
                   false,
                   {}},
        MappingRow{"unbind_from_the_menu_clears_the_key",
                   {kVolumeUp},
                   {Do(Step::ClearCurrent), Do(Step::Finish)},
                   {kNoKey},
                   kStrHotkeyHint,
                   false,
                   {}},
        MappingRow{"reset_empties_the_settings_at_once",
                   {kVolumeUp},
                   {Do(Step::Reset)},
                   {kNoKey},
                   kStrHotkeyHint,
                   false,
                   {}},
        MappingRow{"reset_then_finish_leaves_no_binding",
                   {kVolumeUp},
                   {Do(Step::Reset), Do(Step::Finish)},
                   {kNoKey},
                   kStrHotkeyHint,
                   false,
                   {}},
        MappingRow{"finish_while_capturing_gives_the_keys_back",
                   {kVolumeUp},
                   {Do(Step::ActionKey), Do(Step::Finish)},
                   {117},
                   kStrCaptureHint,
                   false,
                   {kVolumeUp}},
        MappingRow{"captured_key_without_a_current_row_goes_nowhere",
                   {kVolumeUp},
                   {Do(Step::NoCurrentRow), Do(Step::ActionKey), Press(118), Do(Step::Finish)},
                   {117},
                   kStrHotkeyHint,
                   false,
                   {kVolumeUp}},
        MappingRow{"stored_code_outside_the_keys_is_kept",
                   {{200, kCmd}},
                   {Do(Step::Finish)},
                   {200},
                   kStrHotkeyHint,
                   false,
                   {{200, kCmd}}},
        MappingRow{"stored_binding_of_another_command_is_dropped",
                   {{117, kCmdOptions}},
                   {Do(Step::Finish)},
                   {kNoKey},
                   kStrHotkeyHint,
                   false,
                   {}},
        MappingRow{"later_stored_binding_of_the_same_command_wins",
                   {kVolumeUp, kVolumeDown},
                   {Do(Step::Finish)},
                   {118},
                   kStrHotkeyHint,
                   false,
                   {kVolumeDown}},
        MappingRow{"capture_leaves_out_keys_another_program_holds",
                   {},
                   {Do(Step::ActionKey)},
                   {kNoKey},
                   kStrCaptureHint,
                   true,
                   {},
                   {117, 121}}),
    RowName());

// Two functions, to see a key move from one row to the other.
constexpr BindableFunction kTwoFunctions[] = {{kCmdToggleWindow, kStrToggleWindow},
                                              {kCmdOptions, kStrToggleWindow}};

TEST_F(MappingTest, AKeyIsBoundToOneRowAtMost) {
  // The fourth argument replaces the usual list of functions, which has a single entry and so
  // could not show a key moving between rows.
  HotkeyMapping mapping(settings, hotkeys, &window, kTwoFunctions);
  // Set after the mapping is made, which works because Init() and not the constructor reads the
  // bindings.
  settings.Hotkeys = {{117, kCmdToggleWindow}, {118, kCmdOptions}};
  mapping.Init();
  ASSERT_EQ(mapping.Rows().size(), 2u);
  EXPECT_EQ(mapping.Rows()[0].keyCode, 117);
  EXPECT_EQ(mapping.Rows()[1].keyCode, 118);

  // Row 1 captures the key of row 0, which loses it.
  mapping.SetCurrentRow(1);
  mapping.OnListKey(kActionKeyCode);
  mapping.OnHotKey(117, 117);
  EXPECT_EQ(mapping.Rows()[0].keyCode, kNoKey);
  EXPECT_EQ(mapping.Rows()[1].keyCode, 117);

  mapping.Finish();
  // Row 1 gave up 118 for 117 and row 0 is empty, so two stored bindings become one: a row at
  // kNoKey writes no entry.
  EXPECT_EQ(settings.Hotkeys, (std::vector<HotkeyBinding>{{117, kCmdOptions}}));
}

TEST_F(MappingTest, HotkeyMessagesWithoutAKeyAreIgnoredAndBackIsBack) {
  settings.Hotkeys = {kVolumeUp};
  HotkeyMapping mapping(settings, hotkeys, &window);
  mapping.Init();
  mapping.OnListKey(kActionKeyCode);
  // 118 is a capturable key, but neither identifier, 0 or 1004, is its code, so the capture goes
  // on and the row keeps 117. Going by the second argument alone would bind 118 here.
  mapping.OnHotKey(0, 118);
  mapping.OnHotKey(1004, 118);
  EXPECT_TRUE(mapping.Capturing());
  EXPECT_EQ(mapping.Rows()[0].keyCode, 117);
  // The Back key's message: cancels the capture, then clears.
  mapping.OnHotKey(kBackHotkeyId, 27);
  EXPECT_FALSE(mapping.Capturing());
  EXPECT_EQ(mapping.Rows()[0].keyCode, 117);
  mapping.OnHotKey(kBackHotkeyId, 27);
  EXPECT_EQ(mapping.Rows()[0].keyCode, kNoKey);
}

// The inner scope ends the mapping's life in the middle of a capture, without Back or Finish, so
// its destructor has to release the 25 keys. The fake outlives it and can be asked afterwards.
TEST_F(MappingTest, GoingAwayWhileCapturingGivesTheKeysBack) {
  {
    HotkeyMapping mapping(settings, hotkeys, &window);
    mapping.Init();
    mapping.OnListKey(kActionKeyCode);
    EXPECT_EQ(hotkeys.registrations.size(), 25u);
  }
  EXPECT_TRUE(hotkeys.registrations.empty());
}

// ---- What the note says --------------------------------------------------------

TEST_F(MappingTest, NoteNamesTheKeysThatCannotBeHad) {
  hotkeys.taken = {117};
  // A second way for a registration to fail: 117 is held by another program, while 200 has no key
  // on the keyboard. The note words both alike.
  hotkeys.unknown = {200};
  settings.Hotkeys = {{200, kCmd}};
  HotkeyMapping mapping(settings, hotkeys, &window);
  mapping.Init();
  // A stored key this keyboard lacks, told when the dialog opens.
  EXPECT_EQ(mapping.Note(), QStringLiteral("无法注册的按键: 0xC8"));
  EXPECT_TRUE(hotkeys.registrations.empty());

  // A capturable key another program holds, told when the capture starts.
  mapping.OnListKey(kActionKeyCode);
  // The note is made anew when the capture starts: 0xC8 is gone because 200 is not among the keys
  // a capture tries, and 117 comes in because it is.
  EXPECT_EQ(mapping.Note(), QStringLiteral("无法注册的按键: 加音量"));
  EXPECT_FALSE(hotkeys.IsRegistered(117));
  mapping.OnHotKey(118, 118);
  EXPECT_EQ(mapping.Rows()[0].keyCode, 118);
  EXPECT_EQ(mapping.Note(), QStringLiteral("无法注册的按键: 加音量"));
}

TEST_F(MappingTest, StoredKeyHeldByAnotherProgramIsToldWhenOpening) {
  // 118 is taken too but not stored, so it must stay out of the note: opening tries the stored
  // keys and not all 25.
  hotkeys.taken = {117, 118};
  settings.Hotkeys = {kVolumeUp};
  HotkeyMapping mapping(settings, hotkeys, &window);
  mapping.Init();
  EXPECT_EQ(mapping.Note(), QStringLiteral("无法注册的按键: 加音量"));
  EXPECT_EQ(mapping.UnusableKeys(), (std::vector<quint16>{117}));
  // The binding itself is kept: the key may be free again later.
  mapping.Finish();
  EXPECT_EQ(settings.Hotkeys, (std::vector<HotkeyBinding>{kVolumeUp}));
}

TEST_F(MappingTest, WithoutGlobalKeysTheNoteSaysSoAndBindingsAreKept) {
  hotkeys.available = false;
  settings.Hotkeys = {kVolumeUp};
  HotkeyMapping mapping(settings, hotkeys, &window);
  mapping.Init();
  EXPECT_EQ(mapping.Note(), QStringLiteral("热键仅在 X11 会话中有效"));
  mapping.OnListKey(kActionKeyCode);
  EXPECT_TRUE(hotkeys.registrations.empty());
  // Back with no capture running would clear the row, so the binding kept below shows that a
  // capture was on, even though no key could be registered for it.
  mapping.OnBack();
  mapping.Finish();
  EXPECT_EQ(settings.Hotkeys, (std::vector<HotkeyBinding>{kVolumeUp}));
  EXPECT_EQ(mapping.Note(), QStringLiteral("热键仅在 X11 会话中有效"));
}

TEST_F(MappingTest, NothingToTellWhenEveryKeyCanBeHad) {
  settings.Hotkeys = {kVolumeUp};
  HotkeyMapping mapping(settings, hotkeys, &window);
  mapping.Init();
  EXPECT_TRUE(mapping.Note().isEmpty());
  // The probe gave the key back.
  EXPECT_TRUE(hotkeys.registrations.empty());
  // One call for one stored key. Probing all 25 would also leave no registration behind, so only
  // the count tells the two apart.
  EXPECT_EQ(hotkeys.registerCalls, 1);
}

// ---- What the store holds afterwards ------------------------------------------

quint32 StoredDword(platform::SettingsStore& store, const char* name) {
  // The qualified name reaches the shared helper in zelkova::testing itself; this shorthand sits
  // in the unnamed namespace and only adds the key to read from.
  return testing::StoredDword(store, name, kHotkeysKey);
}

TEST_F(MappingTest, CapturedKeyIsStoredAsItsCodeAndCommand) {
  // The second binding belongs to a command without a row. It is saved first so that KeyCode1 has
  // something to lose when Finish drops the binding and the next Save writes a shorter list.
  settings.Hotkeys = {kVolumeUp, {200, kCmdOptions}};
  ASSERT_TRUE(settings.Save());
  HotkeyMapping mapping(settings, hotkeys, &window);
  mapping.Init();
  mapping.OnListKey(kActionKeyCode);
  mapping.OnHotKey(118, 118);
  mapping.Finish();
  ASSERT_TRUE(settings.Save());
  EXPECT_EQ(StoredDword(store, "KeyCode0"), 118u);
  // The command's number is written out, so renumbering kCmdToggleWindow fails here. Settings
  // stored earlier hold the number and would no longer match.
  EXPECT_EQ(StoredDword(store, "KeyCmd0"), 40046u);
  EXPECT_EQ(StoredDword(store, "KeyCode1"), 0xFFFFFFFFu);

  // A second Settings on the same store shares no memory with the first, so its bindings can only
  // have come from the store.
  Settings reloaded(store, autostart, QStringLiteral("/opt/zelkova-test/"));
  reloaded.Load();
  EXPECT_EQ(reloaded.Hotkeys, (std::vector<HotkeyBinding>{kVolumeDown}));
}

TEST_F(MappingTest, ClearedKeyLeavesTheKeyWithoutValues) {
  settings.Hotkeys = {kVolumeUp};
  ASSERT_TRUE(settings.Save());
  HotkeyMapping mapping(settings, hotkeys, &window);
  mapping.Init();
  mapping.OnBack();
  mapping.Finish();
  ASSERT_TRUE(settings.Save());
  auto key = store.OpenKey(QString::fromUtf16(kHotkeysKey));
  // Clearing the binding takes away its values but not the key that held them, so opening the key
  // must still succeed.
  ASSERT_TRUE(key);
  quint32 value = 0;
  EXPECT_EQ(key->QueryDword(QStringLiteral("KeyCode0"), value), platform::StoreStatus::NoValue);
  EXPECT_EQ(key->QueryDword(QStringLiteral("KeyCmd0"), value), platform::StoreStatus::NoValue);
}

}  // namespace
}  // namespace zelkova::testing
