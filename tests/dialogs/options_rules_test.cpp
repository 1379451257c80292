// The options dialog's rules: database titles from real files, the list of
// databases, and what OK does to the settings.
#include "dialogs/options_rules.h"

#include <QDir>
#include <QTemporaryDir>
#include <optional>

#include "dialog_fixture.h"
#include "platform/fake/fake_autostart.h"
#include "platform/fake/fake_settings_store.h"
#include "shell/settings.h"

namespace zelkova::testing {
namespace {

using testing::PrintTo;

// These are the two bytes of the UTF-16 little-endian byte order mark. A row that leaves them out
// stands for a file with no title.
const QByteArray kMark("\xFF\xFE", 2);

// A title of nullopt means the file is no database, while "" means a database whose title is
// empty. "mark_only" expects "" and "no_mark" expects nullopt, so the two must stay apart.
struct TitleRow {
  const char* name;
  QByteArray bytes;
  std::optional<QString> title;
  // One unit of the capacity is not available to the title: with 5, "abcdefgh" is cut to the four
  // characters "abcd". Rows that leave this out use the reader's own default.
  int capacity = kDatabaseTitleCapacity;
};

class TitleTest : public ::testing::TestWithParam<TitleRow> {};

TEST_P(TitleTest, FirstLineAfterTheMarkAndOneUnit) {
  QTemporaryDir dir;
  const QString path = dir.filePath("title.dat");
  // Stop here if the write fails, because a missing file also reads as nullopt and the rows
  // expecting that would pass for the wrong reason.
  ASSERT_TRUE(WriteBytes(path, GetParam().bytes));
  EXPECT_EQ(ReadDatabaseTitle(path, GetParam().capacity), GetParam().title);
}

// The title runs from the second unit after the mark to the first line feed, less any carriage
// returns just before it, so ";T\r\r\n" gives "T". The skipped unit need not be a semicolon, and
// spaces are kept. In "odd_trailing_byte_dropped" the last byte is half a unit and is ignored. The
// big-endian row passes its length of 6 because the bytes contain zeros, which would otherwise end
// the string early.
INSTANTIATE_TEST_SUITE_P(
    ReadDatabaseTitle, TitleTest,
    ::testing::Values(
        TitleRow{"one_character_crlf", kMark + Utf16Le(";A\r\n;next\r\n"), "A"},
        TitleRow{"chinese_lf", kMark + Utf16Le(";全国数据库\n[content]"), "全国数据库"},
        TitleRow{"carriage_returns_before_lf", kMark + Utf16Le(";T\r\r\n"), "T"},
        TitleRow{"no_line_end", kMark + Utf16Le(";Title"), "Title"},
        TitleRow{"unit_after_mark_skipped_whatever", kMark + Utf16Le("XTitle\r\n"), "Title"},
        TitleRow{"kept_as_stored_with_inner_spaces", kMark + Utf16Le("; a b \r\n"), " a b "},
        TitleRow{"mark_and_unit_only", kMark + Utf16Le(";"), ""}, TitleRow{"mark_only", kMark, ""},
        TitleRow{"cut_to_capacity", kMark + Utf16Le(";abcdefgh\r\n"), "abcd", 5},
        TitleRow{"odd_trailing_byte_dropped", kMark + Utf16Le(";ab") + "c", "ab"},
        TitleRow{"no_mark", Utf16Le(";Title\r\n"), std::nullopt},
        TitleRow{"big_endian_mark", QByteArray("\xFE\xFF\x00;\x00T", 6), std::nullopt},
        TitleRow{"utf8_text", QByteArray(";Title\n"), std::nullopt},
        TitleRow{"empty_file", QByteArray(), std::nullopt}),
    RowName());

// A path that cannot be read as a file must give nullopt, not an empty title. The second case
// passes the temporary folder itself.
TEST(ReadDatabaseTitle, MissingFileAndFolderHaveNone) {
  QTemporaryDir dir;
  EXPECT_EQ(ReadDatabaseTitle(dir.filePath("missing.dat")), std::nullopt);
  EXPECT_EQ(ReadDatabaseTitle(dir.path()), std::nullopt);
}

class ListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // The trailing slash matters, since the tests join file names to this string directly.
    app = dir.path() + u'/';
  }
  // Writes a file that ReadDatabaseTitle accepts. The semicolon is the one unit it skips, and the
  // second line must not reach the title.
  void Database(const QString& file, const QString& title) {
    ASSERT_TRUE(WriteBytes(app + file, kMark + Utf16Le(";" + title + "\r\n[content]\r\n")));
  }
  // Sorted, so that the tests do not depend on the order in which the folder is listed. Joining
  // title and file name also shows a title paired with the wrong file.
  QStringList Titles(const DatabaseList& list) {
    QStringList titles;
    for (const DatabaseFile& f : list.files) titles << f.title + "=" + f.fileName;
    titles.sort();
    return titles;
  }
  QTemporaryDir dir;
  QString app;
};

