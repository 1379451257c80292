// The main window's dialog commands on fakes: what the main window does after
// "增加数据", "皮肤" and "首选项".
#include "app/dialog_commands.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "compiled_database.h"
#include "dialogs/add_data_dialog.h"
#include "dialogs/options_dialog.h"
#include "dialogs/skin_dialog.h"
#include "dialogs/spinner.h"
#include "locdb/database_source.h"
#include "modal_watch.h"
#include "platform/fake/fake_autostart.h"
#include "platform/fake/fake_notification_area.h"
#include "platform/fake/fake_settings_store.h"
#include "resources/command_ids.h"
#include "shell/command_registry.h"
#include "shell/main_window.h"
#include "shell/number_edit.h"
#include "shell/settings.h"
#include "shell/tray_icon.h"
#include "skin/caller_popup.h"
#include "skin/skin.h"
#include "stored_settings.h"

namespace zelkova {
namespace {

using testing::WriteCompiledDatabase;

// Runs `command` in the main window and drives the modal dialog of type
// `Dialog` it opens with `steps`, which must close it. Fails (instead of
// hanging) when no such dialog shows up within 10 s.
template <typename Dialog>
void RunCommandWithDialog(MainWindow& window, int command, std::function<void(Dialog*)> steps) {
  // The watch has to exist before the command is sent, because OnCommand returns only after the
  // modal dialog has closed. Returning false leaves a modal of another type, such as a message
  // box, to another watch.
  testing::ModalWatch watch([&](QWidget* modal) {
    auto* dialog = qobject_cast<Dialog*>(modal);
    if (!dialog) return false;
    steps(dialog);
    return true;
  });
  EXPECT_TRUE(window.OnCommand(command));
  EXPECT_TRUE(watch.handled()) << "no dialog for command " << command;
}

// Only handed on and compared, so no program has to exist at this path.
const QString kProgramPath = QStringLiteral("/opt/zelkova/bin/zelkova");

// A main window set up as the program sets it up, with the dialog commands,
// over fakes and a temporary application directory.
class DialogCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // The trailing slash matters: file names are appended directly, as in app + "86.dat".
    app = dir.path() + "/";
    ASSERT_TRUE(WriteCompiledDatabase(app + "86.dat", ";中国\n[content]\n0755:12:广东深圳\n"));
  }
  // Kept apart from SetUp so that a test can first write the skins or databases it needs. The
  // objects are built in order of need: the window takes references to the settings, database,
  // popup and tray icon, and the dialog commands take the window.
  void Start() {
    settings = std::make_unique<Settings>(store, autostart, app);
    settings->Load();
    database = std::make_unique<locdb::LocationDatabase>(QFile::encodeName(app).toStdString());
    trayIcon = std::make_unique<TrayIcon>(tray);
    popup = std::make_unique<CallerPopup>(kOsVersion);
    window = std::make_unique<MainWindow>(MainWindowParts{
        .settings = *settings,
        .commands = commands,
        .database = *database,
        .popup = *popup,
        .tray = *trayIcon,
        .appDirectory = app,
        .osMajorVersion = kOsVersion,
        .callHistoryExists = [] { return false; },
    });
    AddDialogCommands({
        .commands = commands,
        .window = *window,
        .settings = *settings,
        .database = *database,
        .autostart = autostart,
        .appDirectory = app,
        .osMajorVersion = kOsVersion,
        .programPath = kProgramPath,
    });
    // Comes last, when the dialog commands are already registered.
    window->Create();
  }
  void TearDown() override {
    // The popup is null when a test ended before Start, for example on a failed assertion.
    if (popup) popup->Close();
    window.reset();
  }
  QString StoredString(const char* name) { return testing::StoredString(store, name); }

