// The user's options through the real settings file in a temporary
// $XDG_CONFIG_HOME: first run, round trips, a torn file, and saves that
// cannot be written.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>

#include "platform/fake/fake_autostart.h"
#include "platform/linux/file_settings_store.h"
#include "shell/settings.h"
#include "table_rows.h"

namespace zelkova {
namespace {

using platform::FileSettingsStore;

// Drives Settings through a FileSettingsStore on a real file in a folder that lasts for one test.
// A test seeds the file with WriteFile or a first Save, then loads or saves, and judges the result
// by the raw bytes, the folder listing and what a later Load returns. SetUp has to set the
// environment variable before it asks for the default path, because both path members are derived
// from it. The last group repeats a save under an obstacle held by scope objects, which must end
// before the file is examined again.
class SettingsFileStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(config_.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_.path()));
    path_ = FileSettingsStore::DefaultPath();
    dir_ = QFileInfo(path_).absolutePath();
  }
  // Runs before config_ is destroyed. A test may have left dir_ read-only, and the temporary
  // folder could not then be emptied by an ordinary user. If dir_ was never created, the call
  // fails and that is ignored.
  void TearDown() override {
    QFile::setPermissions(dir_,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qunsetenv("XDG_CONFIG_HOME");
  }

  // A missing file and an empty one both give an empty array, so a test that needs the file to
  // exist must check for that itself.
  QByteArray FileBytes() const {
    QFile f(path_);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // The settings folder does not exist in a fresh configuration folder, so it is made first. A
  // failed ASSERT here leaves this helper but not the calling test.
  void WriteFile(const QByteArray& bytes) {
    ASSERT_TRUE(QDir().mkpath(dir_));
    QFile f(path_);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // Hidden files are listed too, so a leftover whose name starts with a dot also shows up.
  QStringList Files() const { return QDir(dir_).entryList(QDir::Files | QDir::Hidden); }

  QTemporaryDir config_;
  platform::FakeAutostart autostart_;
  QString path_;
  QString dir_;
};

TEST_F(SettingsFileStoreTest, FirstRunDefaultsAreSavedAndComeBack) {
  EXPECT_EQ(path_, config_.path() + "/zelkova/settings.reg");
  {
    // The block ends the first store's life, so the values read further down must come from the
    // disk.
    FileSettingsStore store;
    Settings s(store, autostart_, QStringLiteral("/opt/zelkova-test/"));
    s.Load();
    EXPECT_EQ(s.CallShow, 1);
    EXPECT_EQ(s.SecondPerMin, 55);
    EXPECT_EQ(s.Database, "/opt/zelkova-test/86.dat");
    EXPECT_FALSE(QFile::exists(path_));  // loading creates nothing
    ASSERT_TRUE(s.Save());
  }
  const QByteArray bytes = FileBytes();
  EXPECT_TRUE(bytes.contains("[Software\\Zelkova]\n\"CallShow\"=dword:00000001\n")) << bytes.data();
  EXPECT_TRUE(bytes.contains("\n[Software\\Zelkova\\Key]\n")) << bytes.data();
  EXPECT_EQ(Files(), QStringList{"settings.reg"});

  // A new store and record. The hotkey subkey was saved with no values, which has to load as an
  // empty list.
  FileSettingsStore store;
  Settings s(store, autostart_, QStringLiteral("/opt/zelkova-test/"));
  s.Load();
  // The key now exists with every value: still the first-run values.
  EXPECT_EQ(s.CallShow, 1);
  EXPECT_EQ(s.SecondPerMin, 55);
  EXPECT_TRUE(s.Hotkeys.empty());
}

TEST_F(SettingsFileStoreTest, EmptyKeyTakesTheOtherColumn) {
  // The key is there but holds no values: CallShow falls to 0 instead of 1 and SecondPerMin to 53
  // instead of 55, while PhoneAlert is 1 in both cases.
  WriteFile("[Software\\Zelkova]\n");
  FileSettingsStore store;
  Settings s(store, autostart_, QStringLiteral("/opt/zelkova-test/"));
  s.Load();
  EXPECT_EQ(s.CallShow, 0);
  EXPECT_EQ(s.SecondPerMin, 53);
  EXPECT_EQ(s.PhoneAlert, 1);
}

TEST_F(SettingsFileStoreTest, PairsAtZeroAndFiveAreSavedAsZeroAndOne) {
  WriteFile(
      "[Software\\Zelkova\\Key]\n"
      "\"KeyCode0\"=dword:00000075\n\"KeyCmd0\"=dword:00009c6e\n"
      "\"KeyCode5\"=dword:000000c1\n\"KeyCmd5\"=dword:00009c6e\n");
  {
    FileSettingsStore store;
    Settings s(store, autostart_, QStringLiteral("/opt/zelkova-test/"));
    s.Load();
    // 0x9c6e is 40046. The list does not remember that the second pair came from index 5, so Save
    // numbers it by its position, 1.
    ASSERT_EQ(s.Hotkeys, (std::vector<HotkeyBinding>{{0x75, 40046}, {0xC1, 40046}}));
    ASSERT_TRUE(s.Save());
  }
  const QByteArray bytes = FileBytes();
  EXPECT_TRUE(
      bytes.contains("[Software\\Zelkova\\Key]\n"
                     "\"KeyCode0\"=dword:00000075\n\"KeyCmd0\"=dword:00009c6e\n"
                     "\"KeyCode1\"=dword:000000c1\n\"KeyCmd1\"=dword:00009c6e\n"))
      << bytes.data();
  // The old index must be gone: Save replaces the hotkey subkey and does not write over it value
  // by value.
  EXPECT_FALSE(bytes.contains("KeyCode5"));
}

TEST_F(SettingsFileStoreTest, HundredBindingsRoundTrip) {
  {
    FileSettingsStore store;
    Settings s(store, autostart_, QStringLiteral("/opt/zelkova-test/"));
    // The codes run from 0xC1 to 0x124, past one byte but well inside quint16.
    for (int i = 0; i < 100; ++i) s.Hotkeys.push_back({quint16(0xC1 + i), 40046});
    ASSERT_TRUE(s.Save());
  }
  EXPECT_TRUE(FileBytes().contains("\"KeyCmd99\"=dword:00009c6e"));
  FileSettingsStore store;
  Settings s(store, autostart_, QStringLiteral("/opt/zelkova-test/"));
  s.Load();
  // Save wrote indexes 0 to 99, but Load stops after 98, so the hundredth binding is in the file
  // and not in the record.
  ASSERT_EQ(s.Hotkeys.size(), 99u);
  EXPECT_EQ(s.Hotkeys[98].keyCode, 0xC1 + 98);
}

TEST_F(SettingsFileStoreTest, TornFileGivesFirstRunValuesAndIsKept) {
  const QByteArray torn =
      "[Software\\Zelkova]\n\"CallShow\"=dword:00000000\n\"SecondPerMin\"=dword:0000001";
  // The text breaks off one digit short of a full dword, and 0xff can never occur in UTF-8. It
  // stands on the third line, which is the line the message must name.
  WriteFile(torn + "\xff");
  ::testing::internal::CaptureStderr();
  // Built after the capture has started, so the message is caught whether it comes from the
  // constructor or from Load.
  FileSettingsStore store;
  Settings s(store, autostart_, QStringLiteral("/opt/zelkova-test/"));
  s.Load();
  const std::string err = ::testing::internal::GetCapturedStderr();
  // The CallShow line before the damage is well formed, yet it is not used either: one bad byte
  // rejects the whole file.
  EXPECT_EQ(s.CallShow, 1);  // not the 0 of the torn file
  EXPECT_EQ(s.SecondPerMin, 55);
  EXPECT_NE(err.find("settings.reg:3: not UTF-8"), std::string::npos) << err;

  ASSERT_TRUE(s.Save());
  const QStringList files = Files();
  ASSERT_EQ(files.size(), 2);
  // The test does not fix the name of the kept copy; it takes whichever of the two files is not
  // settings.reg.
  QFile kept(dir_ + "/" + files[files[0] == "settings.reg" ? 1 : 0]);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), torn + "\xff");
  // 0x37 is 55, the first-run value, now in the new file.
  EXPECT_TRUE(FileBytes().contains("\"SecondPerMin\"=dword:00000037"));
}

