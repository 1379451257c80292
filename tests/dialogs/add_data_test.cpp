// The add-data dialog: the length check, entries answering at once and
// stored byte for byte in "user.dat", failed writes and unstorable texts
// reported, the keys of the dialog.
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>

#include "compiled_database.h"
#include "dialog_fixture.h"
#include "dialogs/add_data_dialog.h"
#include "locdb/database_source.h"
#include "locdb/location_database.h"

namespace zelkova::testing {
namespace {

using testing::PrintTo;

// A record reads prefix:total length:description, so 0755 with 12 digits is Shenzhen here. No
// record starts with 0871, 0998 or 0999, which is why tests that add an entry and expect it alone
// to answer use those prefixes.
constexpr char kDatabaseSource[] =
    ";Add-data test database\n"
    "[content]\n"
    "0755:12:广东深圳\n"
    "010:11:北京\n";

const QString kLengthError = QStringLiteral("长度必须是介于1和20之间!");

// An application directory with a database, the database loaded as the
// main window loads it, and an add-data dialog over it.
class AddDataTest : public ::testing::Test {
 protected:
  // Each test gets its own folder with a freshly written "86.dat" and no "user.dat", so a test may
  // take the absence of that file as proof that nothing was written.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // The slash belongs to the value because file names are joined to it by plain concatenation.
    appDirectory = dir.path() + u'/';
    ASSERT_TRUE(WriteCompiledDatabase(appDirectory + "86.dat", kDatabaseSource));
    Reload();
  }

  QString UserFile() const { return appDirectory + "user.dat"; }
  // Replaces the database object instead of refilling it. The dialog is built over a reference to
  // that object, so a test that reloads midway calls dialog.reset() first; otherwise the dialog
  // would refer to a destroyed database.
  void Reload() {
    database = std::make_unique<locdb::LocationDatabase>(appDirectory.toStdString());
    // In SetUp() "user.dat" does not exist yet and the load must still succeed, so a missing user
    // file counts as no entries, not as a failure.
    ASSERT_TRUE(locdb::ReloadDatabase(*database, UserFile().toStdString(),
                                      (appDirectory + "86.dat").toStdString()));
  }
  QString Lookup(const QString& number) {
    return QString::fromStdU16String(database->LookupFirst(number.toStdU16String()));
  }
  // The dialog is built but not shown, which is enough for clicks, field texts and focusWidget().
  // A second call replaces the dialog of the first.
  void Open(const QString& initialPrefix = {}) {
    dialog = std::make_unique<AddDataDialog>(*database, UserFile().toStdString(), initialPrefix,
                                             nullptr);
  }
  // Finds a field by its object name and yields null if there is none, so these names are part of
  // what the dialog has to keep.
  QLineEdit* Field(const char* name) { return dialog->findChild<QLineEdit*>(name); }
  // setText() bypasses key events, which lets rows put in characters such as a line feed that a
  // user would not type into a one-line field.
  void Fill(const QString& prefix, const QString& length, const QString& description) {
    Field("prefix")->setText(prefix);
    Field("totalLength")->setText(length);
    Field("description")->setText(description);
  }
  QStringList Fields() {
    return {Field("prefix")->text(), Field("totalLength")->text(), Field("description")->text()};
  }
  // Presses "增加" and closes (recording) any message box it brings up.
  SeenMessage Add() {
    SeenMessage seen;
    // The watch has to be in place before the click: a modal box holds click() until it is closed.
    // `seen` is declared first because the callback writes to it by reference. A count of 0
    // afterwards means that no box came up.
    ModalWatch watch(CloseMessageBoxes(seen));
    dialog->findChild<QPushButton*>("softKeyLeft")->click();
    return seen;
  }

  // Members are destroyed in reverse order: the dialog goes before the database it refers to, and
  // the folder with the files goes last.
  QTemporaryDir dir;
  QString appDirectory;
  std::unique_ptr<locdb::LocationDatabase> database;
  std::unique_ptr<AddDataDialog> dialog;
};

TEST_F(AddDataTest, ShowsItsLabelsSoftKeysAndCaption) {
  Open();
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("增加"));
  QStringList labels;
  for (auto* label : dialog->findChildren<QLabel*>()) labels << label->text();
  // The list is compared as a whole, so an extra label or a different order fails as well as a
  // wrong text.
  EXPECT_EQ(labels, (QStringList{"前辍:(如010或北京)", "号码总长度", "号码描述(北京...)"}));
  EXPECT_EQ(dialog->findChild<QPushButton*>("softKeyLeft")->text(), QStringLiteral("增加"));
  EXPECT_EQ(dialog->findChild<QPushButton*>("softKeyRight")->text(), QStringLiteral("取消"));
  // With Qt's automatic format, a label text that looks like markup would be drawn as rich text;
  // plain text shows it as written.
  for (auto* label : dialog->findChildren<QLabel*>()) {
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
  }
}