TEST_F(ListTest, DatabasesByTitleLeavingOutTheUserFileAndOtherFiles) {
  Database("86.dat", "中国");
  Database("world.dat", "World");
  Database("user.dat", "mine");  // the user's entries, even with a title
  Database("notes.txt", "not a database");
  // Each remaining file fails for one reason: notes.txt above has a good title but the wrong
  // extension, plain.dat and empty.dat lack the mark, and folder.dat is not a file.
  ASSERT_TRUE(WriteBytes(app + "plain.dat", ";no mark\n"));
  ASSERT_TRUE(WriteBytes(app + "empty.dat", {}));
  ASSERT_TRUE(QDir().mkpath(app + "folder.dat"));
  const DatabaseList list = ListDatabases(app, app + "world.dat");
  EXPECT_EQ(Titles(list), (QStringList{"World=world.dat", "中国=86.dat"}));
  // Must hold before the next line: -1 turned into a size_t would index far beyond the list.
  ASSERT_GE(list.selected, 0);
  EXPECT_EQ(list.files[size_t(list.selected)].fileName, QStringLiteral("world.dat"));
}

TEST_F(ListTest, CurrentDatabaseNotListedSelectsTheFirst) {
  Database("86.dat", "中国");
  // An unknown current file falls back to entry 0, not to -1, which is kept for a folder where no
  // file matches the pattern.
  EXPECT_EQ(ListDatabases(app, app + "gone.dat").selected, 0);
  // Same name in another folder: the name decides, as it always has.
  EXPECT_EQ(ListDatabases(app, "/elsewhere/86.dat").selected, 0);
}

TEST_F(ListTest, NoDatabaseFilesListNothing) {
  EXPECT_TRUE(ListDatabases(app, app + "86.dat").files.empty());
  EXPECT_EQ(ListDatabases(app, app + "86.dat").selected, -1);
  // "user.dat" alone matches the pattern but lists nothing.
  Database("user.dat", "mine");
  EXPECT_TRUE(ListDatabases(app, app + "86.dat").files.empty());
  // A selection of 0 does not prove that entry 0 exists: here the list is empty. Code that uses
  // the selection has to check the list as well.
  EXPECT_EQ(ListDatabases(app, app + "86.dat").selected, 0);
}

// One press of OK: what the dialog holds, the setting before it, and the outcome with the settings
// expected after it.
struct OkRow {
  const char* name;
  QString seconds;
  // A bare file name, unlike the full paths before and after. nullopt means that the list had no
  // entry to choose.
  std::optional<QString> databaseFile;
  QString databaseBefore;
  OptionsOk outcome;
  qint32 secondPerMin;  // expected after OK
  QString databaseAfter;
};

class OkTest : public ::testing::TestWithParam<OkRow> {};