// ---- Saves that cannot be written ---------------------------------------

enum class Obstacle { ReadOnlyDirectory, DiskFull };

struct ObstacleCase {
  const char* name;
  Obstacle obstacle;
};

// Root ignores directory permissions, so a read-only folder is only shown
// with an unprivileged effective user; the tests run as root in CI.
class UnprivilegedScope {
 public:
  UnprivilegedScope() {
    // Without root there is nothing to drop. Both flags stay false, so the destructor does nothing
    // and failed() is false.
    if (geteuid() != 0) return;
    // The group goes first, because once the effective user is no longer root the process may not
    // change its group this way.
    dropped_ = setegid(65534) == 0 && seteuid(65534) == 0;
    failed_ = !dropped_;
  }
  ~UnprivilegedScope() {
    // The reverse order: root's user ID has to come back before the group can be set.
    if (dropped_) {
      [[maybe_unused]] int r = seteuid(0);
      r = setegid(0);
    }
  }
  bool failed() const { return failed_; }

 private:
  bool dropped_ = false;
  bool failed_ = false;
};

// A file-size limit stands in for a full disk: writes fail with EFBIG, for
// root too.
class FileSizeLimitScope {
 public:
  explicit FileSizeLimitScope(rlim_t bytes) {
    // The default action of SIGXFSZ ends the process. It is ignored before the limit drops, so
    // that an oversized write returns an error instead.
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit lim = old_;
    // Just the soft limit is lowered. The hard limit stays, which lets an unprivileged process
    // raise the soft one again.
    lim.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lim);
  }
  ~FileSizeLimitScope() {
    // The limit goes back before the handler, so the signal is never deadly while the small limit
    // still holds.
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit old_{};
  sighandler_t oldHandler_;
};

