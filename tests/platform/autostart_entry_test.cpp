// Writing and removing the start-up entry: the Exec key's quoting, checked by
// desktop-file-validate and by GLib (the desktop's own launcher) running it.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include "platform/linux/xdg_autostart.h"
#include "table_rows.h"

namespace zelkova::platform {
namespace {

// One program path and the exact text expected for it after "Exec=".
struct ExecRow {
  const char* name;
  QString argument;
  QString written;
};

// GoogleTest finds this by argument type and prints the row's name in failures instead of the
// bytes of the struct.
void PrintTo(const ExecRow& row, std::ostream* os) { *os << row.name; }

class ExecArgumentTest : public ::testing::TestWithParam<ExecRow> {};

TEST_P(ExecArgumentTest, QuotedAndEscapedAsTheDesktopReadsIt) {
  EXPECT_EQ(DesktopExecArgument(GetParam().argument), GetParam().written);
}

// Two layers of escaping add up. Inside quotes a double quote, dollar, backtick or backslash gets
// a backslash, and then the string value of the key doubles every backslash. So a dollar ends up
// behind two backslashes, and one backslash becomes two, then four. A line feed needs only the
// second layer, and a percent sign is doubled because it would otherwise start a field code.
INSTANTIATE_TEST_SUITE_P(
    XdgAutostart, ExecArgumentTest,
    ::testing::Values(ExecRow{"plain_path_as_it_is", "/usr/bin/zelkova", "/usr/bin/zelkova"},
                      ExecRow{"space_quotes", "/opt/my apps/zelkova", "\"/opt/my apps/zelkova\""},
                      ExecRow{"double_quote_escaped", "/opt/a\"b", "\"/opt/a\\\\\"b\""},
                      ExecRow{"dollar_escaped", "/opt/$HOME", "\"/opt/\\\\$HOME\""},
                      ExecRow{"backtick_escaped", "/opt/`x`", "\"/opt/\\\\`x\\\\`\""},
                      ExecRow{"backslash_four_times", "/opt/a\\b", "\"/opt/a\\\\\\\\b\""},
                      ExecRow{"percent_doubled_without_quotes", "/opt/100%/z", "/opt/100%%/z"},
                      ExecRow{"single_quote_quotes", "/opt/it's", "\"/opt/it's\""},
                      ExecRow{"line_feed_as_escape", "/opt/a\nb", "\"/opt/a\\nb\""},
                      ExecRow{"empty_argument", "", "\"\""}),
    ::zelkova::testing::RowName());

// Runs `program` with `args` (up to 20 s); its exit code, or -1.
int RunTool(const QString& program, const QStringList& args, QString* output = nullptr) {
  // A program that cannot be started also ends in the -1 branch, so a missing tool fails the
  // caller's check for 0. `output` is left alone in that case.
  QProcess process;
  // Error messages land in `output` too, so a failed check can show them.
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, args);
  if (!process.waitForFinished(20000)) {
    process.kill();
    process.waitForFinished(5000);
    return -1;
  }
  if (output) *output = QString::fromUtf8(process.readAll());
  // After a crash exitCode() means nothing, hence -1.
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// A program (a shell script) that writes its own path to `marker` when run.
bool WriteRecorder(const QString& path, const QString& marker) {
  // `marker` is put between single quotes in the script, so it must not contain one itself. printf
  // '%s' adds no line feed, which lets the caller compare the whole file with the path.
  QFile script(path);
  if (!script.open(QIODevice::WriteOnly)) return false;
  script.write("#!/bin/sh\nprintf '%s' \"$0\" > '" + QFile::encodeName(marker) + "'\n");
  script.close();
  // The shell opens the script itself, so the owner needs read permission as well as execute.
  return script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                               QFileDevice::ExeOwner);
}

class AutostartEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // Neither "config" nor "autostart" exists yet; a test that needs one of them makes it.
    entry = dir.filePath("config/autostart/zelkova.desktop");
  }
  QTemporaryDir dir;
  QString entry;
};

