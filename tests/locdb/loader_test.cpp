#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "fixture.h"
#include "locdb/scramble.h"
#include "table_rows.h"

namespace zelkova::locdb::testing {
namespace {
using testing::PrintTo;

std::vector<std::string> Names(const std::vector<std::optional<std::u16string>>& table) {
  std::vector<std::string> out;
  for (const auto& n : table) out.push_back(n ? S(*n) : "<none>");
  return out;
}

TEST(LoadFile, RefusesFilesWithoutByteOrderMarkAndKeepsState) {
  TempDir dir;
  LocationDatabase db(dir.path());
  db.Reset();
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {{"empty", ""},
                        {"utf8", "0755:12:x\n"},
                        {"big-endian", "\xFE\xFF\0000"},
                        {"one byte", "\xFF"}};
  for (const Case& c : cases) {
    for (FileKind kind : {FileKind::Plain, FileKind::Scrambled}) {
      EXPECT_FALSE(db.LoadFile(dir.Write(c.name, c.bytes), kind)) << c.name;
      EXPECT_FALSE(db.loaded()) << c.name;
    }
  }
  EXPECT_FALSE(db.LoadFile(dir / "missing.dat", FileKind::Plain));
  EXPECT_FALSE(db.LoadFile(dir.path(), FileKind::Plain)) << "a directory is not a database";
  EXPECT_TRUE(db.entries().empty());
}

TEST(LoadFile, MarkOnlyFileLoadsEmpty) {
  TempDir dir;
  LocationDatabase db(dir.path());
  db.Reset();
  EXPECT_TRUE(db.LoadFile(dir.Write("u.dat", "\xFF\xFE"), FileKind::Plain));
  EXPECT_TRUE(db.loaded());
  EXPECT_TRUE(db.entries().empty());
}

TEST(LoadFile, NameSectionsFillTablesInFileOrderFromIndexOne) {
  // The compiler refuses unknown headers, so this file is written raw.
  Loaded l;
  l.dir.Write("86.dat",
              EncodeDatabase({u";title", u"[city]", u"南京市", u"", u"苏州市", u"[province]",
                              u"江苏省", u"[Content]", u"浙江省", u"[card]", u" 中国移动",
                              u"[province]", u"[province] ", u"广东省"},
                             true));
  ASSERT_TRUE(ReloadDatabase(l.db, l.dir / "user.dat", l.dir / "86.dat"));
  // The empty city line takes index 2; "[Content]" and "[province] " are no
  // headers, so the lines after them stay in the section before them.
  EXPECT_EQ(Names(l.db.cityNames()), (std::vector<std::string>{"<none>", "南京市", "", "苏州市"}));
  EXPECT_EQ(Names(l.db.provinceNames()),
            (std::vector<std::string>{"<none>", "江苏省", "浙江省", "广东省"}));
  EXPECT_EQ(Names(l.db.cardNames()), (std::vector<std::string>{"<none>", " 中国移动"}));
}

struct EntryCase {
  const char* name;
  std::string line;
  bool plain;
  std::string start;
  std::optional<std::string> end;
  int prefixLength, totalLength;
  EntryKind kind;
  std::string answerOf;  // number answered by the entry
  std::string answer;
};

class EntryLine : public ::testing::TestWithParam<EntryCase> {};

TEST_P(EntryLine, ParsesFieldsAndAnswers) {
  const EntryCase& c = GetParam();
  TempDir dir;
  LocationDatabase db(dir.path());
  db.Reset();
  if (c.plain) {
    ASSERT_TRUE(db.LoadFile(dir.Write("user.dat", PlainFile(U(c.line))), FileKind::Plain));
  } else {
    ASSERT_TRUE(db.LoadFile(dir.Write("86.dat", EncodeDatabase({u";t", U(c.line)}, false)),
                            FileKind::Scrambled));
  }
  ASSERT_EQ(db.entries().size(), 1u);
  const LocationEntry& e = db.entries()[0];
  EXPECT_EQ(S(e.start), c.start);
  EXPECT_EQ(e.end ? std::optional(S(*e.end)) : std::nullopt, c.end);
  EXPECT_EQ(e.prefixLength, c.prefixLength);
  EXPECT_EQ(e.totalLength, c.totalLength);
  EXPECT_EQ(e.kind, c.kind);
  EXPECT_EQ(S(db.LookupFirst(U(c.answerOf))), c.answer);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, EntryLine,
    ::testing::Values(EntryCase{"PlainAreaCode", "0755:12:深圳", true, "0755", std::nullopt, 4, 12,
                                EntryKind::InlineText, "07551234", "深圳"},
                      EntryCase{"PlainDescriptionEndsAtColon", "0755:12:a:b", true, "0755",
                                std::nullopt, 4, 12, EntryKind::InlineText, "0755", "a"},
                      EntryCase{"ScrambledDescriptionKeepsColons", "0755:12:a:b", false, "0755",
                                std::nullopt, 4, 12, EntryKind::FileText, "0755", "a:b"},
                      EntryCase{"RunsOfSeparatorsAreOne", "::010::11:x", true, "010", std::nullopt,
                                3, 11, EntryKind::InlineText, "010", "x"},
                      EntryCase{"Range", "1300000-1399999:11:移动", true, "1300000", "1399999", 7,
                                11, EntryKind::InlineText, "13912345678", "移动"},
                      EntryCase{"DashInEndStaysInEnd", "1-2-3:5:x", true, "1", "2-3", 1, 5,
                                EntryKind::InlineText, "2", "x"},
                      EntryCase{"NegativeTotalWrapsOutOfTable", "010:-1:x", true, "010",
                                std::nullopt, 3, 255, EntryKind::InlineText, "010", ""},
                      EntryCase{"NoTotalLengthIsNeverFound", "010", true, "010", std::nullopt, 3, 0,
                                EntryKind::InlineText, "010", ""},
                      EntryCase{"NamePrefixes", "北京:2:首都", true, "北京", std::nullopt, 2, 2,
                                EntryKind::InlineText, "北京", "首都"},
                      EntryCase{"ScrambledCarriageReturnEndsText", "0755:12:深圳\r", false, "0755",
                                std::nullopt, 4, 12, EntryKind::FileText, "0755", "深圳"}),
    ::zelkova::testing::RowName());

TEST(LoadFile, PlainCarriageReturnInScrambledLineIsKeptChanged) {
  // A writer that forgot to scramble the CR before the line feed: the reader
  // XORs it like any unit, so it stays in the text as another character.
  TempDir dir;
  std::string bytes = EncodeDatabase({u";t", u"0755:12:x"}, false);
  bytes += "\x0D";
  bytes += '\0';
  LocationDatabase db(dir.path());
  db.Reset();
  ASSERT_TRUE(db.LoadFile(dir.Write("86.dat", bytes), FileKind::Scrambled));
  EXPECT_EQ(db.LookupFirst(u"0755"), std::u16string(u"x") + char16_t(u'\r' ^ ScrambleKey));
}

TEST(LoadFile, PlainFileSkipsCommentsAndBracketLines) {
  Loaded l;
  l.Load(";t\n", "\r\n;comment\r\n[province]\r\n0755:12:深圳\r\n\r\n010:11:北京");
  EXPECT_EQ(l.db.entries().size(), 2u);
  EXPECT_EQ(l.First("0755"), "深圳");
  EXPECT_EQ(l.First("010"), "北京");
}

TEST(LoadFile, LongLinesAreCutIntoReads) {
  // 3000 units: one line of 2048 and one of 952.
  TempDir dir;
  std::u16string line =
      u"0755:12:" + std::u16string(2040, u'x') + u"1234:12:" + std::u16string(944, u'y');
  ASSERT_EQ(line.size(), 3000u);
  LocationDatabase db(dir.path());
  db.Reset();
  ASSERT_TRUE(db.LoadFile(dir.Write("user.dat", PlainFile(line)), FileKind::Plain));
  ASSERT_EQ(db.entries().size(), 2u);
  EXPECT_EQ(db.entries()[0].description->size(), 2040u);
  EXPECT_EQ(S(db.entries()[1].start), "1234");
  EXPECT_EQ(db.entries()[1].description->size(), 944u);
}

TEST(LoadFile, TruncatedFileEndsWithLoneByteUnit) {
  TempDir dir;
  std::string bytes = PlainFile(u"0755:12:ab");
  bytes.pop_back();  // the last unit is torn: only 'b's low byte remains
  LocationDatabase db(dir.path());
  db.Reset();
  ASSERT_TRUE(db.LoadFile(dir.Write("user.dat", bytes), FileKind::Plain));
  EXPECT_EQ(db.LookupFirst(u"0755"), u"ab");
}

TEST(LoadFile, SecondScrambledFileIsRefusedUntilClear) {
  TempDir dir;
  const std::string a = dir.Write("a.dat", Compile(";a\n010:11:甲\n"));
  const std::string b = dir.Write("b.dat", Compile(";b\n020:11:乙\n"));
  LocationDatabase db(dir.path());
  db.Reset();
  ASSERT_TRUE(db.LoadFile(a, FileKind::Scrambled));
  EXPECT_FALSE(db.LoadFile(b, FileKind::Scrambled));
  EXPECT_EQ(db.LookupFirst(u"010"), u"甲");
  ASSERT_TRUE(ReloadDatabase(db, dir / "user.dat", b));
  EXPECT_EQ(db.LookupFirst(u"020"), u"乙");
  EXPECT_EQ(db.LookupFirst(u"010"), u"");
}

TEST(LoadFile, RecordFileNamesStayInsideTheApplicationDirectory) {
  TempDir outside;
  outside.Write("r.bin", Records({1}));
  Loaded l;
  l.dir.Write("r.bin", Records({1}));
  std::filesystem::create_directory(l.dir / "sub");
  l.dir.Write("sub/r.bin", Records({1}));
  const std::string escape =
      "../" + std::filesystem::path(outside.path()).parent_path().filename().string() + "/r.bin";
  const std::string names[] = {"r.bin", escape, outside / "r.bin", "sub/r.bin", "..", "sub\\r.bin"};
  std::vector<std::u16string> lines = {u";t", u"[province]", u"甲", u"[binfile]"};
  for (const std::string& name : names) lines.push_back(U("1:1:" + name + ":0:4:8:0:0"));
  l.dir.Write("86.dat", EncodeDatabase(lines, false));
  ASSERT_TRUE(ReloadDatabase(l.db, l.dir / "user.dat", l.dir / "86.dat"));
  ASSERT_EQ(l.db.entries().size(), std::size(names));
  EXPECT_NE(l.db.entries()[0].recordFile, nullptr);
  for (std::size_t i = 1; i < std::size(names); ++i) {
    EXPECT_EQ(l.db.entries()[i].recordFile, nullptr) << names[i];
  }
}

// A file that cannot be read to its end is a failed load, saying which line
// stopped it; a prefix too long for its eight-bit length is such a line.
struct PartWayRow {
  const char* name;
  bool scrambled;
  std::vector<std::u16string> lines;
  LoadFailure::Reason reason;  // None: loads
  std::int64_t line;
};

class PartWay : public ::testing::TestWithParam<PartWayRow> {};

TEST_P(PartWay, FailsTheWholeLoadNamingTheLine) {
  const PartWayRow& row = GetParam();
  TempDir dir;
  LocationDatabase db(dir.path());
  db.Reset();
  std::u16string text;
  for (const std::u16string& line : row.lines) text += line + u"\n";
  const std::string path = row.scrambled ? dir.Write("86.dat", EncodeDatabase(row.lines, true))
                                         : dir.Write("user.dat", PlainFile(text));
  LoadFailure failure;
  const bool loaded =
      db.LoadFile(path, row.scrambled ? FileKind::Scrambled : FileKind::Plain, &failure);
  EXPECT_EQ(loaded, row.reason == LoadFailure::Reason::None);
  EXPECT_EQ(db.loaded(), loaded);
  EXPECT_EQ(failure.reason, row.reason);
  EXPECT_EQ(failure.path, path);
  EXPECT_EQ(failure.line, row.line);
  // What was read before the fault answers nothing.
  if (!loaded) {
    EXPECT_EQ(db.LookupFirst(u"075512345678"), u"");
  }
  // No entry ever lands in a chain its prefix does not belong to.
  for (const LocationEntry& entry : db.entries()) {
    EXPECT_EQ(entry.prefixLength, entry.start.size());
  }
}

const std::u16string kPrefix256(256, u'1');
const std::u16string kPrefix255(255, u'1');

INSTANTIATE_TEST_SUITE_P(
    LoadFile, PartWay,
    ::testing::Values(
        PartWayRow{"Prefix255Loads", false, {kPrefix255 + u":12:x"}, LoadFailure::Reason::None, 0},
        PartWayRow{"Prefix256",
                   false,
                   {u"0755:12:深圳", kPrefix256 + u":12:x"},
                   LoadFailure::Reason::PrefixTooLong,
                   2},
        PartWayRow{"RangeEnd256",
                   false,
                   {u";comment", u"1-" + kPrefix256 + u":12:x"},
                   LoadFailure::Reason::PrefixTooLong,
                   2},
        // A line longer than one read is still one line (its second read
        // is an entry of its own).
        PartWayRow{"AfterALineOfSeveralReads",
                   false,
                   {u"0755:12:" + std::u16string(2040, u'x') + u"1234:12:y", kPrefix256 + u":1:x"},
                   LoadFailure::Reason::PrefixTooLong,
                   2},
        // The rest of an over-long description, read as a prefix, is too long
        // for one too.
        PartWayRow{"RestOfAnOverLongLine",
                   false,
                   {u"0755:12:" + std::u16string(3000, u'x')},
                   LoadFailure::Reason::PrefixTooLong,
                   1},
        PartWayRow{"ScrambledPrefix256",
                   true,
                   {u";t", u"[content]", u"0755:12:深圳", kPrefix256 + u":11:x"},
                   LoadFailure::Reason::PrefixTooLong,
                   4}),
    ::zelkova::testing::RowName());

// A file cut short in place while it is read (a copy over it), as the
// reader's mapping meets it: the pages past the new end give a read error
// after the lines before them were read and taken.
struct ReadErrorRow {
  const char* name;
  bool scrambled;
};

class ReadErrorPartWay : public ::testing::TestWithParam<ReadErrorRow> {};

TEST_P(ReadErrorPartWay, IsAFailedLoadNamingTheFileAndTheLine) {
  constexpr std::int64_t kCut = 512 * 1024;
  TempDir dir;
  LocationDatabase db(dir.path());
  db.Reset();
  std::vector<std::u16string> lines = {u";t", u"[content]", u"0755:12:深圳"};
  // Two bytes for the byte-order mark, then two a unit, line feeds included.
  std::int64_t bytes = 2;
  for (const std::u16string& line : lines) bytes += 2 * static_cast<std::int64_t>(line.size() + 1);
  std::int64_t lineAtCut = 0;
  for (int i = 0; bytes < 2 * kCut; ++i) {
    const std::string digits = std::to_string(1300000 + i);
    lines.push_back(std::u16string(digits.begin(), digits.end()) + u":11:号码段" +
                    std::u16string(24, u'填'));
    bytes += 2 * static_cast<std::int64_t>(lines.back().size() + 1);
    if (!lineAtCut && bytes > kCut) lineAtCut = static_cast<std::int64_t>(lines.size());
  }
  std::u16string text;
  for (const std::u16string& line : lines) text += line + u"\n";
  const std::string path = GetParam().scrambled ? dir.Write("86.dat", EncodeDatabase(lines, true))
                                                : dir.Write("user.dat", PlainFile(text));
  ASSERT_EQ(static_cast<std::int64_t>(std::filesystem::file_size(path)), bytes);

  std::optional<ReadOnlyFile> file = ReadOnlyFile::Open(path);
  ASSERT_TRUE(file);
  ASSERT_EQ(::truncate(path.c_str(), kCut), 0);
  LoadFailure failure;
  EXPECT_FALSE(db.LoadFile(std::move(*file), path,
                           GetParam().scrambled ? FileKind::Scrambled : FileKind::Plain, &failure));
  EXPECT_FALSE(db.loaded());
  EXPECT_EQ(failure.reason, LoadFailure::Reason::ReadError);
  EXPECT_EQ(failure.path, path);
  // Lines were read before the fault, and it came no later than the cut.
  EXPECT_GT(failure.line, 3);
  EXPECT_LE(failure.line, lineAtCut);
  // What was read before the fault answers nothing.
  EXPECT_EQ(db.LookupFirst(u"075512345678"), u"");
  EXPECT_EQ(db.LookupFirst(u"13000001234"), u"");
}

INSTANTIATE_TEST_SUITE_P(LoadFile, ReadErrorPartWay,
                         ::testing::Values(ReadErrorRow{"UserFile", false},
                                           ReadErrorRow{"Database", true}),
                         ::zelkova::testing::RowName());

// A mapped file cut short in place while open: what it lost reads as an
// error every time, what it kept still reads, from it and from other files.
TEST(ReadOnlyFile, PagesLostToATruncationReadAsErrorsWhatIsKeptStillReads) {
  constexpr std::size_t kPage = 4096, kSize = 4 * kPage, kCut = kPage + 100;
  TempDir dir;
  std::string bytes(kSize, '\0');
  for (std::size_t i = 0; i < kSize; ++i) bytes[i] = static_cast<char>('a' + i % 26);
  const std::string cut = dir.Write("cut.dat", bytes);
  const std::string whole = dir.Write("whole.dat", bytes);
  std::optional<ReadOnlyFile> file = ReadOnlyFile::Open(cut);
  std::optional<ReadOnlyFile> other = ReadOnlyFile::Open(whole);
  ASSERT_TRUE(file && other);
  ASSERT_EQ(::truncate(cut.c_str(), kCut), 0);

  char read[64];
  auto readsAsBefore = [&](const ReadOnlyFile& f, std::size_t at) {
    return f.ReadAt(static_cast<std::int64_t>(at), read, sizeof read) ==
               static_cast<std::int64_t>(sizeof read) &&
           std::string(read, sizeof read) == bytes.substr(at, sizeof read);
  };
  // Lost: a whole page past the cut, twice (the second time no page faults),
  // and a read that runs over the cut.
  EXPECT_EQ(file->ReadAt(3 * kPage, read, sizeof read), -1);
  EXPECT_EQ(file->ReadAt(3 * kPage, read, sizeof read), -1);
  EXPECT_EQ(file->ReadAt(kCut - 10, read, sizeof read), -1);
  // Kept.
  EXPECT_TRUE(readsAsBefore(*file, 0));
  EXPECT_TRUE(readsAsBefore(*file, kCut - sizeof read));
  EXPECT_TRUE(readsAsBefore(*other, 3 * kPage));
  EXPECT_TRUE(readsAsBefore(*other, kSize - sizeof read));
}

// A check of bytes where a mapping holds them: it sees them as written; over
// a page lost to a truncation its word is not taken (the zeros put in the
// page's place would pass it), and it fails as a read of that page does.
// The count of lost pages is the program's and never goes down, so the
// checks run in a process of their own, where no page was lost before.
TEST(ReadOnlyFileDeathTest, ChecksInPlaceNeverTakeTheZerosOfALostPage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  constexpr std::size_t kPage = 4096, kSize = 4 * kPage, kCut = kPage + 100, kRead = 64;
  TempDir dir;
  std::string bytes(kSize, '\0');
  for (std::size_t i = 0; i < kSize; ++i) bytes[i] = static_cast<char>('a' + i % 26);
  const std::string path = dir.Write("cut.dat", bytes);
  auto asWritten = [&bytes](std::size_t at) {
    return [&bytes, at](const unsigned char* seen, std::int64_t count) {
      return count == static_cast<std::int64_t>(kRead) &&
             std::memcmp(seen, bytes.data() + at, kRead) == 0;
    };
  };
  // Remembers what it saw, so that the bytes are looked at whatever is
  // made of its word.
  bool sawZeros = false;
  auto allZeros = [&sawZeros](const unsigned char* seen, std::int64_t count) {
    sawZeros = count == static_cast<std::int64_t>(kRead) &&
               std::all_of(seen, seen + count, [](unsigned char b) { return b == 0; });
    return sawZeros;
  };
  using Checked = ReadOnlyFile::Checked;
  // Exits with the number of the first step that went wrong.
  EXPECT_EXIT(
      {
        std::optional<ReadOnlyFile> file = ReadOnlyFile::Open(path);
        int wrong = 0;
        if (!file || file->CheckAt<kRead>(3 * kPage, asWritten(3 * kPage)) != Checked::Yes) {
          wrong = 1;
        } else if (::truncate(path.c_str(), kCut) != 0) {
          wrong = 2;
        } else if (file->CheckAt<kRead>(3 * kPage, allZeros) != Checked::Unreadable || !sawZeros) {
          wrong = 3;
        } else if (file->CheckAt<kRead>(kCut - kRead, asWritten(kCut - kRead)) != Checked::Yes) {
          wrong = 4;
        }
        std::_Exit(wrong);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(ReloadDatabase, TellsWhyTheDatabaseOrTheUserFileFailed) {
  TempDir dir;
  LocationDatabase db(dir.path());
  const std::string database = dir.Write("86.dat", Compile(";t\n010:11:北京\n"));
  const std::string user =
      dir.Write("user.dat", PlainFile(u"0755:12:深圳\n" + kPrefix256 + u":1:x"));
  LoadFailure failure;
  // The user's file stopped at line 2; the database itself answers.
  EXPECT_TRUE(ReloadDatabase(db, user, database, &failure));
  EXPECT_EQ(failure.reason, LoadFailure::Reason::PrefixTooLong);
  EXPECT_EQ(failure.path, user);
  EXPECT_EQ(failure.line, 2);
  EXPECT_EQ(db.LookupFirst(u"01012345678"), u"北京");
  // A missing user file is no failure; a missing database is.
  EXPECT_TRUE(ReloadDatabase(db, dir / "none.dat", database, &failure));
  EXPECT_EQ(failure.reason, LoadFailure::Reason::None);
  EXPECT_FALSE(ReloadDatabase(db, dir / "none.dat", dir / "gone.dat", &failure));
  EXPECT_EQ(failure.reason, LoadFailure::Reason::CannotOpen);
  EXPECT_EQ(failure.path, dir / "gone.dat");
}

TEST(Clear, ReleasesEverythingButKeepsLoaded) {
  Loaded l;
  l.Load(";t\n[city]\n甲\n[content]\n010:11:北京\n");
  l.db.Clear();
  EXPECT_TRUE(l.db.entries().empty());
  EXPECT_TRUE(l.db.cityNames().empty());
  EXPECT_TRUE(l.db.loaded());
  l.db.Reset();
  EXPECT_FALSE(l.db.loaded());
  EXPECT_EQ(l.db.cityNames().size(), 1u);
}

}  // namespace
}  // namespace zelkova::locdb::testing
