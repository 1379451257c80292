// The options dialog as the user meets it: what it opens with, its keys, and
// what OK and cancel leave in the settings, the store and the start-up entry.
#include "dialogs/options_dialog.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <vector>

#include "dialog_fixture.h"
#include "dialogs/spinner.h"
#include "platform/fake/fake_autostart.h"
#include "platform/fake/fake_settings_store.h"
#include "shell/settings.h"
#include "stored_settings.h"

namespace zelkova::testing {
namespace {

using testing::PrintTo;

// Handed to the dialog as the program the start-up entry is created for. It has nothing to do with
// app, the folder that holds the databases.
const QString kProgram = QStringLiteral("/opt/zelkova/bin/zelkova");

// Each test gets a folder with three small databases, fresh fakes and settings made on them.
// Members are destroyed in reverse order of declaration, so settings goes before the store and the
// start-up fake it was given.
class OptionsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // The slash is part of app, because file names are appended to it directly, both here and in
    // the expected paths.
    app = dir.path() + u'/';
    Database("86.dat", "中国");
    Database("world.dat", "World");
    // This one is not offered by the dialog: the list has two entries for these three files.
    Database("user.dat", "mine");
    settings = std::make_unique<Settings>(store, autostart, app);
  }
  void Database(const QString& file, const QString& title) {
    // FF FE is the byte order mark of little-endian UTF-16. The line after it is ';' and the
    // title, and the list shows that title, so world.dat appears as World.
    ASSERT_TRUE(WriteBytes(app + file, QByteArray("\xFF\xFE", 2) + Utf16Le(";" + title + "\r\n")));
  }
  // The qualified name is needed because this member hides the free function of the same name.
  quint32 StoredDword(const char* name) { return testing::StoredDword(store, name); }
  QString StoredString(const char* name) { return testing::StoredString(store, name); }

  // Runs the dialog modally; `steps` drive it once it is up and must end it.
  int Run(std::function<void(OptionsDialog*)> steps) {
    return RunDriven<OptionsDialog>(
        [&] { return OptionsDialog::Run(*settings, autostart, kProgram, nullptr); }, steps);
  }

  QTemporaryDir dir;
  QString app;
  platform::FakeSettingsStore store;
  platform::FakeAutostart autostart;
  std::unique_ptr<Settings> settings;
};

// Reports a missing child by its name. ASSERT_TRUE cannot be used in a function that returns a
// value, so the failure is recorded and the null pointer is still returned.
template <typename T>
T* Child(QWidget* dialog, const char* name) {
  T* child = dialog->findChild<T*>(QLatin1String(name));
  EXPECT_TRUE(child) << name;
  return child;
}

TEST_F(OptionsDialogTest, OpensWithTheSettingsAndItsTexts) {
  // The five flags alternate between 1 and 0 in this order, so two neighbouring boxes that swapped
  // their settings would be noticed.
  settings->AutoRun = 1;
  settings->CallShow = 0;
  settings->StartHide = 1;
  settings->PhoneAlert = 0;
  settings->ConnectAlert = 1;
  settings->SecondPerMin = 42;
  settings->Database = app + "world.dat";
  {
    OptionsDialog dialog(*settings, autostart, kProgram, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("选项"));
    EXPECT_TRUE(Child<QCheckBox>(&dialog, "autoRun")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(&dialog, "callShow")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(&dialog, "startHide")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(&dialog, "phoneAlert")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(&dialog, "connectAlert")->isChecked());
    EXPECT_EQ(Child<QLineEdit>(&dialog, "secondPerMin")->text(), QStringLiteral("42"));
    auto* list = Child<Spinner>(&dialog, "databaseList");
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(list->currentText(), QStringLiteral("World"));
    // A screen reader hears the database and the label that names the list.
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(list);
    EXPECT_EQ(access->text(QAccessible::Name), QStringLiteral("World"));
    ASSERT_EQ(access->relations(QAccessible::Label).size(), 1);
    EXPECT_EQ(access->relations(QAccessible::Label).first().first->text(QAccessible::Name),
              QStringLiteral("数据库:"));

    // Collected by type, so the expected list is five boxes, then three labels, then two buttons,
    // each group in the order findChildren meets them. Creating controls in another order changes
    // the list even if the window looks the same.
    QStringList texts;
    for (auto* box : dialog.findChildren<QCheckBox*>()) texts << box->text();
    for (auto* label : dialog.findChildren<QLabel*>()) texts << label->text();
    for (auto* button : dialog.findChildren<QPushButton*>()) texts << button->text();
    EXPECT_EQ(texts, (QStringList{"开机自动运行", "来电时显示归属地", "启动时自动隐藏", "通话提醒",
                                  "接通提醒", "每分钟的第", "秒", "数据库:", "确定", "取消"}));
  }
}