TEST_F(AddDataTest, PrefixStartsAsTheNumberFieldHolds) {
  Open(QStringLiteral("0755"));
  EXPECT_EQ(Field("prefix")->text(), QStringLiteral("0755"));
  // A null string must leave the field empty. QString compares null and empty as equal, so either
  // passes.
  Open(QString());
  EXPECT_EQ(Field("prefix")->text(), QString());
}

struct LengthRow {
  const char* name;
  // Kept as typed text, not as a number, so that rows can hold an empty field or letters.
  QString length;
  bool accepted;
};

class LengthTest : public AddDataTest, public ::testing::WithParamInterface<LengthRow> {};

// An accepted length empties the fields, puts the focus back on the prefix and writes the record.
// A refused one brings up one error box and leaves the fields, the file and the database as they
// were.
TEST_P(LengthTest, OutsideOneToTwentyIsRefusedWithTheMessage) {
  Open();
  Fill(QStringLiteral("0871"), GetParam().length, QStringLiteral("昆明"));
  const SeenMessage seen = Add();
  if (GetParam().accepted) {
    EXPECT_EQ(seen.count, 0);
    EXPECT_EQ(Fields(), (QStringList{"", "", ""}));
    EXPECT_EQ(dialog->focusWidget(), Field("prefix"));
    // The line break stands before the record, not after it. For the length 20 the file holds the
    // byte-order mark FF FE and then "\r\n0871:20:昆明" as UTF-16LE.
    const QString record = "\r\n0871:" + GetParam().length + ":昆明";
    EXPECT_EQ(ReadBytes(UserFile()), "\xFF\xFE" + Utf16Le(record));
  } else {
    EXPECT_EQ(seen.count, 1);
    EXPECT_EQ(seen.caption, QStringLiteral("错误"));
    EXPECT_EQ(seen.text, kLengthError);
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(Fields(), (QStringList{"0871", GetParam().length, "昆明"}));
    EXPECT_FALSE(QFile::exists(UserFile()));
    locdb::MatchList matches;
    // The number begins with the refused prefix, so an entry added to memory in spite of the
    // message would be looked for here.
    database->LookupAll(u"087112345678", matches);
    EXPECT_TRUE(matches.empty());
  }
}

// 0 and 21 lie just outside the range, 1 and 20 on its ends. 276 is 256 + 20, so a length cut to
// eight bits before the check would pass as 20. The row "one" is accepted although its prefix has
// four digits: only the range counts, not how the length relates to the prefix.
INSTANTIATE_TEST_SUITE_P(
    AddData, LengthTest,
    ::testing::Values(LengthRow{"zero", "0", false}, LengthRow{"twenty_one", "21", false},
                      LengthRow{"empty", "", false}, LengthRow{"minus_one", "-1", false},
                      LengthRow{"two_seventy_six", "276", false},
                      LengthRow{"not_a_number", "x", false}, LengthRow{"one", "1", true},
                      LengthRow{"twenty", "20", true}),
    RowName());

TEST_F(AddDataTest, EntryAnswersAtOnceAheadOfItsChainAndComesBackAfterARestart) {
  EXPECT_EQ(Lookup("075512345678"), QStringLiteral("广东深圳"));
  Open();
  Fill("0755", "12", "深圳");
  EXPECT_EQ(Add().count, 0);
  // No reload: the entry stands at the head of its chain.
  EXPECT_EQ(Lookup("075512345678"), QStringLiteral("深圳"));

  // After a restart it comes from "user.dat", which loads before the
  // database: the database's own entry of that chain answers first again.
  dialog.reset();
  Reload();
  EXPECT_EQ(Lookup("075512345678"), QStringLiteral("广东深圳"));
  const auto& entries = database->entries();
  // The lookup cannot tell whether the stored entry was loaded, since the database's own one
  // answers first. The entry is therefore searched for in the whole list.
  EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const locdb::LocationEntry& e) {
    return e.start == u"0755" && e.totalLength == 12 && e.description == u"深圳";
  }));
}

