// Loading and saving the user's options against the test store: the two
// columns of defaults, the hotkey pairs and the order things are written in.
#include "shell/settings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <vector>

#include "platform/fake/fake_autostart.h"
#include "platform/fake/fake_settings_store.h"
#include "platform/linux/settings_file.h"
#include "table_rows.h"

namespace zelkova {
namespace {

using platform::FakeSettingsStore;
using platform::RegistryTree;

// Tests Settings against an in-memory store, with settings-file text as the notation for what the
// store holds. Parse turns such text into a tree and reports malformed text as a test failure.
// Loading tests put that tree in a FakeSettingsStore, call Load and compare the record's fields,
// mostly from a table of rows. Saving tests go the other way: they fill the record, call Save and
// inspect the tree, its formatted text or a second record loaded from the same store. The fake
// also counts writes and can refuse to create a key or to write.
RegistryTree Parse(const QByteArray& text) {
  platform::SettingsFileError error;
  auto tree = platform::ParseSettingsFile(text, &error);
  EXPECT_TRUE(tree) << error.line << ": " << error.reason.toStdString();
  // The failure has been reported by now; an empty tree lets the caller go on without reading an
  // empty optional.
  return tree.value_or(RegistryTree());
}

// The application directory the tests hand to Settings.
const QString kAppDir = QStringLiteral("/opt/zelkova-test/");
// Written out in full instead of joined from kAppDir, so a mistake in joining folder and name
// cannot hide in the expected value.
QString DefaultDatabase() { return QStringLiteral("/opt/zelkova-test/86.dat"); }

// Every test gets its own configuration folder, so the start-up entry of the
// machine running the tests never counts.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(config_.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_.path()));
  }
  void TearDown() override { qunsetenv("XDG_CONFIG_HOME"); }

  QTemporaryDir config_;
  platform::FakeAutostart autostart_;
};

// ---- Loading -------------------------------------------------------------

struct Expected {
  // These defaults are the first-run column. The order of the members matters, because the
  // EveryValue row fills them by position.
  qint32 CallShow = 1, StartHide = 0, PhoneAlert = 1, SecondPerMin = 55, ConnectAlert = 0;
  QString SkinName, BubbleSkinName, Database = DefaultDatabase();
  std::vector<HotkeyBinding> Hotkeys;
};

// One row: the text the store starts with and the record Load must produce from it.
struct LoadCase {
  std::string name;
  QByteArray file;
  Expected want;
};

// The column for a main key that exists without values. It differs from first run in two fields:
// CallShow is 0, not 1, and SecondPerMin is 53, not 55. Database still gets its default path.
Expected KeyWithoutValues() {
  Expected e;
  e.CallShow = 0;
  e.SecondPerMin = 53;
  return e;
}

