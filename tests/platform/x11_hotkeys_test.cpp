// Key grabs on a real X server (Xvfb): keys pressed with xdotool arrive as
// hotkey events with and without Caps Lock and Num Lock, a key another
// client grabbed first is refused, and keys given back reach the others
// again.
#include "platform/linux/x11_hotkeys.h"

#include <X11/XF86keysym.h>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QGuiApplication>
#include <QTest>
#include <memory>
#include <set>
#include <vector>

#include "table_rows.h"
#include "x11_test_client.h"

namespace zelkova::platform {
namespace {

using testing::OtherClient;
using testing::TapKey;

constexpr int kWaitMs = 10000;

using testing::PrintTo;
using testing::RowName;

// Keeps every hotkey event it is sent.
class Receiver : public QObject {
 public:
  struct Seen {
    int identifier, modifiers, keyCode;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> seen;

 protected:
  bool event(QEvent* event) override {
    if (event->type() != HotkeyEvent::Type()) return QObject::event(event);
    const auto* hotkey = static_cast<const HotkeyEvent*>(event);
    seen.push_back({hotkey->identifier, hotkey->modifiers, hotkey->keyCode});
    return true;
  }
};

// The stored key codes of every capturable key; each needs a key of its own.
constexpr int kCapturableCodes[] = {13,   37,   38,   39,   40,   0xC1, 0xC2, 0xC3, 0xC4,
                                    0xC5, 0xC6, 0xCA, 0xCB, 0xCC, 0xCD, 0x8E, 0x8D, 0x8B,
                                    0x8A, 0x8C, 0x89, 0x88, 117,  118,  121};

TEST(X11KeyTable, EveryCapturableCodeHasAKeysymOfItsOwn) {
  std::set<std::uint32_t> keysyms;
  for (int code : kCapturableCodes) {
    const std::uint32_t keysym = KeysymForKeyCode(code);
    EXPECT_NE(keysym, 0u) << code;
    EXPECT_TRUE(keysyms.insert(keysym).second) << code;
  }
  EXPECT_EQ(KeysymForKeyCode(200), 0u);
  EXPECT_EQ(KeysymForKeyCode(0xFFFF), 0u);
}

class X11HotkeysTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(hotkeys->Available()); }
  // Waits for the next hotkey event on `receiver`.
  bool Arrives(const Receiver& r, std::size_t count) {
    return QTest::qWaitFor([&] { return r.seen.size() >= count; }, kWaitMs);
  }

  std::unique_ptr<X11Hotkeys> hotkeys = std::make_unique<X11Hotkeys>();
  Receiver receiver;
};

struct PressRow {
  const char* name;
  int keyCode;
  int modifiers;
  const char* keysym;  // what xdotool presses
  const char* lock;    // a lock switched on around the press, or null
};

class PressTest : public X11HotkeysTest, public ::testing::WithParamInterface<PressRow> {};

TEST_P(PressTest, ArrivesAsAHotkeyEventOfItsRegistration) {
  const PressRow& row = GetParam();
  ASSERT_EQ(hotkeys->Register(&receiver, row.keyCode, row.modifiers, row.keyCode),
            HotkeyResult::Registered);
  if (row.lock) {
    ASSERT_TRUE(TapKey(row.lock));
  }
  ASSERT_TRUE(TapKey(row.keysym));
  if (row.lock) {
    ASSERT_TRUE(TapKey(row.lock));
  }
  ASSERT_TRUE(Arrives(receiver, 1)) << "no hotkey event for " << row.keysym;
  EXPECT_EQ(receiver.seen.front(), (Receiver::Seen{row.keyCode, row.modifiers, row.keyCode}));
}

INSTANTIATE_TEST_SUITE_P(
    X11, PressTest,
    ::testing::Values(PressRow{"volume_up", 117, 0, "XF86AudioRaiseVolume", nullptr},
                      PressRow{"volume_down", 118, 0, "XF86AudioLowerVolume", nullptr},
                      PressRow{"record", 121, 0, "XF86AudioRecord", nullptr},
                      PressRow{"action", 13, 0, "Return", nullptr},
                      PressRow{"arrow", 40, 0, "Down", nullptr},
                      // The application buttons carry the Win flag; the key
                      // alone is what a keyboard sends.
                      PressRow{"button1", 0xC1, kModWin, "XF86Launch1", nullptr},
                      PressRow{"remote1", 0x8E, 0, "XF86AudioPlay", nullptr},
                      PressRow{"with_num_lock", 117, 0, "XF86AudioRaiseVolume", "Num_Lock"},
                      PressRow{"with_caps_lock", 118, 0, "XF86AudioLowerVolume", "Caps_Lock"}),
    RowName());

TEST_F(X11HotkeysTest, KeyGivenBackNoLongerArrives) {
  ASSERT_EQ(hotkeys->Register(&receiver, 117, 0, 117), HotkeyResult::Registered);
  ASSERT_EQ(hotkeys->Register(&receiver, 121, 0, 121), HotkeyResult::Registered);
  EXPECT_TRUE(hotkeys->Unregister(&receiver, 117));
  EXPECT_FALSE(hotkeys->Unregister(&receiver, 117));
  // The server keeps the order of events: once the record key's press is
  // here, the volume key's press before it would have been too.
  ASSERT_TRUE(TapKey("XF86AudioRaiseVolume"));
  ASSERT_TRUE(TapKey("XF86AudioRecord"));
  ASSERT_TRUE(Arrives(receiver, 1));
  ASSERT_EQ(receiver.seen.size(), 1u);
  EXPECT_EQ(receiver.seen.front().keyCode, 121);
}

// The window takes and gives back its keys at every (de)activation: the
// keyboard is read once, and again only after the server says it changed.
TEST_F(X11HotkeysTest, TheKeymapIsReadAgainOnlyWhenItChanged) {
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(hotkeys->Register(&receiver, 117, 0, 117), HotkeyResult::Registered);
    ASSERT_TRUE(hotkeys->Unregister(&receiver, 117));
  }
  EXPECT_EQ(hotkeys->keyboardReads(), 1);