TEST_F(AddDataTest, RecordsAreAppendedByteForByteAndReadBackAfterARestart) {
  Open();
  Fill("0755", "12", "深圳");
  EXPECT_EQ(Add().count, 0);
  EXPECT_EQ(ReadBytes(UserFile()), "\xFF\xFE" + Utf16Le("\r\n0755:12:深圳"));
  Fill("0999", "9", "九位");
  EXPECT_EQ(Add().count, 0);
  // The second record goes behind the first with its own leading line break, and the byte-order
  // mark is not written again.
  EXPECT_EQ(ReadBytes(UserFile()), "\xFF\xFE" + Utf16Le("\r\n0755:12:深圳\r\n0999:9:九位"));

  dialog.reset();
  Reload();
  EXPECT_EQ(Lookup("099912345"), QStringLiteral("九位"));
}

struct FailedWriteRow {
  const char* name;
  // Puts something at the user file's place that cannot take a record.
  std::function<bool(const QString& userFile)> spoil;
};

class FailedWriteTest : public AddDataTest, public ::testing::WithParamInterface<FailedWriteRow> {};

TEST_P(FailedWriteTest, IsReportedAndTheFieldsKeepTheEntry) {
  // SetUp() has already loaded the database, so the spoilt file plays no part in loading and is
  // met only by the write.
  ASSERT_TRUE(GetParam().spoil(UserFile()));
  const QByteArray before = ReadBytes(UserFile());
  Open();
  Fill("0998", "8", "八位");
  const SeenMessage seen = Add();
  EXPECT_EQ(seen.count, 1);
  EXPECT_EQ(seen.caption, QStringLiteral("错误"));
  EXPECT_TRUE(seen.text.contains(UserFile())) << seen.text.toStdString();
  EXPECT_TRUE(seen.text.contains(QStringLiteral("没有保存"))) << seen.text.toStdString();
  EXPECT_EQ(Fields(), (QStringList{"0998", "8", "八位"}));
  // A file that cannot take the record must keep its bytes. For the folder row both reads yield an
  // empty array, as a folder cannot be opened as a file.
  EXPECT_EQ(ReadBytes(UserFile()), before);
  // As the message says: it answers until the next reload.
  EXPECT_EQ(Lookup("09981234"), QStringLiteral("八位"));
}

// The first row is UTF-16 text without the leading FF FE. The second has the mark and then a
// single byte, half of a two-byte unit, so an appended record would be shifted by one byte. In the
// third, a folder has the file's name.
INSTANTIATE_TEST_SUITE_P(
    AddData, FailedWriteTest,
    ::testing::Values(
        FailedWriteRow{"no_byte_order_mark",
                       [](const QString& f) { return WriteBytes(f, Utf16Le("\r\n010:11:x")); }},
        FailedWriteRow{"torn_unit", [](const QString& f) { return WriteBytes(f, "\xFF\xFE\x0D"); }},
        FailedWriteRow{"folder_in_its_place", [](const QString& f) { return QDir().mkpath(f); }}),
    RowName());

struct UnstorableRow {
  const char* name;
  QString prefix;
  QString description;
  QString message;
};

class UnstorableTest : public AddDataTest, public ::testing::WithParamInterface<UnstorableRow> {};

TEST_P(UnstorableTest, IsRefusedWithoutWritingOrAdding) {
  Open();
  Fill(GetParam().prefix, "12", GetParam().description);
  const SeenMessage seen = Add();
  EXPECT_EQ(seen.count, 1);
  EXPECT_EQ(seen.caption, QStringLiteral("错误"));
  EXPECT_EQ(seen.text, GetParam().message);
  EXPECT_EQ(Fields(), (QStringList{GetParam().prefix, "12", GetParam().description}));
  EXPECT_FALSE(QFile::exists(UserFile()));
  // Most rows use the prefix 0755 or a variant of it. An entry wrongly added under 0755 would
  // stand at the head of its chain and answer "深圳" instead.
  EXPECT_EQ(Lookup("075512345678"), QStringLiteral("广东深圳"));
}

const QString kPrefixMessage =
    QStringLiteral("前辍不能含有冒号(:)、减号(-)或换行,也不能以分号(;)或方括号([)开头!");
const QString kEmptyPrefixMessage = QStringLiteral("前辍不能为空!");
const QString kDescriptionMessage = QStringLiteral("号码描述不能含有冒号(:)或换行!");