std::vector<LoadCase> LoadCases() {
  std::vector<LoadCase> rows;
  // Empty text parses to a tree without keys, so the main key is missing and the constructor's
  // values remain.
  rows.push_back({"NeverRan", "", Expected{}});
  rows.push_back({"EmptyKey", "[Software\\Zelkova]\n", KeyWithoutValues()});
  {
    // Any non-zero value is kept as it is.
    Expected e{0, 2, 0, -60, 1, "/s/a.cfg", "/s/b.cfg", "/d/x.dat", {}};
    // The dword ffffffc4 is read as a signed 32-bit number: 0x100000000 less 0x3c gives -60.
    // StartHide stays 2 and is not reduced to 1.
    rows.push_back({"EveryValue",
                    "[Software\\Zelkova]\n"
                    "\"CallShow\"=dword:0\n\"StartHide\"=dword:2\n\"PhoneAlert\"=dword:0\n"
                    "\"SecondPerMin\"=dword:ffffffc4\n\"ConnectAlert\"=dword:1\n"
                    "\"SkinName\"=\"/s/a.cfg\"\n\"BubbleSkinName\"=\"/s/b.cfg\"\n"
                    "\"Database\"=\"/d/x.dat\"\n",
                    e});
  }
  {
    // Values of the wrong type are missing values.
    Expected e = KeyWithoutValues();
    // The string "1" is not converted, so CallShow is 0, and "30" leaves SecondPerMin at 53. A
    // number where a string belongs leaves the skin name empty and the database at its default.
    rows.push_back({"WrongTypes",
                    "[Software\\Zelkova]\n\"CallShow\"=\"1\"\n\"SecondPerMin\"=\"30\"\n"
                    "\"SkinName\"=dword:1\n\"Database\"=dword:1\n",
                    e});
  }
  {
    Expected e = KeyWithoutValues();
    // 259 characters is the longest string that is read. One more and the value counts as missing:
    // it is not cut short, so BubbleSkinName stays empty and Database keeps its default.
    e.SkinName = QString(259, 'a');
    rows.push_back({"StringsOverTheLimitAreNotRead",
                    "[Software\\Zelkova]\n\"SkinName\"=\"" + QByteArray(259, 'a') +
                        "\"\n\"BubbleSkinName\"=\"" + QByteArray(260, 'b') + "\"\n\"Database\"=\"" +
                        QByteArray(260, 'c') + "\"\n",
                    e});
  }
  {
    // The main key exists because its subkey does: the empty-key column.
    Expected e = KeyWithoutValues();
    e.Hotkeys = {{0x75, 40046}};
    rows.push_back({"OnlyTheHotkeySubkey",
                    "[Software\\Zelkova\\Key]\n\"KeyCode0\"=dword:75\n\"KeyCmd0\"=dword:9c6e\n",
                    e});
  }
  {
    Expected e = KeyWithoutValues();
    // The text lists index 5 before index 0, yet the pair at 0 comes first: the order follows the
    // index, not the position in the file.
    e.Hotkeys = {{0x75, 40046}, {0x0D, 40046}};
    rows.push_back({"PairsAtZeroAndFive",
                    "[Software\\Zelkova\\Key]\n"
                    "\"KeyCode5\"=dword:d\n\"KeyCmd5\"=dword:9c6e\n"
                    "\"KeyCode0\"=dword:75\n\"KeyCmd0\"=dword:9c6e\n",
                    e});
  }
  {
    Expected e = KeyWithoutValues();
    // Index 3 has just a code and index 4 just a command. The two are not joined into one pair,
    // and the gap does not stop the search, which goes on to index 6.
    e.Hotkeys = {{0x26, 1}};
    rows.push_back({"HalfPairsAreSkipped",
                    "[Software\\Zelkova\\Key]\n\"KeyCode3\"=dword:25\n\"KeyCmd4\"=dword:1\n"
                    "\"KeyCode6\"=dword:26\n\"KeyCmd6\"=dword:1\n",
                    e});
  }
  {
    Expected e = KeyWithoutValues();
    // 0x62 is 98 and 0x63 is 99. Both pairs are complete, but reading ends at index 98.
    e.Hotkeys = {{98, 98}};
    rows.push_back({"IndexNinetyNineIsNeverRead",
                    "[Software\\Zelkova\\Key]\n\"KeyCode99\"=dword:63\n\"KeyCmd99\"=dword:63\n"
                    "\"KeyCode98\"=dword:62\n\"KeyCmd98\"=dword:62\n",
                    e});
  }
  {
    Expected e = KeyWithoutValues();
    // Pair 0 is cut to its low 16 bits: 0x12340075 becomes 0x75 and 0xffff9c6e becomes 0x9c6e.
    // Pairs 1 and 2 each have one half of ffffffff, which counts as absent, so both are skipped.
    // Pair 3 holds 0000ffff and is kept, so the test for absence must look at all 32 bits before
    // the cut.
    e.Hotkeys = {{0x75, 0x9C6E}, {0xFFFF, 0xFFFF}};
    rows.push_back({"LowSixteenBitsAndAllOnesMeansMissing",
                    "[Software\\Zelkova\\Key]\n"
                    "\"KeyCode0\"=dword:12340075\n\"KeyCmd0\"=dword:ffff9c6e\n"
                    "\"KeyCode1\"=dword:ffffffff\n\"KeyCmd1\"=dword:1\n"
                    "\"KeyCode2\"=dword:1\n\"KeyCmd2\"=dword:ffffffff\n"
                    "\"KeyCode3\"=dword:0000ffff\n\"KeyCmd3\"=dword:0000ffff\n",
                    e});
  }
  {
    Expected e = KeyWithoutValues();
    // Key paths and value names are both matched without regard to case.
    e.Hotkeys = {{0x75, 40046}};
    rows.push_back({"NamesInAnyCase",
                    "[software\\ZELKOVA\\key]\n\"keycode0\"=dword:75\n\"KEYCMD0\"=dword:9c6e\n",
                    e});
  }
  return rows;
}

