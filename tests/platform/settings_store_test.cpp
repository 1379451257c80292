// The registry-like behaviour every settings store shares (through the
// fake), and the file store's keeping of it on disk.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/fake/fake_settings_store.h"
#include "platform/linux/file_settings_store.h"
#include "platform/linux/settings_file.h"
#include "table_rows.h"

namespace zelkova::platform {
namespace {

// Builds a tree from text for the tests. It uses EXPECT because ASSERT cannot be used in a
// function that returns a value; after a failure the caller goes on with an empty tree.
RegistryTree Parse(const char* text) {
  SettingsFileError error;
  auto tree = ParseSettingsFile(text, &error);
  EXPECT_TRUE(tree) << error.line << ": " << error.reason.toStdString();
  return tree.value_or(RegistryTree());
}

// "Software" has no section of its own here and exists only as the parent of the keys below it.
// Several tests rely on that, and on CallShow starting at 1.
constexpr const char* kSample =
    "[Software\\Zelkova]\n"
    "\"CallShow\"=dword:00000001\n"
    "\"SkinName\"=\"abc\"\n"
    "[Software\\Zelkova\\Key]\n"
    "\"KeyCode0\"=dword:00000075\n";

TEST(TreeSettingsStoreTest, OpenFindsOnlyExistingKeys) {
  FakeSettingsStore store(Parse(kSample));
  EXPECT_TRUE(store.OpenKey("Software\\Zelkova"));
  EXPECT_TRUE(store.OpenKey("SOFTWARE\\zelkova\\KEY"));
  // A parent exists because its subkey does.
  EXPECT_TRUE(store.OpenKey("Software"));
  EXPECT_FALSE(store.OpenKey("Software\\Zelkova\\Other"));
  // Paths match by whole components: "Zelk" is a prefix of an existing name but not a key.
  EXPECT_FALSE(store.OpenKey("Software\\Zelk"));
  EXPECT_FALSE(store.OpenKey(""));
}

// One query and its expected status. maxUnits matters for string queries alone, so the dword rows
// pass 0.
struct QueryCase {
  const char* name;
  const char* value;
  bool asString;
  int maxUnits;
  StoreStatus status;
};

void PrintTo(const QueryCase& c, std::ostream* os) { *os << c.name; }

class TreeSettingsStoreQueryTest : public ::testing::TestWithParam<QueryCase> {};

TEST_P(TreeSettingsStoreQueryTest, ReportsWhyAQueryFails) {
  FakeSettingsStore store(
      Parse("[Software\\Zelkova]\n"
            "\"Dword\"=dword:0000002a\n"
            "\"Text259\"=\"" +
            QByteArray(259, 'x') +
            "\"\n"
            "\"Text260\"=\"" +
            QByteArray(260, 'x') + "\"\n"));
  auto key = store.OpenKey("Software\\Zelkova");
  ASSERT_TRUE(key);
  const QueryCase& c = GetParam();
  if (c.asString) {
    // The starting text acts as a marker: a failed query must leave the caller's variable as it
    // was, so a default set beforehand survives.
    QString out = "unchanged";
    EXPECT_EQ(key->QueryString(c.value, c.maxUnits, out), c.status);
    if (c.status != StoreStatus::Ok) {
      EXPECT_EQ(out, "unchanged");
    }
  } else {
    // The same marker for numbers: 7 stays on failure, and success gives 0x2a, which is 42.
    quint32 out = 7;
    EXPECT_EQ(key->QueryDword(c.value, out), c.status);
    EXPECT_EQ(out, c.status == StoreStatus::Ok ? 42u : 7u);
  }
}

// The limit is inclusive: with maxUnits 259 a text of 259 units is returned, while one of 260 is
// refused as TooLong and not cut short.
INSTANTIATE_TEST_SUITE_P(
    Rows, TreeSettingsStoreQueryTest,
    ::testing::Values(QueryCase{"Dword", "Dword", false, 0, StoreStatus::Ok},
                      QueryCase{"DwordAnyCase", "dWORD", false, 0, StoreStatus::Ok},
                      QueryCase{"MissingValue", "Nope", false, 0, StoreStatus::NoValue},
                      QueryCase{"StringAsDword", "Text259", false, 0, StoreStatus::WrongType},
                      QueryCase{"DwordAsString", "Dword", true, 259, StoreStatus::WrongType},
                      QueryCase{"StringAtTheLimit", "Text259", true, 259, StoreStatus::Ok},
                      QueryCase{"StringOverTheLimit", "Text260", true, 259, StoreStatus::TooLong}),
    ::zelkova::testing::RowName());

// OpenKey gives a handle for reading, CreateKey one for writing, even when the key already exists.
TEST(TreeSettingsStoreTest, KeyOpenedForReadingRefusesWrites) {
  FakeSettingsStore store(Parse(kSample));
  auto key = store.OpenKey("Software\\Zelkova");
  EXPECT_EQ(key->SetDword("CallShow", 0), StoreStatus::ReadOnly);
  // Changes are kept when a handle closes, so the count is checked after closing. A refused write
  // must not cause a save.
  key.reset();
  EXPECT_EQ(store.persistCount(), 0);
}

// Creating the key saves at once, giving 1. The two writes wait for the handle to close and then
// share one save, giving 2.
TEST(TreeSettingsStoreTest, WrittenKeyIsKeptWhenClosed) {
  FakeSettingsStore store;
  auto key = store.CreateKey("Software\\Zelkova");
  ASSERT_TRUE(key);
  EXPECT_EQ(store.persistCount(), 1);  // the new key itself
  EXPECT_EQ(key->SetDword("CallShow", 0), StoreStatus::Ok);
  // The explicit length of 3 carries the NUL into the QString; without it the text would already
  // end after "a" and the test would show nothing.
  EXPECT_EQ(key->SetString("SkinName", QStringView(u"a\0b", 3).toString()), StoreStatus::Ok);
  EXPECT_EQ(store.persistCount(), 1);
  key.reset();
  EXPECT_EQ(store.persistCount(), 2);
  QString text;
  EXPECT_EQ(store.OpenKey("Software\\Zelkova")->QueryString("SkinName", 259, text),
            StoreStatus::Ok);
  EXPECT_EQ(text, "a");  // stored up to the NUL
}

// Deleting by another spelling removes the key with its subkey. "Software" goes as well, since
// nothing below it is left to imply it, and a second delete reports failure.
TEST(TreeSettingsStoreTest, DeleteRemovesValuesAndSubkeys) {
  FakeSettingsStore store(Parse(kSample));
  EXPECT_TRUE(store.DeleteKey("software\\zelkova"));
  EXPECT_FALSE(store.OpenKey("Software\\Zelkova\\Key"));
  EXPECT_FALSE(store.OpenKey("Software"));
  EXPECT_FALSE(store.DeleteKey("Software\\Zelkova"));
  // Recreated, it is empty.
  store.CreateKey("Software\\Zelkova");
  quint32 v = 0;
  EXPECT_EQ(store.OpenKey("Software\\Zelkova")->QueryDword("CallShow", v), StoreStatus::NoValue);
}

// A handle can outlive its key. After the delete it must answer NoKey to reads and writes alike,
// not old values or a false Ok.
TEST(TreeSettingsStoreTest, OpenKeyOfADeletedKeyFindsNothing) {
  FakeSettingsStore store(Parse(kSample));
  auto key = store.CreateKey("Software\\Zelkova\\Key");
  store.DeleteKey("Software\\Zelkova\\Key");
  quint32 v = 0;
  EXPECT_EQ(key->QueryDword("KeyCode0", v), StoreStatus::NoKey);
  EXPECT_EQ(key->SetDword("KeyCode0", 1), StoreStatus::NoKey);
}

// With writes failing, each change has to be undone in memory too, or the tree would show settings
// that were never kept.
TEST(TreeSettingsStoreTest, FailedKeepingRollsTheTreeBack) {
  const RegistryTree before = Parse(kSample);
  FakeSettingsStore store(before);
  store.failWrites = true;
  EXPECT_FALSE(store.DeleteKey("Software\\Zelkova\\Key"));
  EXPECT_FALSE(store.CreateKey("Software\\New"));
  auto key = store.CreateKey("Software\\Zelkova");  // exists: opens without writing
  ASSERT_TRUE(key);
  key->SetDword("CallShow", 0);
  // Closing a handle returns no status, so the failed save shows only in the tree: CallShow goes
  // from 0 back to 1.
  key.reset();
  EXPECT_EQ(store.tree(), before);
}

TEST(TreeSettingsStoreTest, BatchKeepsItsChangesOnceAndTogether) {
  FakeSettingsStore store(Parse(kSample));
  {
    // The batch ends with this scope. The handles below are temporaries that close at the end of
    // their own statements, inside the batch, so their saves are held back and merged into one.
    SettingsBatch batch(store);
    store.DeleteKey("Software\\Zelkova\\Key");
    store.CreateKey("Software\\Zelkova\\Key")->SetDword("KeyCode0", 1);
    store.CreateKey("Software\\Zelkova")->SetDword("CallShow", 0);
    EXPECT_EQ(store.persistCount(), 0);
  }
  EXPECT_EQ(store.persistCount(), 1);

  // Taken after the first batch, so this is the state with KeyCode0 at 1 and CallShow at 0, not
  // the original sample.
  const RegistryTree before = store.tree();
  store.failWrites = true;
  // Begun and ended by hand because the result of EndBatch is needed here; the scoped form has no
  // way to return it.
  store.BeginBatch();
  EXPECT_TRUE(store.DeleteKey("Software\\Zelkova\\Key"));  // only known at the end
  store.CreateKey("Software\\Zelkova")->SetDword("CallShow", 1);
  EXPECT_FALSE(store.EndBatch());
  // The failure undoes the batch as a whole, bringing back the deleted subkey along with the old
  // CallShow.
  EXPECT_EQ(store.tree(), before);
}

// ---- The file store ------------------------------------------------------

class FileSettingsStoreTest : public ::testing::Test {
 protected:
  // The zelkova folder is not created here, so a test that saves without calling WriteFile first
  // also checks that the store makes the missing folder.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    path_ = dir_.path() + "/zelkova/settings.reg";
  }
  // The marker tells a file that cannot be opened from one that is merely empty.
  QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
  }
  // QFile does not create folders, so the parent is made first. The file closes on return, which
  // flushes the bytes before a store reads them.
  void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // Hidden files are listed too, so a leftover temporary file with a leading dot would be noticed.
  QStringList FilesBeside() {
    return QDir(QFileInfo(path_).absolutePath()).entryList(QDir::Files | QDir::Hidden);
  }

