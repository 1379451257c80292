/*
 * Drives a tray icon against a fake notification area that counts the calls it gets and answers
 * with preset results. Each table row plays a list of one-letter steps on a fresh icon, then
 * compares the call counts, the added state and the answer to the last step. The rows cover
 * repeated calls and refusals by the desktop as well as the plain path. A separate test follows
 * taps from the fake through the icon to its owner, and checks that destroying the icon cuts that
 * path.
 */
#include "shell/tray_icon.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_notification_area.h"
#include "window_fixture.h"

namespace zelkova {
namespace {

using platform::FakeNotificationArea;
using testing::RowName;

// Each row: what the desktop answers, the calls made, and what follows.
struct TrayRow {
  const char* name;
  bool addResult, deleteResult;
  std::vector<char> calls;  // 'a' Add, 'r' Remove, 's' SetIcon
  int addCalls, modifyCalls, deleteCalls;
  bool added;
  // Each step overwrites the result, so a row states the answer to its last call alone.
  bool lastResult;
};
void PrintTo(const TrayRow& row, std::ostream* os) { *os << row.name; }

class TrayIconTest : public ::testing::TestWithParam<TrayRow> {};

TEST_P(TrayIconTest, CallsTheDesktopOnlyWhenNeeded) {
  FakeNotificationArea area;
  area.addResult = GetParam().addResult;
  area.deleteResult = GetParam().deleteResult;
  TrayIcon tray(area);
  bool result = false;
  for (char call : GetParam().calls) {
    if (call == 'a') result = tray.Add();
    if (call == 'r') result = tray.Remove();
    if (call == 's') result = tray.SetIconResource(kTrayIconId);
  }
  EXPECT_EQ(area.addCalls, GetParam().addCalls);
  EXPECT_EQ(area.modifyCalls, GetParam().modifyCalls);
  EXPECT_EQ(area.deleteCalls, GetParam().deleteCalls);
  EXPECT_EQ(tray.Added(), GetParam().added);
  EXPECT_EQ(result, GetParam().lastResult);
}

// In failed_add_then_remove the one add is refused, so Remove finds nothing to take away, makes no
// delete call and still answers true. In failed_delete_keeps_added the delete is refused, so the
// icon goes on counting as added.
INSTANTIATE_TEST_SUITE_P(
    TrayIcon, TrayIconTest,
    ::testing::Values(
        TrayRow{"add_twice_calls_once", true, true, {'a', 'a'}, 1, 0, 0, true, true},
        TrayRow{"remove_never_added", true, true, {'r'}, 0, 0, 0, false, true},
        TrayRow{"add_then_remove", true, true, {'a', 'r'}, 1, 0, 1, false, true},
        TrayRow{"remove_twice_calls_once", true, true, {'a', 'r', 'r'}, 1, 0, 1, false, true},
        TrayRow{"icon_before_add_only_stored", true, true, {'s'}, 0, 0, 0, false, true},
        TrayRow{"icon_while_added_updates", true, true, {'a', 's'}, 1, 1, 0, true, true},
        TrayRow{"failed_add_then_remove", false, true, {'a', 'r'}, 1, 0, 0, false, true},
        TrayRow{"failed_add_is_retried", false, true, {'a', 'a'}, 2, 0, 0, false, false},
        TrayRow{"failed_delete_keeps_added", true, false, {'a', 'r'}, 1, 0, 1, true, false}),
    RowName());

TEST(TrayIcon, TapsReachTheOwnerWithTheMouseMessage) {
  FakeNotificationArea area;
  std::vector<int> seen;
  {
    TrayIcon tray(area);
    tray.SetOwner([&](int mouse) { seen.push_back(mouse); });
    tray.SetIconResource(kTrayIconId);
    ASSERT_TRUE(tray.Add());
    // The icon was set before Add, so this shows that Add hands the stored icon to the desktop.
    EXPECT_FALSE(area.shownIcon.isNull());
    area.Tap(platform::TrayMouse::ButtonDown);
    area.Tap(platform::TrayMouse::DoubleClick);
  }
  // The icon object is gone: a late tap reaches nobody.
  area.Tap(platform::TrayMouse::ButtonDown);
  // ButtonDown arrives as 513 and DoubleClick as 515; a third entry would mean the tap after the
  // scope had still got through.
  EXPECT_EQ(seen, (std::vector<int>{513, 515}));
}

}  // namespace
}  // namespace zelkova