TEST_F(AutostartEntryTest, AnAwkwardProgramPathIsValidAndRemovedAgain) {
  // Every character the quoting rules name, in the folder of the program.
  const QString folder = dir.filePath("my apps \"quoted\" $HOME `date` 100% back\\slash it's");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString program = folder + "/zelkova";
  XdgAutostart autostart(entry);
  EXPECT_FALSE(autostart.Exists());
  ASSERT_TRUE(autostart.Create(program));  // makes the autostart folder too
  EXPECT_TRUE(autostart.Exists());

  QString report;
  // The validator is required here: without it RunTool gives -1 and the test fails, unlike the gio
  // test below, which is skipped.
  EXPECT_EQ(RunTool("desktop-file-validate", {entry}, &report), 0) << report.toStdString();
  QFile file(entry);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(file.readAll());
  EXPECT_TRUE(text.startsWith("[Desktop Entry]\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("\nType=Application\n"));
  EXPECT_TRUE(text.contains("\nName=Zelkova\n"));
  // The line feeds on both sides pin the whole line, so text left over after the argument would
  // fail too.
  EXPECT_TRUE(text.contains("\nExec=" + DesktopExecArgument(program) + "\n"));

  EXPECT_TRUE(autostart.Remove());
  EXPECT_FALSE(QFile::exists(entry));
  EXPECT_FALSE(autostart.Exists());
  // Removing an entry that is not there is no failure.
  EXPECT_TRUE(autostart.Remove());
}

TEST_F(AutostartEntryTest, TheDesktopLauncherRunsExactlyThatProgram) {
  const QString gio = QStandardPaths::findExecutable("gio");
  if (gio.isEmpty()) GTEST_SKIP() << "gio (libglib2.0-bin) is not installed";
  // GLib looks the program up before it expands "%%", so a '%' is left out
  // here; desktop-file-validate checks it above.
  const QString folder = dir.filePath("my apps \"quoted\" $HOME `date` back\\slash it's (x)");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString program = folder + "/zelkova";
  const QString marker = dir.filePath("ran");
  // The launcher needs a real executable at the path, and this one reports which path it was
  // started by.
  ASSERT_TRUE(WriteRecorder(program, marker));

  XdgAutostart autostart(entry);
  ASSERT_TRUE(autostart.Create(program));
  QString report;
  ASSERT_EQ(RunTool(gio, {"launch", entry}, &report), 0) << report.toStdString();
  // gio may return before the started program has done its work, so the marker is polled for up to
  // 10 s.
  QDeadlineTimer deadline(10000);
  while (!QFile::exists(marker) && !deadline.hasExpired()) QThread::msleep(20);
  QFile ran(marker);
  ASSERT_TRUE(ran.open(QIODevice::ReadOnly)) << "the entry's program did not run";
  // Equality here means the path came through the entry's quoting and GLib's parsing unchanged,
  // with no variable expanded, no command substituted and no split at the spaces.
  EXPECT_EQ(QFile::decodeName(ran.readAll()), program);
}

TEST_F(AutostartEntryTest, CreateFailsWhereNoFolderCanBe) {
  // A file where the autostart folder should be.
  ASSERT_TRUE(QDir().mkpath(dir.filePath("config")));
  // A plain file under the folder's name keeps the folder from being made, whatever rights the
  // test runs with.
  QFile blocker(dir.filePath("config/autostart"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  XdgAutostart autostart(entry);
  EXPECT_FALSE(autostart.Create("/usr/bin/zelkova"));
  EXPECT_FALSE(autostart.Exists());
}

TEST_F(AutostartEntryTest, RemoveFailsOnAFolderInItsPlace) {
  // Makes a folder named like the entry file. Something is there and cannot be removed as a file,
  // so this is not the harmless "nothing to remove" case.
  ASSERT_TRUE(QDir().mkpath(entry));
  XdgAutostart autostart(entry);
  EXPECT_FALSE(autostart.Remove());
}

}  // namespace
}  // namespace zelkova::platform