  QTemporaryDir dir_;
  QString path_;
};

// The variable is set anew before each check, so the path has to be worked out on every call and
// not remembered from the first one.
TEST_F(FileSettingsStoreTest, DefaultPathFollowsXdgConfigHome) {
  qputenv("XDG_CONFIG_HOME", "/x/conf");
  EXPECT_EQ(FileSettingsStore::DefaultPath(), "/x/conf/zelkova/settings.reg");
  qputenv("XDG_CONFIG_HOME", "relative/conf");  // ignored, as XDG says
  EXPECT_EQ(FileSettingsStore::DefaultPath(), QDir::homePath() + "/.config/zelkova/settings.reg");
  qunsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(FileSettingsStore::DefaultPath(), QDir::homePath() + "/.config/zelkova/settings.reg");
}

// At the end of the inner scope the key is destroyed before the store, as locals go in reverse
// order, so its values are on disk when the second store reads the file.
TEST_F(FileSettingsStoreTest, ChangesReachTheFileAndComeBack) {
  {
    FileSettingsStore store(path_);
    EXPECT_FALSE(store.OpenKey("Software\\Zelkova"));
    auto key = store.CreateKey("Software\\Zelkova");
    key->SetDword("CallShow", 0);
    key->SetString("SkinName", "/s/蓝.cfg");
    store.CreateKey("Software\\Zelkova\\Key");
  }
  FileSettingsStore again(path_);
  EXPECT_EQ(again.tree(), Parse("[Software\\Zelkova]\n"
                                "\"CallShow\"=dword:0\n"
                                "\"SkinName\"=\"/s/蓝.cfg\"\n"
                                "[Software\\Zelkova\\Key]\n"));
  // Only the file itself is left: no temporary files.
  EXPECT_EQ(FilesBeside(), QStringList{"settings.reg"});
}