// GoogleTest finds this by argument type and prints the row's name instead of its raw bytes.
void PrintTo(const ObstacleCase& c, std::ostream* os) { *os << c.name; }

class SettingsSaveObstacleTest : public SettingsFileStoreTest,
                                 public ::testing::WithParamInterface<ObstacleCase> {};

TEST_P(SettingsSaveObstacleTest, SaveFailsAndKeepsTheOldFile) {
  {
    FileSettingsStore store;
    Settings s(store, autostart_, QStringLiteral("/opt/zelkova-test/"));
    s.SkinName = "/old.cfg";
    s.Hotkeys = {{0x75, 40046}};
    ASSERT_TRUE(s.Save());
  }
  const QByteArray before = FileBytes();
  // FileBytes gives an empty array for a missing file, so without this check the later comparison
  // could pass with no file at all.
  ASSERT_FALSE(before.isEmpty());
  // Readable by anyone, writable by no one but its owner.
  QFile::setPermissions(config_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                            QFileDevice::ExeOther);

  FileSettingsStore store;
  Settings s(store, autostart_, QStringLiteral("/opt/zelkova-test/"));
  s.Load();
  s.SkinName = "/new.cfg";
  s.CallShow = 0;
  s.Hotkeys.clear();
  {
    std::optional<UnprivilegedScope> user;
    std::optional<FileSizeLimitScope> limit;
    if (GetParam().obstacle == Obstacle::ReadOnlyDirectory) {
      // Must come before the privileges are dropped, since the other user does not own the folder.
      // Others keep read and search rights, so writing is what fails.
      ASSERT_TRUE(QFile::setPermissions(dir_, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                  QFileDevice::ReadOther | QFileDevice::ExeOther));
      user.emplace();
      if (user->failed()) GTEST_SKIP() << "running as root and cannot drop privileges";
    } else {
      // Sixteen bytes are too few even for the line [Software\Zelkova], which has 18 characters,
      // so no complete settings file fits.
      limit.emplace(16);
    }
    // Both scopes end with this block, so the checks below run with the original user and limit.
    EXPECT_FALSE(s.Save());
  }
  // The record keeps the user's changes; the file and the store keep the old.
  EXPECT_EQ(s.SkinName, "/new.cfg");
  EXPECT_EQ(s.CallShow, 0);
  EXPECT_EQ(FileBytes(), before);
  // A failed save must not leave a partly written file beside the old one.
  EXPECT_EQ(Files(), QStringList{"settings.reg"});
  // Uses the same store object on purpose: the failed save must not have left the new values in
  // its memory either.
  Settings again(store, autostart_, QStringLiteral("/opt/zelkova-test/"));
  again.Load();
  EXPECT_EQ(again.SkinName, "/old.cfg");
  EXPECT_EQ(again.Hotkeys.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Rows, SettingsSaveObstacleTest,
                         ::testing::Values(ObstacleCase{"ReadOnlyDirectory",
                                                        Obstacle::ReadOnlyDirectory},
                                           ObstacleCase{"DiskFull", Obstacle::DiskFull}),
                         ::zelkova::testing::RowName());

}  // namespace
}  // namespace zelkova