// Makes a failing row appear under its name instead of as a dump of bytes.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class SettingsLoadTest : public SettingsTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(SettingsLoadTest, LoadsWhatTheStoreHolds) {
  FakeSettingsStore store(Parse(GetParam().file));
  Settings s(store, autostart_, kAppDir);
  // The NeverRan row expects an empty list too, so this binding must vanish even when the store
  // has no main key.
  s.Hotkeys = {{1, 2}};  // replaced, not added to
  s.Load();
  const Expected& w = GetParam().want;
  EXPECT_EQ(s.CallShow, w.CallShow);
  EXPECT_EQ(s.StartHide, w.StartHide);
  EXPECT_EQ(s.PhoneAlert, w.PhoneAlert);
  EXPECT_EQ(s.SecondPerMin, w.SecondPerMin);
  EXPECT_EQ(s.ConnectAlert, w.ConnectAlert);
  EXPECT_EQ(s.SkinName, w.SkinName);
  EXPECT_EQ(s.BubbleSkinName, w.BubbleSkinName);
  EXPECT_EQ(s.Database, w.Database);
  EXPECT_EQ(s.Hotkeys, w.Hotkeys);
  // No row sets autostart_.exists, so AutoRun stays 0 whatever the text holds.
  EXPECT_EQ(s.AutoRun, 0);
  EXPECT_EQ(store.persistCount(), 0);  // loading writes nothing
}

INSTANTIATE_TEST_SUITE_P(Rows, SettingsLoadTest, ::testing::ValuesIn(LoadCases()),
                         ::zelkova::testing::RowName());

TEST_F(SettingsTest, ConstructorHoldsFirstRunValuesAndLeavesTheStoreAlone) {
  FakeSettingsStore store;
  Settings s(store, autostart_, kAppDir);
  EXPECT_EQ(s.CallShow, 1);
  EXPECT_EQ(s.StartHide, 0);
  EXPECT_EQ(s.PhoneAlert, 1);
  EXPECT_EQ(s.SecondPerMin, 55);
  EXPECT_EQ(s.ConnectAlert, 0);
  EXPECT_EQ(s.Database, DefaultDatabase());
  EXPECT_TRUE(s.Database.endsWith("/86.dat"));
  EXPECT_TRUE(s.Hotkeys.empty());
  // Not even an empty main key may appear, since its mere presence would switch a later Load to
  // the other column of defaults.
  EXPECT_TRUE(store.tree().keys().empty());
  EXPECT_EQ(store.persistCount(), 0);
}

// With no main key, Load leaves the plain options alone: 12 stays 12 and becomes neither 55 nor
// 53. An empty key would have overwritten it with 53.
TEST_F(SettingsTest, MissingMainKeyKeepsWhatTheRecordHeld) {
  FakeSettingsStore store;
  Settings s(store, autostart_, kAppDir);
  s.CallShow = 0;
  s.SecondPerMin = 12;
  s.SkinName = "/keep.cfg";
  s.Load();
  EXPECT_EQ(s.CallShow, 0);
  EXPECT_EQ(s.SecondPerMin, 12);
  EXPECT_EQ(s.SkinName, "/keep.cfg");
}