TEST_F(FileSettingsStoreTest, TornFileIsSetAsideAndTheStoreStartsEmpty) {
  // Two complete lines and a third cut inside its string. The readable part is not used either:
  // the store starts without the key.
  const QByteArray torn = "[Software\\Zelkova]\n\"CallShow\"=dword:00000000\n\"SkinName\"=\"/ho";
  WriteFile(path_, torn);
  ::testing::internal::CaptureStderr();
  // The file is read in the constructor, so the capture of stderr has to surround this line.
  FileSettingsStore store(path_);
  const std::string err = ::testing::internal::GetCapturedStderr();

  EXPECT_FALSE(store.OpenKey("Software\\Zelkova"));
  EXPECT_FALSE(QFile::exists(path_));
  const QStringList files = FilesBeside();
  ASSERT_EQ(files.size(), 1);
  EXPECT_TRUE(files[0].startsWith("settings.reg.broken-")) << files[0].toStdString();
  EXPECT_EQ(ReadFile(QFileInfo(path_).absolutePath() + "/" + files[0]), torn);
  // One line that says where and why.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find((path_ + ":3: unterminated string").toStdString()), std::string::npos) << err;
  EXPECT_NE(err.find(files[0].toStdString()), std::string::npos) << err;

  // The next save writes a fresh file beside the kept one.
  store.CreateKey("Software\\Zelkova");
  EXPECT_TRUE(QFile::exists(path_));
  // The set-aside copy and the new settings.reg.
  EXPECT_EQ(FilesBeside().size(), 2);
}

// The name given to a broken file must be free even when two are set aside in quick succession.
// Both files left at the end are kept copies, as neither store saves anything.
TEST_F(FileSettingsStoreTest, SecondTornFileDoesNotReplaceTheFirst) {
  ::testing::internal::CaptureStderr();
  WriteFile(path_, "garbage 1");
  FileSettingsStore first(path_);
  WriteFile(path_, "garbage 2");
  FileSettingsStore second(path_);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(FilesBeside().size(), 2);
}

TEST_F(FileSettingsStoreTest, DirectoryInPlaceOfTheFileFailsQuietly) {
  ASSERT_TRUE(QDir().mkpath(path_));
  ::testing::internal::CaptureStderr();
  FileSettingsStore store(path_);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("is a directory"), std::string::npos) << err;
  // The save cannot replace a folder, so creating the key fails. The next check shows that the key
  // was also taken back out of the tree.
  EXPECT_FALSE(store.CreateKey("Software\\Zelkova"));
  EXPECT_FALSE(store.OpenKey("Software\\Zelkova"));
  // Unlike a broken file, the folder is not moved aside.
  EXPECT_TRUE(QFileInfo(path_).isDir());
}

}  // namespace
}  // namespace zelkova::platform
