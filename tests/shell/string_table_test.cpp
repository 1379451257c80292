// The program's text tables: lookups by number and the '|' splitting.
#include "resources/string_table.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "resources/command_ids.h"

namespace zelkova {
namespace {

// insert().second is false when the number is already in the set. Strings and menus have a set
// each, so one number may serve in both tables; dialog texts are keyed by the pair, so a control
// number may come back in another dialog.
TEST(StringTableTest, NumbersAreUniqueInEachTable) {
  const ResTables t = AllResTables();
  std::set<int> strings, menus;
  std::set<std::pair<int, int>> dialogs;
  for (int i = 0; i < t.stringCount; ++i) {
    EXPECT_TRUE(strings.insert(t.strings[i].id).second) << t.strings[i].id;
  }
  for (int i = 0; i < t.menuCount; ++i) {
    EXPECT_TRUE(menus.insert(t.menus[i].id).second) << t.menus[i].id;
  }
  for (int i = 0; i < t.dialogCount; ++i) {
    EXPECT_TRUE(dialogs.insert({t.dialogs[i].dialog, t.dialogs[i].control}).second)
        << t.dialogs[i].dialog << "/" << t.dialogs[i].control;
  }
}

TEST(StringTableTest, EveryKeyNameFrom1100To1129Exists) {
  for (int id = 1100; id <= 1129; ++id) EXPECT_FALSE(ResString(id).isEmpty()) << id;
  EXPECT_EQ(ResString(1105), u"0");
  EXPECT_EQ(ResString(1116), u"#");
}

TEST(StringTableTest, LoadsByNumber) {
  EXPECT_EQ(LoadResString(kStrDefaultDatabase), "86.dat");
  EXPECT_EQ(LoadResString(kStrProductName), "Zelkova");
  EXPECT_EQ(LoadResString(40198), QStringLiteral("增加"));
  // An unknown number is no error: LoadResString gives an empty string and ResString a null view.
  EXPECT_TRUE(LoadResString(12345).isEmpty());
  EXPECT_TRUE(ResString(12345).isNull());
}

TEST(StringTableTest, BarsBecomeNuls) {
  const QString split = SplitAtBars(u"文件|*.dat|");
  // The length is 2 + 1 + 5 + 1 = 9, counting both NULs. Without it the view would end at the
  // first NUL and the comparison would miss the rest.
  EXPECT_EQ(split, QStringView(u"文件\0*.dat\0", 9));
  EXPECT_EQ(SplitAtBars(u"no bars"), "no bars");
}

TEST(StringTableTest, MenuLabelsAreKeptApartFromStrings) {
  EXPECT_EQ(MenuText(kCmdToggleWindow), u"最小化");
  EXPECT_EQ(LoadResString(kStrToggleWindow), QStringLiteral("还原对话框"));
  EXPECT_EQ(MenuText(kCmdExit), u"退出");
  // A command without a menu entry gives a null view, not a string from another table.
  EXPECT_TRUE(MenuText(kCmdOk).isNull());
}

TEST(StringTableTest, DialogTextsByDialogAndControl) {
  EXPECT_EQ(DialogText(113, 0), u"选项");
  EXPECT_EQ(DialogText(113, 1007), u"开机自动运行");
  // 1130 is a list box in dialog 110, with no text of its own.
  EXPECT_TRUE(DialogText(110, 1130).isNull());
}

}  // namespace
}  // namespace zelkova