TEST_F(OptionsDialogTest, TabVisitsTheControlsInOrder) {
  QStringList visited;
  const int result = Run([&](OptionsDialog* dialog) {
    // Eight turns over seven controls, so the last name shows the focus coming round to autoRun
    // again. The seconds field is visited between the phoneAlert and connectAlert boxes.
    for (int i = 0; i < 8; ++i) {
      visited << dialog->focusWidget()->objectName();
      QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
    }
    // Escape closes a plain QDialog, so the dialog has to handle it to stay open. The reject()
    // below is then what ends the run.
    QTest::keyClick(dialog->focusWidget(), Qt::Key_Escape);  // Back does nothing
    visited << (dialog->isVisible() ? "open" : "closed");
    dialog->reject();
  });
  EXPECT_EQ(result, OptionsDialog::kUnchanged);
  EXPECT_EQ(visited, (QStringList{"autoRun", "callShow", "startHide", "phoneAlert", "secondPerMin",
                                  "connectAlert", "databaseList", "autoRun", "open"}));
}

TEST_F(OptionsDialogTest, ZeroSecondsKeepsItOpenWithTheFocusThereThenOkSaves) {
  bool openAfterZero = false;
  QString focusAfterZero;
  const int result = Run([&](OptionsDialog* dialog) {
    auto* seconds = Child<QLineEdit>(dialog, "secondPerMin");
    Child<QCheckBox>(dialog, "startHide")->setChecked(true);
    seconds->setText("0");
    // The focus is moved away first; otherwise finding it in the seconds field after F1 would
    // prove nothing.
    Child<QCheckBox>(dialog, "autoRun")->setFocus();
    PressAndWait(dialog, Qt::Key_F1, [&] { return dialog->focusWidget() == seconds; });
    openAfterZero = dialog->isVisible();
    focusAfterZero = dialog->focusWidget()->objectName();
    seconds->setText("45");
    PressAndWait(dialog, Qt::Key_F1, [&] { return !dialog->isVisible(); });
  });
  EXPECT_TRUE(openAfterZero);
  EXPECT_EQ(focusAfterZero, QStringLiteral("secondPerMin"));
  // The result only tells whether a database has to be loaded, so saved changes to other options
  // still give kUnchanged.
  EXPECT_EQ(result, OptionsDialog::kUnchanged);  // same database
  EXPECT_EQ(settings->SecondPerMin, 45);
  EXPECT_EQ(settings->StartHide, 1);
  EXPECT_EQ(StoredDword("SecondPerMin"), 45u);
  EXPECT_EQ(StoredDword("StartHide"), 1u);
}

TEST_F(OptionsDialogTest, AnotherDatabaseByTheKeysReloads) {
  QString chosen;
  const int result = Run([&](OptionsDialog* dialog) {
    auto* list = Child<Spinner>(dialog, "databaseList");
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Right);
    // The item's data is the bare file name while the settings hold the full path, hence app +
    // chosen below. It is read before Return, which closes the dialog.
    chosen = list->itemData(list->currentIndex()).toString();
    QTest::keyClick(list, Qt::Key_Return);  // the action key is OK
  });
  EXPECT_EQ(result, OptionsDialog::kReload);
  EXPECT_EQ(settings->Database, app + chosen);
  EXPECT_NE(chosen, QStringLiteral("86.dat"));
  EXPECT_EQ(StoredString("Database"), app + chosen);
}

TEST_F(OptionsDialogTest, CancelChangesNothing) {
  const int result = Run([&](OptionsDialog* dialog) {
    Child<QCheckBox>(dialog, "autoRun")->setChecked(true);
    Child<QCheckBox>(dialog, "callShow")->setChecked(false);
    Child<QLineEdit>(dialog, "secondPerMin")->setText("12");
    QTest::keyClick(Child<Spinner>(dialog, "databaseList"), Qt::Key_Right);
    PressAndWait(dialog, Qt::Key_F2, [&] { return !dialog->isVisible(); });
  });
  EXPECT_EQ(result, OptionsDialog::kUnchanged);
  EXPECT_EQ(settings->AutoRun, 0);
  EXPECT_EQ(settings->CallShow, 1);
  EXPECT_EQ(settings->SecondPerMin, 55);
  EXPECT_EQ(settings->Database, app + "86.dat");
  // Cancel must not write at all, not even the old values, and must leave the start-up entry
  // alone.
  EXPECT_EQ(store.persistCount(), 0);
  EXPECT_EQ(autostart.createCalls, 0);
  EXPECT_EQ(autostart.removeCalls, 0);
}