// A record is one line with two separating colons. "07:55" would give "07:55:12:深圳", one colon too
// many, and a line feed would split the record in two. A leading ; or [ would make the line look
// like the comment or the section header in kDatabaseSource. With both texts empty the prefix is
// what gets reported, as an empty description is allowed.
INSTANTIATE_TEST_SUITE_P(
    AddData, UnstorableTest,
    ::testing::Values(UnstorableRow{"colon_in_prefix", "07:55", "深圳", kPrefixMessage},
                      // Read back as the range 130..139, which the user never asked for.
                      UnstorableRow{"dash_in_prefix", "130-139", "号段", kPrefixMessage},
                      UnstorableRow{"dash_at_the_end", "0755-", "深圳", kPrefixMessage},
                      // ":5:" in the file, never answering anything.
                      UnstorableRow{"empty_prefix", "", "深圳", kEmptyPrefixMessage},
                      UnstorableRow{"empty_prefix_and_description", "", "", kEmptyPrefixMessage},
                      UnstorableRow{"line_feed_in_prefix", "0755\n", "深圳", kPrefixMessage},
                      UnstorableRow{"return_in_prefix", "07\r55", "深圳", kPrefixMessage},
                      UnstorableRow{"prefix_read_as_comment", ";0755", "深圳", kPrefixMessage},
                      UnstorableRow{"prefix_read_as_section", "[0755", "深圳", kPrefixMessage},
                      UnstorableRow{"colon_in_description", "0755", "a:b", kDescriptionMessage},
                      UnstorableRow{"line_feed_in_description", "0755", "深\n圳",
                                    kDescriptionMessage}),
    RowName());

// Unlike the prefix, the description may be empty: the record then ends with its second colon.
TEST_F(AddDataTest, AnEmptyDescriptionIsStoredAsTyped) {
  Open();
  Fill("0871", "12", "");
  EXPECT_EQ(Add().count, 0);
  EXPECT_EQ(ReadBytes(UserFile()), "\xFF\xFE" + Utf16Le("\r\n0871:12:"));
}

TEST_F(AddDataTest, ByKeyboardAloneInItsModalLoop) {
  QWidget owner;
  owner.show();
  bool ownerDisabled = false;
  bool backKeptOpen = false;
  QStringList afterAdd;
  // DoModal() returns only when the dialog closes, so the whole session is played from this
  // callback, set up beforehand. Returning false keeps the watch waiting for the right window;
  // true ends it.
  ModalWatch watch([&](QWidget* modal) {
    auto* shown = qobject_cast<AddDataDialog*>(modal);
    if (!shown) return false;
    // Noted down inside the loop, because the owner is enabled again once DoModal() has returned.
    ownerDisabled = !owner.isEnabled();
    QWidget* prefix = shown->findChild<QLineEdit*>("prefix");
    prefix->setFocus();
    // Back deletes in the field and keeps the dialog open.
    QTest::keyClicks(prefix, "08711");
    // Five characters were typed, "08711"; Back removes the last one and leaves "0871", the prefix
    // expected in the file below.
    QTest::keyClick(prefix, Qt::Key_Escape);
    backKeptOpen = shown->isVisible();
    QTest::keyClick(prefix, Qt::Key_Tab);
    // The keys go to whichever widget has the focus, so the Tab order prefix, length, description
    // is tested along with the typing.
    QTest::keyClicks(shown->focusWidget(), "12");
    QTest::keyClick(shown->focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(shown->focusWidget(), "kunming");
    shown->findChild<QPushButton*>("softKeyLeft")->click();
    // Collects the three field texts and then the name of the focused widget: three empty strings
    // and "prefix" after a successful add.
    for (auto* field : shown->findChildren<QLineEdit*>()) afterAdd << field->text();
    afterAdd << shown->focusWidget()->objectName();
    // The action key closes the dialog.
    QTest::keyClick(shown->focusWidget(), Qt::Key_Return);
    return true;
  });
  // DoModal() is given the folder, whereas the constructor takes the path of the user file. The
  // check of UserFile() below shows that the record lands in "user.dat" in that folder.
  AddDataDialog::DoModal(&owner, *database, appDirectory, QString());
  EXPECT_TRUE(watch.handled());
  EXPECT_FALSE(watch.timedOut());
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(owner.isEnabled());
  EXPECT_TRUE(backKeptOpen);
  EXPECT_EQ(afterAdd, (QStringList{"", "", "", "prefix"}));
  EXPECT_EQ(ReadBytes(UserFile()), "\xFF\xFE" + Utf16Le("\r\n0871:12:kunming"));
  EXPECT_EQ(Lookup("087112345678"), QStringLiteral("kunming"));
}

}  // namespace
}  // namespace zelkova::testing