TEST_F(SettingsTest, AutoRunFollowsTheStartupEntryOnly) {
  FakeSettingsStore store(Parse("[Software\\Zelkova]\n\"CallShow\"=dword:1\n"));
  autostart_.exists = true;
  Settings s(store, autostart_, kAppDir);
  EXPECT_EQ(s.GetStartupShortcutPath(), autostart_.entryPath);
  s.Load();
  EXPECT_EQ(s.AutoRun, 1);
  // The same record is loaded again, so the entry has to be looked up on each Load and not
  // remembered from the constructor.
  autostart_.exists = false;
  s.Load();
  EXPECT_EQ(s.AutoRun, 0);

  // AutoRun is the entry's presence, never a stored value.
  s.AutoRun = 1;
  ASSERT_TRUE(s.Save());
  quint32 v = 0;
  // NoValue shows that Save wrote the main key without an AutoRun value, although the field was 1.
  EXPECT_EQ(store.OpenKey("Software\\Zelkova")->QueryDword("AutoRun", v),
            platform::StoreStatus::NoValue);
}

// ---- Saving --------------------------------------------------------------

TEST_F(SettingsTest, SaveWritesInItsOrder) {
  FakeSettingsStore store;
  Settings s(store, autostart_, kAppDir);
  // A negative number is stored as its 32-bit pattern, so -1 must appear below as ffffffff.
  s.SecondPerMin = -1;
  s.SkinName = "/s/a.cfg";
  s.Database = "/d/x.dat";
  s.Hotkeys = {{0x75, 40046}, {0x0D, 40046}};
  ASSERT_TRUE(s.Save());
  EXPECT_EQ(store.persistCount(), 1);  // one write for the whole record
  // The tree is compared as text because the order of keys and values is part of what is tested:
  // the hotkey subkey comes before the main key, code before command in each pair, and an empty
  // BubbleSkinName is written out, not left off.
  const QString file = QString::fromUtf8(platform::FormatSettingsFile(store.tree()));
  EXPECT_TRUE(
      file.endsWith("\n[Software\\Zelkova\\Key]\n"
                    "\"KeyCode0\"=dword:00000075\n"
                    "\"KeyCmd0\"=dword:00009c6e\n"
                    "\"KeyCode1\"=dword:0000000d\n"
                    "\"KeyCmd1\"=dword:00009c6e\n"
                    "\n[Software\\Zelkova]\n"
                    "\"CallShow\"=dword:00000001\n"
                    "\"PhoneAlert\"=dword:00000001\n"
                    "\"SecondPerMin\"=dword:ffffffff\n"
                    "\"StartHide\"=dword:00000000\n"
                    "\"ConnectAlert\"=dword:00000000\n"
                    "\"SkinName\"=\"/s/a.cfg\"\n"
                    "\"BubbleSkinName\"=\"\"\n"
                    "\"Database\"=\"/d/x.dat\"\n"))
      << file.toStdString();
}

TEST_F(SettingsTest, SavedGapsComeBackRenumbered) {
  // Index 5 holds a full pair and will move to 1. Index 7 has a code without a command, so Load
  // drops it and Save cannot bring it back.
  FakeSettingsStore store(
      Parse("[Software\\Zelkova\\Key]\n"
            "\"KeyCode0\"=dword:75\n\"KeyCmd0\"=dword:9c6e\n"
            "\"KeyCode5\"=dword:d\n\"KeyCmd5\"=dword:9c6e\n"
            "\"KeyCode7\"=dword:26\n"));
  Settings s(store, autostart_, kAppDir);
  s.Load();
  ASSERT_TRUE(s.Save());
  // The whole key is compared, so a value left over from index 5 or 7 would fail the test.
  EXPECT_EQ(*store.tree().FindKey(u"Software\\Zelkova\\Key"),
            Parse("[Software\\Zelkova\\Key]\n"
                  "\"KeyCode0\"=dword:75\n\"KeyCmd0\"=dword:9c6e\n"
                  "\"KeyCode1\"=dword:d\n\"KeyCmd1\"=dword:9c6e\n")
                .keys()[0]);
}