TEST_F(OptionsDialogTest, NoDatabaseListedResetsToTheDefaultAndReloads) {
  // user.dat stays in the folder but does not count as a listed database, so the list is empty.
  for (const char* f : {"86.dat", "world.dat"}) ASSERT_TRUE(QFile::remove(app + QLatin1String(f)));
  settings->Database = app + "world.dat";
  // -1 cannot be a count, so it would show that the steps never ran; 0 is the value expected.
  int entries = -1;
  const int result = Run([&](OptionsDialog* dialog) {
    entries = Child<Spinner>(dialog, "databaseList")->count();
    dialog->OnOk();
  });
  EXPECT_EQ(entries, 0);
  EXPECT_EQ(result, OptionsDialog::kReload);
  // The path goes back to 86.dat although that file is gone as well: the default does not depend
  // on what the folder holds.
  EXPECT_EQ(settings->Database, app + "86.dat");
}

// What the parts that follow the settings hear from one run of the dialog.
struct AnnounceRow {
  const char* name;
  bool databasesGone;   // the folder lists no database
  bool otherDatabase;   // the list turned to another one
  bool firstSaveFails;  // the first OK cannot save
  bool ok;              // ends with OK (else cancel)
  std::vector<SettingsGroups> announced;
};

// WithParamInterface and not TestWithParam, because OptionsDialogTest already derives from
// ::testing::Test and a second such base would be ambiguous.
class AnnounceTest : public OptionsDialogTest, public ::testing::WithParamInterface<AnnounceRow> {};

TEST_P(AnnounceTest, OkAnnouncesWhatChanged) {
  const AnnounceRow& row = GetParam();
  if (row.databasesGone) {
    for (const char* f : {"86.dat", "world.dat"}) ASSERT_TRUE(QFile::remove(app + f));
  }
  std::vector<SettingsGroups> announced;
  // Connected before the run and kept in order of arrival, since the comparison at the end covers
  // the number and the order of the signals as well as their flags.
  QObject::connect(settings.get(), &Settings::changed,
                   [&](SettingsGroups groups) { announced.push_back(groups); });
  SeenMessage seen;
  // A failed save brings up a message box from within OnOk(), so the watch has to be in place
  // before the dialog runs.
  ModalWatch messages(CloseMessageBoxes(seen));
  Run([&](OptionsDialog* dialog) {
    if (row.otherDatabase) QTest::keyClick(Child<Spinner>(dialog, "databaseList"), Qt::Key_Right);
    // Set just before the first OK and taken back right after it, so that a second OK can save.
    store.failWrites = row.firstSaveFails;
    if (row.firstSaveFails) dialog->OnOk();
    store.failWrites = false;
    if (row.ok) {
      dialog->OnOk();
    } else {
      dialog->reject();
    }
  });
  EXPECT_EQ(announced, row.announced);
}

constexpr SettingsGroups kOptions = SettingsGroup::Options;
// One signal that carries both flags, not two signals in a row.
constexpr SettingsGroups kOptionsAndDatabase = SettingsGroup::Options | SettingsGroup::Database;

// In failed_save_then_ok the first OK announces Options alone, because the new database is not
// taken over without a save; the second announces both groups together. Cancelling instead leaves
// just the first signal. With no database listed, OK counts as a change of database although the
// list was not turned.
INSTANTIATE_TEST_SUITE_P(
    OptionsDialog, AnnounceTest,
    ::testing::Values(
        AnnounceRow{"cancel", false, true, false, false, {}},
        AnnounceRow{"same_database", false, false, false, true, {kOptions}},
        AnnounceRow{"other_database", false, true, false, true, {kOptionsAndDatabase}},
        AnnounceRow{
            "none_listed_loads_the_default_again", true, false, false, true, {kOptionsAndDatabase}},
        // Only AutoRun may differ after a failed save.
        AnnounceRow{"failed_save_then_cancel", false, true, true, false, {kOptions}},
        AnnounceRow{
            "failed_save_then_ok", false, true, true, true, {kOptions, kOptionsAndDatabase}}),
    RowName());

// creates and removes count the calls, whether they succeed or not, while entryAfter is the real
// outcome. Where writeFails is set, entryAfter equals entryBefore.
struct AutoRunRow {
  const char* name;
  bool entryBefore;
  bool check;
  bool writeFails;
  int creates;
  int removes;
  bool entryAfter;
  bool message;
};

class AutoRunTest : public OptionsDialogTest, public ::testing::WithParamInterface<AutoRunRow> {};