TEST_P(OkTest, SecondsDatabaseAndResult) {
  platform::FakeSettingsStore store;
  platform::FakeAutostart autostart;
  // The folder that a chosen file name is joined to: "world.dat" is stored as "/app/world.dat".
  Settings settings(store, autostart, QStringLiteral("/app/"));
  settings.Database = GetParam().databaseBefore;
  // No accepted row enters 55, so finding it afterwards shows that the seconds were left alone.
  settings.SecondPerMin = 55;
  OptionsChoice choice;
  choice.secondsText = GetParam().seconds;
  // Each of the five switches is set opposite to its value in fresh settings, so the checks below
  // can tell a stored choice from an untouched one.
  choice.autoRun = true;
  choice.callShow = false;
  choice.startHide = true;
  choice.phoneAlert = false;
  choice.connectAlert = true;
  choice.databaseFile = GetParam().databaseFile;

  EXPECT_EQ(ApplyOptionsChoice(choice, settings), GetParam().outcome);
  EXPECT_EQ(settings.SecondPerMin, GetParam().secondPerMin);
  EXPECT_EQ(settings.Database, GetParam().databaseAfter);
  if (GetParam().outcome == OptionsOk::Refused) {
    // Nothing at all changed.
    EXPECT_EQ(settings.AutoRun, 0);
    EXPECT_EQ(settings.CallShow, 1);
    EXPECT_EQ(settings.StartHide, 0);
    EXPECT_EQ(settings.PhoneAlert, 1);
    EXPECT_EQ(settings.ConnectAlert, 0);
  } else {
    EXPECT_EQ(settings.AutoRun, 1);
    EXPECT_EQ(settings.CallShow, 0);
    EXPECT_EQ(settings.StartHide, 1);
    EXPECT_EQ(settings.PhoneAlert, 0);
    EXPECT_EQ(settings.ConnectAlert, 1);
  }
}

// Seconds from 1 to 59 are accepted, and anything else refuses the whole choice, database
// included. A different database path gives Reload. So does nullopt, which stores "/app/86.dat"
// and reloads even when that was already the path.
INSTANTIATE_TEST_SUITE_P(
    OptionsDialog, OkTest,
    ::testing::Values(
        OkRow{"zero", "0", "86.dat", "/app/86.dat", OptionsOk::Refused, 55, "/app/86.dat"},
        OkRow{"double_zero", "00", "86.dat", "/app/86.dat", OptionsOk::Refused, 55, "/app/86.dat"},
        OkRow{"empty", "", "86.dat", "/app/86.dat", OptionsOk::Refused, 55, "/app/86.dat"},
        OkRow{"not_a_number", "x", "86.dat", "/app/86.dat", OptionsOk::Refused, 55, "/app/86.dat"},
        OkRow{"one", "1", "86.dat", "/app/86.dat", OptionsOk::Unchanged, 1, "/app/86.dat"},
        OkRow{"fifty_nine", "59", "86.dat", "/app/86.dat", OptionsOk::Unchanged, 59, "/app/86.dat"},
        // No second of a minute: the alerts would not buzz when the field says.
        OkRow{"sixty", "60", "86.dat", "/app/86.dat", OptionsOk::Refused, 55, "/app/86.dat"},
        OkRow{"seventy_five", "75", "86.dat", "/app/86.dat", OptionsOk::Refused, 55, "/app/86.dat"},
        OkRow{"beyond_32_bits", "99999999999", "86.dat", "/app/86.dat", OptionsOk::Refused, 55,
              "/app/86.dat"},
        OkRow{"other_database", "53", "world.dat", "/app/86.dat", OptionsOk::Reload, 53,
              "/app/world.dat"},
        OkRow{"current_not_listed_takes_entry_0", "53", "86.dat", "/app/gone.dat",
              OptionsOk::Reload, 53, "/app/86.dat"},
        OkRow{"no_entry_resets_to_default", "53", std::nullopt, "/app/world.dat", OptionsOk::Reload,
              53, "/app/86.dat"},
        OkRow{"no_entry_with_default_still_reloads", "53", std::nullopt, "/app/86.dat",
              OptionsOk::Reload, 53, "/app/86.dat"}),
    RowName());

}  // namespace
}  // namespace zelkova::testing