TEST_F(SettingsTest, HundredBindingsAreAllWrittenButNinetyNineRead) {
  FakeSettingsStore store;
  Settings s(store, autostart_, kAppDir);
  for (int i = 0; i < 100; ++i) s.Hotkeys.push_back({quint16(i), quint16(40000 + i)});
  ASSERT_TRUE(s.Save());
  // One hundred bindings of two values each make 200.
  EXPECT_EQ(store.tree().FindKey(u"Software\\Zelkova\\Key")->values.size(), 200u);

  Settings back(store, autostart_, kAppDir);
  back.Load();
  ASSERT_EQ(back.Hotkeys.size(), 99u);
  // The last binding read is index 98, with command 40000 + 98; index 99 is stored but not loaded.
  EXPECT_EQ(back.Hotkeys.back(), (HotkeyBinding{98, 40098}));
}

TEST_F(SettingsTest, SaveThenLoadGivesTheSameRecord) {
  FakeSettingsStore store;
  Settings s(store, autostart_, kAppDir);
  s.CallShow = 0;
  s.StartHide = 1;
  s.PhoneAlert = 0;
  s.SecondPerMin = 59;
  s.ConnectAlert = 1;
  // The longest string that can be read back, in characters that take three bytes each in UTF-8.
  // The limit therefore counts characters: 777 bytes still pass.
  s.SkinName = QString(259, u'皮');
  // Quotes and a backslash, which the file format has to escape, must come back unchanged.
  s.BubbleSkinName = "/a/\"b\"\\c";
  s.Database = "/d/数据.dat";
  s.Hotkeys = {{0xC1, 40046}, {0x75, 40046}};
  ASSERT_TRUE(s.Save());
  Settings back(store, autostart_, kAppDir);
  back.Load();
  EXPECT_EQ(back.CallShow, 0);
  EXPECT_EQ(back.StartHide, 1);
  EXPECT_EQ(back.PhoneAlert, 0);
  EXPECT_EQ(back.SecondPerMin, 59);
  EXPECT_EQ(back.ConnectAlert, 1);
  EXPECT_EQ(back.SkinName, s.SkinName);
  EXPECT_EQ(back.BubbleSkinName, s.BubbleSkinName);
  EXPECT_EQ(back.Database, s.Database);
  EXPECT_EQ(back.Hotkeys, s.Hotkeys);
}

TEST_F(SettingsTest, HotkeySubkeyThatCannotBeCreatedLosesTheBindings) {
  FakeSettingsStore store(
      Parse("[Software\\Zelkova\\Key]\n"
            "\"KeyCode0\"=dword:75\n\"KeyCmd0\"=dword:9c6e\n"));
  // Makes creating the subkey fail. The binding can still be loaded, because the tree already
  // holds it.
  store.failCreate = {"Software\\Zelkova\\Key"};
  Settings s(store, autostart_, kAppDir);
  s.Load();
  s.CallShow = 0;
  EXPECT_FALSE(s.Save());  // told: the bindings were not kept
  // Save removes the old subkey before it creates the new one, so when creation fails the stored
  // binding is gone as well.
  EXPECT_FALSE(store.tree().FindKey(u"Software\\Zelkova\\Key"));
  // Starts at 1, so the 0 checked below must have come from the store. It shows that Save went on
  // to write the options after the bindings had failed.
  quint32 v = 1;
  EXPECT_EQ(store.OpenKey("Software\\Zelkova")->QueryDword("CallShow", v),
            platform::StoreStatus::Ok);
  EXPECT_EQ(v, 0u);
  EXPECT_EQ(s.Hotkeys.size(), 1u);  // the record itself keeps them
}