  static constexpr int kOsVersion = 6;
  // Members are destroyed from the bottom up, so the window and the objects it refers to go before
  // the fakes, and the temporary folder goes last.
  QTemporaryDir dir;
  QString app;
  platform::FakeSettingsStore store;
  platform::FakeNotificationArea tray;
  platform::FakeAutostart autostart;
  CommandRegistry commands;
  std::unique_ptr<Settings> settings;
  std::unique_ptr<locdb::LocationDatabase> database;
  std::unique_ptr<TrayIcon> trayIcon;
  std::unique_ptr<CallerPopup> popup;
  std::unique_ptr<MainWindow> window;
};

// The number is typed before its entry exists and never typed again, so the answer at the end
// shows that the window looks it up anew once the dialog has closed.
TEST_F(DialogCommandsTest, AddedDataAnswersInTheMainWindowAtOnce) {
  Start();
  MainWindow& window = *this->window;
  QTest::keyClicks(window.Edit(), "0871");
  // The database holds only 0755, so 0871 has no answer yet.
  EXPECT_EQ(window.ResultText(), QString());
  QString prefilled;
  bool windowDisabled = false;
  RunCommandWithDialog<AddDataDialog>(window, kCmdAddData, [&](AddDataDialog* dialog) {
    // Noted while the dialog is open, since the window is enabled again by the time OnCommand
    // returns.
    windowDisabled = !window.isEnabled();
    prefilled = dialog->findChild<QLineEdit*>("prefix")->text();
    dialog->findChild<QLineEdit*>("totalLength")->setText("12");
    dialog->findChild<QLineEdit*>("description")->setText("昆明");
    dialog->findChild<QPushButton*>("softKeyLeft")->click();
    dialog->findChild<QPushButton*>("softKeyRight")->click();
  });
  EXPECT_EQ(prefilled, QStringLiteral("0871"));
  EXPECT_TRUE(windowDisabled);
  EXPECT_TRUE(window.isEnabled());
  // A result line ends with a line break, so the text "昆明" is shown as "昆明\n".
  EXPECT_EQ(window.ResultText(), QStringLiteral("昆明\n"));
  EXPECT_TRUE(QFile::exists(app + "user.dat"));
}

TEST_F(DialogCommandsTest, AcceptedSkinsThatCannotBeSavedAreTold) {
  Start();
  // Writes start to fail only after Start, so loading the settings is not affected.
  store.failWrites = true;
  const int persisted = store.persistCount();
  QString told;
  // The message box opens while OnCommand is still running, so its watch must be in place before
  // the command. It passes over the skin dialog, which the second watch handles, and closes the
  // box, without which OnCommand would not return.
  testing::ModalWatch messages([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box) return false;
    told = box->text();
    box->done(QMessageBox::Ok);
    return true;
  });
  RunCommandWithDialog<SkinDialog>(*window, kCmdSkins, [](SkinDialog* dialog) { dialog->OnOk(); });
  EXPECT_EQ(told, QStringLiteral("无法保存设置到 ") + store.location + u'!');
  // The count is taken before the command, so equality means that the failed save persisted
  // nothing.
  EXPECT_EQ(store.persistCount(), persisted);
}