TEST_P(AutoRunTest, OkArrangesTheStartUpEntry) {
  const AutoRunRow& row = GetParam();
  autostart.exists = row.entryBefore;
  // One flag can drive both results because a row makes only one of the two calls.
  autostart.createResult = autostart.removeResult = !row.writeFails;
  settings->Load();
  SeenMessage seen;
  ModalWatch messages(CloseMessageBoxes(seen));
  Run([&](OptionsDialog* dialog) {
    Child<QCheckBox>(dialog, "autoRun")->setChecked(row.check);
    dialog->OnOk();
  });
  EXPECT_EQ(autostart.createCalls, row.creates);
  EXPECT_EQ(autostart.removeCalls, row.removes);
  if (row.creates) {
    EXPECT_EQ(autostart.createdFor, kProgram);
  }
  EXPECT_EQ(autostart.exists, row.entryAfter);
  // The setting follows the entry and not the box: in remove_fails_is_told the box is unchecked
  // but the entry is still there, so AutoRun is 1.
  EXPECT_EQ(settings->AutoRun, row.entryAfter ? 1 : 0);
  EXPECT_EQ(seen.count, row.message ? 1 : 0);
  if (row.message) {
    EXPECT_EQ(seen.caption, QStringLiteral("错误"));
    EXPECT_TRUE(seen.text.contains(autostart.EntryPath())) << seen.text.toStdString();
  }
}

// OK does not look at whether the entry is there: checked creates it again over an existing one,
// and unchecked asks for removal even when there is none.
INSTANTIATE_TEST_SUITE_P(
    OptionsDialog, AutoRunTest,
    ::testing::Values(AutoRunRow{"checked_creates", false, true, false, 1, 0, true, false},
                      AutoRunRow{"checked_again_rewrites", true, true, false, 1, 0, true, false},
                      AutoRunRow{"unchecked_removes", true, false, false, 0, 1, false, false},
                      AutoRunRow{"unchecked_absent_removes_anyway", false, false, false, 0, 1,
                                 false, false},
                      AutoRunRow{"create_fails_is_told", false, true, true, 1, 0, false, true},
                      AutoRunRow{"remove_fails_is_told", true, false, true, 0, 1, true, true}),
    RowName());

// A settings file that cannot be written: OK says so naming the file, the
// dialog stays open, and neither the file nor the running options change
// until a save succeeds.
TEST_F(OptionsDialogTest, OkThatCannotSaveSaysSoAndStaysOpen) {
  settings->Load();
  // Saved once while writes still work, so that the tree copied next is a full one to compare
  // with.
  ASSERT_TRUE(settings->Save());
  const platform::RegistryTree before = store.tree();
  store.failWrites = true;
  SeenMessage seen;
  ModalWatch messages(CloseMessageBoxes(seen));
  bool openAfterFailure = false;
  qint32 secondsAfterFailure = 0;
  QString databaseAfterFailure;
  const int result = Run([&](OptionsDialog* dialog) {
    Child<QLineEdit>(dialog, "secondPerMin")->setText("30");
    Child<Spinner>(dialog, "databaseList")->setCurrentIndex(1);
    dialog->OnOk();
    // These are read inside the run because the second OK changes them before Run() returns.
    openAfterFailure = dialog->isVisible();
    secondsAfterFailure = settings->SecondPerMin;
    databaseAfterFailure = settings->Database;
    store.failWrites = false;
    dialog->OnOk();
  });
  // Two OKs but one message: the second one saves and says nothing.
  EXPECT_EQ(seen.count, 1);
  EXPECT_EQ(seen.caption, QStringLiteral("错误"));
  EXPECT_EQ(seen.text, QStringLiteral("无法保存设置到 ") + store.location + u'!');
  EXPECT_TRUE(openAfterFailure);
  EXPECT_EQ(secondsAfterFailure, 55);
  EXPECT_EQ(databaseAfterFailure, app + "86.dat");
  EXPECT_NE(store.tree(), before);  // the second OK saved
  EXPECT_EQ(StoredDword("SecondPerMin"), 30u);
  EXPECT_EQ(result, OptionsDialog::kReload);
}

TEST_F(OptionsDialogTest, CancelAfterAFailedSaveLeavesEverythingAsBefore) {
  settings->Load();
  ASSERT_TRUE(settings->Save());
  const platform::RegistryTree before = store.tree();
  store.failWrites = true;
  SeenMessage seen;
  ModalWatch messages(CloseMessageBoxes(seen));
  const int result = Run([&](OptionsDialog* dialog) {
    Child<QLineEdit>(dialog, "secondPerMin")->setText("30");
    Child<QCheckBox>(dialog, "callShow")->setChecked(false);
    dialog->OnOk();
    dialog->reject();
  });
  EXPECT_EQ(seen.count, 1);
  EXPECT_EQ(result, OptionsDialog::kUnchanged);
  // The whole tree is compared, so a save that got only partly through would show even in a value
  // this test does not name.
  EXPECT_EQ(store.tree(), before);
  EXPECT_EQ(settings->SecondPerMin, 55);
  EXPECT_EQ(settings->CallShow, 1);
}

}  // namespace
}  // namespace zelkova::testing