TEST_F(SettingsTest, MainKeyThatCannotBeCreatedStopsAfterTheBindings) {
  FakeSettingsStore store;
  // Refuses the main key alone. Its subkey can still be created under its own path.
  store.failCreate = {"Software\\Zelkova"};
  Settings s(store, autostart_, kAppDir);
  s.Hotkeys = {{0x75, 40046}};
  EXPECT_FALSE(s.Save());  // told: the options were not kept
  // The bindings are written first, so their key, with one code and one command, is already in the
  // tree when the main key fails. Save does not take it back.
  EXPECT_EQ(store.tree().keys().size(), 1u);
  EXPECT_EQ(store.tree().keys()[0].path, "Software\\Zelkova\\Key");
  EXPECT_TRUE(store.tree().keys()[0].values.size() == 2);
}

TEST_F(SettingsTest, FailedSaveChangesNeitherStoreNorRecord) {
  const RegistryTree before = Parse(
      "[Software\\Zelkova]\n\"CallShow\"=dword:1\n"
      "[Software\\Zelkova\\Key]\n"
      "\"KeyCode0\"=dword:75\n\"KeyCmd0\"=dword:9c6e\n");
  FakeSettingsStore store(before);
  // Here the write itself fails, unlike a refused key, which can leave part of the save in the
  // tree.
  store.failWrites = true;
  Settings s(store, autostart_, kAppDir);
  s.Load();
  s.CallShow = 0;
  s.Hotkeys.clear();
  EXPECT_FALSE(s.Save());
  // Both an option and the bindings were changed, and neither change may be visible in the store.
  EXPECT_EQ(store.tree(), before);
  EXPECT_EQ(s.CallShow, 0);
  EXPECT_TRUE(s.Hotkeys.empty());
}

// Load replaces the whole record, so whatever follows it hears of every
// group; an edit that changed nothing says nothing.
TEST_F(SettingsTest, LoadAnnouncesEveryGroupAndAnEmptyEditNothing) {
  FakeSettingsStore store;
  Settings settings(store, autostart_, kAppDir);
  // Collects the groups in the order they are announced, so an extra or missing signal changes the
  // length of the list.
  std::vector<SettingsGroups> announced;
  QObject::connect(&settings, &Settings::changed,
                   [&](SettingsGroups groups) { announced.push_back(groups); });
  // The store is empty and no option gets a new value, yet all groups are announced: Load does not
  // compare old with new.
  settings.Load();
  settings.NotifyChanged({});
  settings.NotifyChanged(SettingsGroup::Skins);
  EXPECT_EQ(announced, (std::vector<SettingsGroups>{kAllSettingsGroups, SettingsGroup::Skins}));
}

TEST_F(SettingsTest, SetDefaultDatabaseIsTheAppDirectoryAndTheStringTableName) {
  FakeSettingsStore store;
  Settings s(store, autostart_, kAppDir);
  EXPECT_EQ(s.Database, "/opt/zelkova-test/86.dat");
  s.Database = "/other.dat";
  // Called directly, this replaces a path the user chose. The folder handed to the constructor
  // already ends in a slash, so the name follows it at once.
  s.SetDefaultDatabase();
  EXPECT_EQ(s.Database, "/opt/zelkova-test/86.dat");
}

TEST_F(SettingsTest, FileExistsOnlyForReadableFiles) {
  EXPECT_FALSE(FileExists(config_.path() + "/nothing"));
  // An empty path is simply no file.
  EXPECT_FALSE(FileExists(QString()));
  QFile f(config_.path() + "/文件");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // Leaves a file of zero length. Being there and readable is enough, and the name outside ASCII
  // must be found as well.
  f.close();
  EXPECT_TRUE(FileExists(config_.path() + "/文件"));
}

}  // namespace
}  // namespace zelkova
