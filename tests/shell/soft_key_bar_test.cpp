// The soft-key bar every window shares: its keys, and their height on a
// touch screen against other pointing devices.
#include "shell/soft_key_bar.h"

#include <QAction>
#include <QMenu>
#include <QPointingDevice>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <optional>

#include "shell/about_dialog.h"
#include "table_rows.h"

namespace zelkova::testing {
namespace {

using testing::PrintTo;

// Finds a key by its object name and returns null when the bar has no such key, which the
// single-key check further down relies on. Name lookup also works through nested layouts, since
// findChild searches the whole subtree.
QPushButton* Key(QWidget* bar, const char* name) {
  return bar->findChild<QPushButton*>(QLatin1String(name));
}

TEST(SoftKeyBarTest, F1AndF2PressTheKeysWithoutTakingTheFocus) {
  QWidget window;
  int pressed = 0;
  QWidget* bar = CreateSoftKeyBar(
      &window, QStringLiteral("确定"), [&] { pressed = 1; }, QStringLiteral("取消"),
      [&] { pressed = 2; });
  EXPECT_EQ(bar->objectName(), QStringLiteral("softKeyBar"));
  for (const char* name : {"softKeyLeft", "softKeyRight"}) {
    ASSERT_TRUE(Key(bar, name)) << name;
    // With NoFocus a click leaves the focus where it was. Auto-default is off because Enter in a
    // QDialog would otherwise press a push button nobody chose.
    EXPECT_EQ(Key(bar, name)->focusPolicy(), Qt::NoFocus) << name;
    EXPECT_FALSE(Key(bar, name)->autoDefault()) << name;
  }
  EXPECT_EQ(Key(bar, "softKeyLeft")->shortcut(), QKeySequence(Qt::Key_F1));
  EXPECT_EQ(Key(bar, "softKeyRight")->shortcut(), QKeySequence(Qt::Key_F2));
  // The right key goes first, so pressed moves from 0 to 2 and then to 1; a swapped or dead
  // handler fails one of the two checks.
  Key(bar, "softKeyRight")->click();
  EXPECT_EQ(pressed, 2);
  Key(bar, "softKeyLeft")->click();
  EXPECT_EQ(pressed, 1);
}

TEST(SoftKeyBarTest, AMenuKeyOwnsItsMenuAndAKeyWithoutTextIsLeftOut) {
  QWidget window;
  auto* menu = new QMenu(&window);
  QWidget* bar = CreateSoftKeyBar(&window, {QStringLiteral("清除"), [] {}},
                                  {QStringLiteral("菜单"), {}, menu});
  EXPECT_EQ(Key(bar, "softKeyRight")->menu(), menu);
  // QPushButton::setMenu does not take ownership, so the parent is checked apart from menu(). The
  // menu began as a child of the window and must have moved to the key.
  EXPECT_EQ(menu->parent(), Key(bar, "softKeyRight"));
  // A plain setParent clears a widget's window flags, and a menu without Qt::Popup would be laid
  // inside the key instead of opening over it.
  EXPECT_TRUE(menu->windowFlags() & Qt::Popup);

  QWidget* single = CreateSoftKeyBar(&window, {QStringLiteral("确定"), [] {}});
  EXPECT_TRUE(Key(single, "softKeyLeft"));
  EXPECT_FALSE(Key(single, "softKeyRight"));
}

TEST(SoftKeyBarTest, AKeyGivenAnActionTriggersItAndIsEnabledOnlyWhileItIs) {
  QWidget window;
  QAction action(QStringLiteral("清除"));
  int triggered = 0;
  QObject::connect(&action, &QAction::triggered, [&] { ++triggered; });
  QWidget* bar = CreateSoftKeyBar(&window, {.action = &action});
  QPushButton* key = Key(bar, "softKeyLeft");
  ASSERT_TRUE(key);
  // The key was given no text of its own, so this label can come only from the action.
  EXPECT_EQ(key->text(), QStringLiteral("清除"));
  key->click();
  EXPECT_EQ(triggered, 1);

  action.setEnabled(false);
  EXPECT_FALSE(key->isEnabled());
  // click() on a disabled button does nothing, so the count stays at 1.
  key->click();
  EXPECT_EQ(triggered, 1);
  action.setEnabled(true);
  EXPECT_TRUE(key->isEnabled());

  // A key built for a disabled action starts greyed.
  action.setEnabled(false);
  QWidget* later = CreateSoftKeyBar(&window, {QStringLiteral("确定"), [] {}}, {.action = &action});
  EXPECT_FALSE(Key(later, "softKeyRight")->isEnabled());
  EXPECT_EQ(Key(later, "softKeyRight")->text(), QStringLiteral("清除"));
}

TEST(SoftKeyBarTest, EnterStillPressesTheAboutDialogsOnlyKey) {
  AboutDialog about(nullptr);
  about.show();
  // A dialog's result starts as Rejected, so Accepted below shows that Return reached the key.
  QTest::keyClick(&about, Qt::Key_Return);
  EXPECT_EQ(about.result(), QDialog::Accepted);
}

struct DeviceRow {
  const char* name;
  // No value means the row registers no device of its own.
  std::optional<QInputDevice::DeviceType> device;
  bool touchSized;
};

class SoftKeyHeightTest : public ::testing::TestWithParam<DeviceRow> {};

TEST_P(SoftKeyHeightTest, TouchSizedOnlyOnATouchScreen) {
  // A device lives as long as its object: each row sees only its own.
  std::unique_ptr<QPointingDevice> device;
  if (GetParam().device) device.reset(QTest::createTouchDevice(*GetParam().device));
  EXPECT_EQ(HasTouchScreen(), GetParam().touchSized);

  QWidget window;
  QWidget* bar = CreateSoftKeyBar(
      &window, QStringLiteral("确定"), [] {}, QStringLiteral("取消"), [] {});
  const QPushButton plain(QStringLiteral("确定"));
  const int today = plain.sizeHint().height();
  // The plain button is the yardstick. Were it already kTouchKeyHeight tall, the checks below
  // could not tell a touch-sized key from an ordinary one.
  ASSERT_LT(today, kTouchKeyHeight) << "the platform's keys are already touch-sized";
  for (const char* name : {"softKeyLeft", "softKeyRight"}) {
    SCOPED_TRACE(name);
    // Comparing two booleans checks both directions: the touch screen row needs a tall minimum,
    // the other rows need a smaller one.
    EXPECT_EQ(Key(bar, name)->minimumHeight() >= kTouchKeyHeight, GetParam().touchSized);
  }
  EXPECT_EQ(bar->sizeHint().height(), GetParam().touchSized ? kTouchKeyHeight : today);

  // The menu a key opens: each item is as tall as a key.
  auto* menu = new QMenu;
  QAction* item = menu->addAction(QStringLiteral("皮肤"));
  QWidget* menuBar = CreateSoftKeyBar(&window, {QStringLiteral("清除"), [] {}},
                                      {QStringLiteral("菜单"), {}, menu});
  ASSERT_EQ(Key(menuBar, "softKeyRight")->menu(), menu);
  // The menu is not shown here, and polishing normally waits for that; the style must be applied
  // before an item is measured.
  menu->ensurePolished();
  const int itemHeight = menu->actionGeometry(item).height();
  EXPECT_EQ(itemHeight >= kTouchKeyHeight, GetParam().touchSized) << itemHeight;
}

// The touch pad row shows that having some touch device is not enough: its type must be
// TouchScreen.
INSTANTIATE_TEST_SUITE_P(
    Devices, SoftKeyHeightTest,
    ::testing::Values(DeviceRow{"mouse_and_keys_only", std::nullopt, false},
                      DeviceRow{"touch_pad", QInputDevice::DeviceType::TouchPad, false},
                      DeviceRow{"touch_screen", QInputDevice::DeviceType::TouchScreen, true}),
    RowName());

}  // namespace
}  // namespace zelkova::testing
