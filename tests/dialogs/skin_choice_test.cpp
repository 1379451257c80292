// The skin lists, the entry each opens on and the paths OK stores.
#include "dialogs/skin_choice.h"

#include <QDir>
#include <QTemporaryDir>

#include "dialog_fixture.h"
#include "skin/strip_dir_and_extension.h"

namespace zelkova::testing {
namespace {

using testing::PrintTo;

// The path may be full or bare, and the result may be empty.
struct StripRow {
  const char* name;
  QString path;
  QString stripped;
};

class StripTest : public ::testing::TestWithParam<StripRow> {};

TEST_P(StripTest, NameWithoutFolderAndExtension) {
  EXPECT_EQ(StripDirAndExtension(GetParam().path), GetParam().stripped);
}

// The folder has to go before the extension is looked for: in "/home/u/.local/Blue" the only dot
// belongs to a folder and must not cut anything. Only the last dot of the name counts, so
// "my.blue.cfg" gives "my.blue".
INSTANTIATE_TEST_SUITE_P(
    StripDirAndExtension, StripTest,
    ::testing::Values(StripRow{"full_path", "/app/skins/Blue.cfg", "Blue"},
                      StripRow{"bare_name", "Blue.cfg", "Blue"},
                      StripRow{"two_dots", "/app/skins/my.blue.cfg", "my.blue"},
                      StripRow{"no_extension", "/app/skins/Blue", "Blue"},
                      StripRow{"dotted_folder_no_extension", "/home/u/.local/Blue", "Blue"},
                      StripRow{"hidden_file", "/app/.cfg", ""}, StripRow{"empty", "", ""}),
    RowName());

// An application directory whose skins/ holds the named .cfg files.
class SkinFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    appDirectory = dir.path() + u'/';
  }
  // An empty list still creates the folder, which NoSkinsFolderListsDefaultAlone relies on. The
  // files have no content because these tests are about names alone.
  void AddSkins(const QStringList& files) {
    ASSERT_TRUE(QDir().mkpath(appDirectory + "skins"));
    for (const QString& file : files) ASSERT_TRUE(WriteBytes(appDirectory + "skins/" + file, {}));
  }
  // What the directory lists, in its own order, for comparing against.
  QStringList DirectoryOrder() {
    // The built-in entry is not a file, so it is put in front by hand.
    QStringList names{"默认"};
    for (const QString& f :
         QDir(appDirectory + "skins")
             .entryList({"*.cfg"}, QDir::Files | QDir::CaseSensitive, QDir::Unsorted)) {
      names << StripDirAndExtension(f);
    }
    return names;
  }
  QTemporaryDir dir;
  QString appDirectory;
};

TEST_F(SkinFolderTest, DefaultThenEveryCfgByNameInTheDirectoryOrder) {
  // Only Blue and Green may be listed: the others have another extension or "CFG" in capitals, and
  // folder.cfg below is a directory.
  AddSkins({"Blue.cfg", "Green.cfg", "Blue.bmp", "notes.txt", "upper.CFG"});
  ASSERT_TRUE(QDir().mkpath(appDirectory + "skins/folder.cfg"));
  const QStringList entries = SkinListEntries(appDirectory);
  EXPECT_EQ(entries, DirectoryOrder());
  // Entry 0 is left out of the sorting so that its place at the front can be checked separately.
  QStringList sorted = entries.mid(1);
  sorted.sort();
  EXPECT_EQ(entries.first(), QStringLiteral("默认"));
  EXPECT_EQ(sorted, (QStringList{"Blue", "Green"}));
}

TEST_F(SkinFolderTest, NoSkinsFolderListsDefaultAlone) {
  EXPECT_EQ(SkinListEntries(appDirectory), QStringList{"默认"});
  // The first check runs with no skins folder at all, the second with an empty one.
  AddSkins({});
  EXPECT_EQ(SkinListEntries(appDirectory), QStringList{"默认"});
}

struct SelectRow {
  const char* name;
  QStringList entries;
  QString configured;
  int selected;
};

class SelectTest : public ::testing::TestWithParam<SelectRow> {};

TEST_P(SelectTest, OpensOnTheFirstEntryBeginningWithTheName) {
  EXPECT_EQ(SelectSkinEntry(GetParam().entries, GetParam().configured), GetParam().selected);
}

// Case is ignored and the first entry that begins with the name wins, even before an exact one:
// "Blue" opens on "BlueSky" at 1, not on "Blue" at 2. A name that matches nothing opens on entry
// 0.
INSTANTIATE_TEST_SUITE_P(
    SkinDialog, SelectTest,
    ::testing::Values(
        SelectRow{"exact", {"默认", "Blue", "Green"}, "/app/skins/Green.cfg", 2},
        SelectRow{
            "prefix_of_an_earlier_name", {"默认", "BlueSky", "Blue"}, "/app/skins/Blue.cfg", 1},
        SelectRow{"other_case", {"默认", "Blue", "Green"}, "/app/skins/GREEN.cfg", 2},
        SelectRow{"deleted_skin", {"默认", "Blue", "Green"}, "/app/skins/Red.cfg", 0},
        SelectRow{"built_in", {"默认", "Blue", "Green"}, "", 0},
        SelectRow{"only_default", {"默认"}, "/app/skins/Blue.cfg", 0},
        SelectRow{"wraps_round_to_default", {"默认", "Blue"}, "/app/skins/默.cfg", 0}),
    RowName());

// Index 2 gives the folder, "skins/", the entry and ".cfg". Index 0 and the indexes just outside
// the list, -1 and 3, give the empty path that stands for the built-in skin.
TEST(SkinChoicePath, SkinsAreFullPathsAndDefaultIsEmpty) {
  const QStringList entries{"默认", "Blue", "Green"};
  EXPECT_EQ(SkinChoicePath("/app/", entries, 2), QStringLiteral("/app/skins/Green.cfg"));
  EXPECT_EQ(SkinChoicePath("/app/", entries, 0), QString());
  EXPECT_EQ(SkinChoicePath("/app/", entries, -1), QString());
  EXPECT_EQ(SkinChoicePath("/app/", entries, 3), QString());
}

}  // namespace
}  // namespace zelkova::testing