TEST_F(DialogCommandsTest, AcceptedSkinsAreSavedAndTheWindowRepaintsWithIt) {
  // A window skin whose picture is all red.
  ASSERT_TRUE(QDir().mkpath(app + "skins"));
  QFile cfg(app + "skins/Red.cfg");
  ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
  cfg.write("[Zelkova Skin SP]\n");
  cfg.close();
  QImage red(240, 268, QImage::Format_RGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(app + "skins/Red.bmp", "BMP"));

  Start();
  MainWindow& window = *this->window;
  // Samples a point 5 pixels in from the bottom-right corner. QRect's right and bottom edges are
  // inclusive, so a client area of 240 × 268 at the origin has its corner at (239, 267) and is
  // read at (234, 262).
  const QPoint corner = window.ClientRect().bottomRight() - QPoint(5, 5);
  // The corner must not be red beforehand, or the red found after OK would prove nothing.
  EXPECT_NE(window.grab().toImage().pixelColor(corner), QColor(Qt::red));

  RunCommandWithDialog<SkinDialog>(window, kCmdSkins, [](SkinDialog* dialog) {
    auto* list = dialog->findChild<Spinner*>("windowSkinList");
    // Steps right until the wanted name shows. The limit of 50 turns a missing entry into a failed
    // check below instead of an endless loop.
    for (int step = 0; step < 50 && list->currentText() != QStringLiteral("Red"); ++step)
      QTest::keyClick(list, Qt::Key_Right);
    dialog->OnOk();
  });
  // The path has to arrive in three places: the settings in memory, the store, and the skin the
  // window has loaded.
  EXPECT_EQ(settings->SkinName, app + "skins/Red.cfg");
  EXPECT_EQ(StoredString("SkinName"), app + "skins/Red.cfg");
  EXPECT_EQ(window.MainSkin()->cfgPath(), app + "skins/Red.cfg");
  EXPECT_EQ(window.grab().toImage().pixelColor(corner), QColor(Qt::red));

  // Cancel leaves the window's skin alone.
  RunCommandWithDialog<SkinDialog>(window, kCmdSkins, [](SkinDialog* dialog) {
    // Moves the selection first, so that Cancel has a change to throw away.
    QTest::keyClick(dialog->findChild<Spinner*>("windowSkinList"), Qt::Key_Right);
    dialog->reject();
  });
  EXPECT_EQ(window.MainSkin()->cfgPath(), app + "skins/Red.cfg");
}

TEST_F(DialogCommandsTest, AnotherDatabaseIsLoadedAfterOptionsOk) {
  // Uses the same prefix and length as the default database but another text, so the answer tells
  // which of the two is loaded. The title after the semicolon is the name looked for in the list.
  ASSERT_TRUE(WriteCompiledDatabase(app + "other.dat", ";另一个\n[content]\n0755:12:另一个深圳\n"));
  Start();
  MainWindow& window = *this->window;
  RunCommandWithDialog<OptionsDialog>(window, kCmdOptions, [](OptionsDialog* dialog) {
    auto* list = dialog->findChild<Spinner*>("databaseList");
    for (int step = 0; step < 50 && list->currentText() != QStringLiteral("另一个"); ++step)
      QTest::keyClick(list, Qt::Key_Right);
    dialog->OnOk();
  });
  EXPECT_EQ(settings->Database, app + "other.dat");
  // Typed only after OK, so the answer comes from the newly chosen database.
  QTest::keyClicks(window.Edit(), "0755");
  EXPECT_EQ(window.ResultText(), QStringLiteral("另一个深圳\n"));
}

TEST_F(DialogCommandsTest, ADatabaseThatCannotBeLoadedAfterOkIsSaid) {
  Start();
  // Every database is gone: OK falls back to the default, which is missing.
  ASSERT_TRUE(QFile::remove(app + "86.dat"));
  // OK is pressed without touching a control: accepting the dialog is enough to set the database
  // path and try to load it.
  RunCommandWithDialog<OptionsDialog>(*window, kCmdOptions,
                                      [](OptionsDialog* dialog) { dialog->OnOk(); });
  EXPECT_EQ(settings->Database, app + "86.dat");
  // Only the beginning is compared, up to the full path, so the message may go on after it.
  EXPECT_TRUE(window->ShownResult().startsWith(QStringLiteral("未找到号码库: ") + app + "86.dat"))
      << window->ShownResult().toStdString();
}

TEST_F(DialogCommandsTest, StartAtLoginStartsThisProgram) {
  Start();
  RunCommandWithDialog<OptionsDialog>(*window, kCmdOptions, [](OptionsDialog* dialog) {
    // Only ticks the box; the checks below run after OK, when the choice has to be applied.
    dialog->findChild<QCheckBox*>("autoRun")->setChecked(true);
    dialog->OnOk();
  });
  // The fake records which program the entry was made for, so the test leaves the real login
  // set-up alone.
  EXPECT_EQ(autostart.createdFor, kProgramPath);
  EXPECT_TRUE(autostart.exists);
  EXPECT_EQ(settings->AutoRun, 1);
}

}  // namespace
}  // namespace zelkova
