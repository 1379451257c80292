/*
 * Checks entries the user adds, both in the file and in memory. AppendUserEntry extends the file
 * and AddUserEntry the loaded database; neither does the other's work, so a lasting entry needs
 * both calls. ReloadDatabase then reads the file by the loader's rules, which can give the same
 * entry a different meaning.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "fixture.h"

namespace zelkova::locdb::testing {
namespace {

TEST(AppendUserEntry, WritesExactUnitsAndOnlyGrows) {
  TempDir dir;
  const std::string path = dir / "user.dat";
  ASSERT_TRUE(AppendUserEntry(path, u"0755", 12, u"深圳"));
  EXPECT_EQ(dir.Read("user.dat"), PlainFile(u"\r\n0755:12:深圳"));
  // Nothing is checked or escaped on writing: a text prefix, a negative total length and a ':' in
  // the description all go out as given. The line break comes before each entry, not after it.
  ASSERT_TRUE(AppendUserEntry(path, u"北京", -3, u"a:b"));
  EXPECT_EQ(dir.Read("user.dat"), PlainFile(u"\r\n0755:12:深圳\r\n北京:-3:a:b"));
}

TEST(AppendUserEntry, StartsAnEmptyFileWithTheMark) {
  TempDir dir;
  dir.Write("user.dat", "");
  ASSERT_TRUE(AppendUserEntry(dir / "user.dat", u"010", 11, u"x"));
  EXPECT_EQ(dir.Read("user.dat"), PlainFile(u"\r\n010:11:x"));
}

TEST(AppendUserEntry, RefusesFilesTheLoaderWouldNotRead) {
  // Appending there would store entries that never come back.
  TempDir dir;
  // No mark, a mark followed by half a unit, and the mark in the other byte order.
  const std::string cases[] = {"0755:12:x", std::string("\xFF\xFE\x30", 3), "\xFE\xFF"};
  for (const std::string& bytes : cases) {
    dir.Write("user.dat", bytes);
    EXPECT_FALSE(AppendUserEntry(dir / "user.dat", u"010", 11, u"x"));
    EXPECT_EQ(dir.Read("user.dat"), bytes) << "the file must stay untouched";
  }
  EXPECT_FALSE(AppendUserEntry(dir.path(), u"010", 11, u"x")) << "a directory";
  EXPECT_FALSE(AppendUserEntry(dir / "no/such/dir/user.dat", u"010", 11, u"x"));
}

TEST(UserEntries, AnswerAtOnceAndComeBackAfterReload) {
  Loaded l;
  l.Load(";t\n[content]\n010:11:数据库北京\n");
  const std::string user = l.dir / "user.dat";
  struct Add {
    std::u16string prefix;
    int total;
    std::u16string description;
  };
  const Add adds[] = {{u"130-139", 11, u"号段"}, {u"0755", 12, u"a:b"}, {u"010", 11, u"我的北京"}};
  for (const Add& a : adds) {
    l.db.AddUserEntry(a.prefix, a.total, a.description);
    ASSERT_TRUE(AppendUserEntry(user, a.prefix, a.total, a.description));
  }
  // At once: the whole prefix is exact, the description whole, the new entry first.
  EXPECT_EQ(l.First("130-139"), "号段");
  // Until the reload "130-139" is a plain text prefix, so a number inside the range finds nothing.
  EXPECT_EQ(l.First("13512345678"), "");
  EXPECT_EQ(l.First("0755"), "a:b");
  EXPECT_EQ(l.First("010"), "我的北京");
  ASSERT_TRUE(ReloadDatabase(l.db, user, l.dir / "86.dat"));
  // After a reload: a range, the description up to ':', the database first.
  EXPECT_EQ(l.First("13512345678"), "号段");
  EXPECT_EQ(l.First("0755"), "a");
  // Both entries match "010" with total length 11, and the newest entry answers: the added one
  // before the reload, the database's after it.
  EXPECT_EQ(l.First("010"), "数据库北京");
}

TEST(UserEntries, OutOfIndexEntriesAreKeptButNeverPlaced) {
  Loaded l;
  l.Load(";t\n");
  l.db.AddUserEntry(u"010", 20, u"x");
  l.db.AddUserEntry(std::u16string(25, u'1'), 11, u"x");
  l.db.AddUserEntry(u"", 11, u"x");
  // The empty prefix is dropped; the total length of 20 and the 25-digit prefix are stored, but no
  // lookup reaches them.
  EXPECT_EQ(l.db.entries().size(), 2u);
  EXPECT_EQ(l.First("010"), "");
}

TEST(ReloadDatabase, UserFileAloneStillAnswers) {
  Loaded l;
  l.dir.Write("user.dat", PlainFile(u"\r\n010:11:我的北京"));
  // False reports the missing database, yet the user entries are loaded and usable.
  EXPECT_FALSE(ReloadDatabase(l.db, l.dir / "user.dat", l.dir / "missing.dat"));
  EXPECT_TRUE(l.db.loaded());
  EXPECT_EQ(l.First("010"), "我的北京");
}

}  // namespace
}  // namespace zelkova::locdb::testing