  OtherClient desktop;
  ASSERT_TRUE(desktop.Ok());
  // A key of its own for Launch9, as a new layout might give it.
  ASSERT_TRUE(desktop.Remap(250, XF86XK_Launch9));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        if (hotkeys->Register(&receiver, 0xCC, 0, 0xCC) != HotkeyResult::Registered) return false;
        if (hotkeys->keyboardReads() == 2) return true;
        hotkeys->Unregister(&receiver, 0xCC);
        return false;
      },
      kWaitMs))
      << "the keyboard change was never noticed";
  ASSERT_TRUE(TapKey("XF86Launch9"));
  ASSERT_TRUE(Arrives(receiver, 1));
  EXPECT_EQ(receiver.seen.front().keyCode, 0xCC);
}

TEST_F(X11HotkeysTest, KeyAnotherClientGrabbedFirstIsRefused) {
  OtherClient desktop;
  ASSERT_TRUE(desktop.Ok());
  ASSERT_TRUE(desktop.Grab(XF86XK_AudioRaiseVolume));
  EXPECT_EQ(hotkeys->Register(&receiver, 117, 0, 117), HotkeyResult::Taken);
  // Nothing half-taken is left behind: other keys still work.
  ASSERT_EQ(hotkeys->Register(&receiver, 118, 0, 118), HotkeyResult::Registered);
  ASSERT_TRUE(TapKey("XF86AudioLowerVolume"));
  ASSERT_TRUE(Arrives(receiver, 1));
  EXPECT_EQ(receiver.seen.front().keyCode, 118);
}

TEST_F(X11HotkeysTest, KeysThisProgramGaveBackCanBeTakenByOthers) {
  ASSERT_EQ(hotkeys->Register(&receiver, 121, 0, 121), HotkeyResult::Registered);
  {
    OtherClient desktop;
    EXPECT_FALSE(desktop.Grab(XF86XK_AudioRecord));  // ours now
  }
  hotkeys.reset();
  // One round trip on our connection: the server has seen the release.
  xcb_connection_t* ours =
      qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
  free(xcb_get_input_focus_reply(ours, xcb_get_input_focus(ours), nullptr));
  OtherClient desktop;
  EXPECT_TRUE(desktop.Grab(XF86XK_AudioRecord));
}

TEST_F(X11HotkeysTest, KeysItCannotHaveSaySo) {
  ASSERT_EQ(hotkeys->Register(&receiver, 117, 0, 117), HotkeyResult::Registered);
  Receiver other;
  EXPECT_EQ(hotkeys->Register(&other, 117, 0, 117), HotkeyResult::AlreadyRegistered);
  EXPECT_EQ(hotkeys->Register(&receiver, 200, 0, 200), HotkeyResult::NoSuchKey);
  EXPECT_FALSE(hotkeys->Unregister(&other, 117));
}

TEST_F(X11HotkeysTest, APressForAWindowThatIsGoneIsDropped) {
  auto gone = std::make_unique<Receiver>();
  ASSERT_EQ(hotkeys->Register(gone.get(), 117, 0, 117), HotkeyResult::Registered);
  ASSERT_EQ(hotkeys->Register(&receiver, 121, 0, 121), HotkeyResult::Registered);
  gone.reset();
  ASSERT_TRUE(TapKey("XF86AudioRaiseVolume"));
  ASSERT_TRUE(TapKey("XF86AudioRecord"));
  ASSERT_TRUE(Arrives(receiver, 1));
  EXPECT_EQ(receiver.seen.front().keyCode, 121);
}

}  // namespace
}  // namespace zelkova::platform

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
