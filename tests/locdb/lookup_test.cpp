#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "fixture.h"
#include "table_rows.h"

namespace zelkova::locdb::testing {
namespace {
using testing::PrintTo;

struct NormaliseCase {
  const char* name;
  std::string number;
  std::string key;
  std::size_t length;
};

class Normalisation : public ::testing::TestWithParam<NormaliseCase> {};

TEST_P(Normalisation, GivesSearchKeyAndLength) {
  const auto& c = GetParam();
  const auto n = LocationDatabase::Normalise(U(c.number));
  EXPECT_EQ(S(n.key()), c.key);
  EXPECT_EQ(n.length, c.length);
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, Normalisation,
    ::testing::Values(
        NormaliseCase{"FiveUnitsUnchanged", "12345", "12345", 5},
        NormaliseCase{"CarrierPrefixOnlyAtFiveUnits", "17951", "17951", 5},
        NormaliseCase{"CarrierThenMobileWithZero", "17951013912345678", "13912345678", 11},
        NormaliseCase{"CarrierThenFixedLine", "179110755123456", "0755123456", 10},
        NormaliseCase{"ChinaMobileIpPrefix", "1259313912345678", "13912345678", 11},
        NormaliseCase{"UnicomIpPrefix", "1019301012345678", "01012345678", 11},
        NormaliseCase{"Mobile177Unchanged", "17712345678", "17712345678", 11},
        NormaliseCase{"Mobile177WhileTyping", "177123", "177123", 6},
        NormaliseCase{"Mobile170Unchanged", "17012345678", "17012345678", 11},
        NormaliseCase{"Mobile199Unchanged", "19912345678", "19912345678", 11},
        NormaliseCase{"Mobile166Unchanged", "16612345678", "16612345678", 11},
        NormaliseCase{"TianjinIdentityCard", "120101199001011234", "120101199001011234", 18},
        NormaliseCase{"TianjinCardWhileTyping", "1201011", "1201011", 7},
        NormaliseCase{"PlusCountryMobile", "+8613912345678", "13912345678", 11},
        NormaliseCase{"PlusCountryMobile199", "+8619912345678", "19912345678", 11},
        NormaliseCase{"PlusCountryFixedGetsTrunk", "+861012345678", "01012345678", 11},
        NormaliseCase{"ZeroZeroCountryFixedNoTwelveRule", "008675512345678", "075512345678", 12},
        NormaliseCase{"ZeroZeroCountryMobile", "008617712345678", "17712345678", 11},
        NormaliseCase{"LeadingZeroMobile", "013912345678", "13912345678", 11},
        NormaliseCase{"LeadingZeroMobile17x", "017712345678", "17712345678", 11},
        NormaliseCase{"TwelveUnitsNotMobile", "012345678901", "012345678901", 12},
        NormaliseCase{"PlusAbroadBecomesZeroZero", "+442079460000", "00442079460000", 14},
        NormaliseCase{"ZeroZeroAbroadUnchanged", "00442079460000", "00442079460000", 14},
        NormaliseCase{"PlusAbroadWhileTyping", "+8", "008", 3},
        NormaliseCase{"PlusAloneUnchanged", "+", "+", 1},
        NormaliseCase{"CarrierThenPlusAbroad", "17951+85291234567", "0085291234567", 13},
        NormaliseCase{"LongKeyIsCut", "0123456789012345678901", "01234567890123456789", 22}),
    ::zelkova::testing::RowName());

// A small database covering every kind of entry.
const char* const Source =
    ";测试\n"
    "[province]\n江苏省\n广东省\n"
    "[city]\n南京市\n深圳市\n"
    "[card]\n 中国移动\n"
    "[content]\n"
    "010:11:北京\n"
    "010:11:北京(新)\n"
    "0755:12:广东深圳\n"
    "07551:12:深圳南山\n"
    "0755:8:深圳短号\n"
    "518000:6:深圳邮编\n"
    "[binfile]\n"
    "1300000-1399999:11:mobile.bin:4:4:2:2:1\n";

struct Loaded13 : Loaded {
  Loaded13(const std::string& user = {}) {
    // Header bytes before the base offset are never read.
    std::string records = "HEAD";
    for (int i = 0; i < 100000; ++i) {
      std::uint32_t v = 0;
      if (i == 91234) v = 1 | (1 << 2) | (1 << 4);  // 江苏省 南京市 中国移动
      if (i == 91235) v = 2 | (2 << 2);             // 广东省 深圳市, no card
      if (i == 91236) v = 3 | (3 << 2);             // indices beyond the tables
      records += Records({v});
    }
    dir.Write("mobile.bin", records);
    Load(Source, user);
  }
};

// The lookups go straight to the first-digits tables with numbers that no
// rule changes: every number must still be searched under its key.
TEST_P(Normalisation, LookupsSearchThatKey) {
  const auto& c = GetParam();
  if (c.length >= static_cast<std::size_t>(IndexSize)) GTEST_SKIP() << "beyond the index";
  Loaded13 l;
  l.db.AddUserEntry(U(c.key), static_cast<int>(c.length), u"键");
  EXPECT_EQ(l.First(c.number), "键");
  MatchList all;
  l.db.LookupAll(U(c.number), all);
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(S(all.items().front().text), "键");
}

struct FirstCase {
  const char* name;
  std::string number;
  std::string answer;
};

class FirstMatch : public ::testing::TestWithParam<FirstCase> {};

TEST_P(FirstMatch, Answers) {
  Loaded13 l("\r\n010:11:用户北京\r\n075:12:用户广东");
  EXPECT_EQ(l.First(GetParam().number), GetParam().answer);
}

INSTANTIATE_TEST_SUITE_P(
    Order, FirstMatch,
    ::testing::Values(FirstCase{"AreaCodeAlone", "010", "北京(新)"},
                      FirstCase{"WhileTyping", "0101234", "北京(新)"},
                      FirstCase{"FullNumber", "01012345678", "北京(新)"},
                      FirstCase{"LongerThanTotalLength", "010123456789", ""},
                      FirstCase{"LongestPrefixWins", "075512345678", "深圳南山"},
                      FirstCase{"ShortestFittingTotalLength", "07559999", "深圳短号"},
                      FirstCase{"UserEntryWhenDatabaseHasNone", "0751234", "用户广东"},
                      FirstCase{"PostalCode", "518000", "深圳邮编"},
                      FirstCase{"RecordFile", "13912345678", "江苏省南京市 中国移动"},
                      FirstCase{"RecordFileWhileTyping", "1391235", "广东省深圳市"},
                      FirstCase{"RecordIndicesBeyondTables", "13912360000", ""},
                      FirstCase{"RecordViaCarrierPrefix", "17951013912345678",
                                "江苏省南京市 中国移动"},
                      FirstCase{"RecordViaCountryCode", "+8613912345678", "江苏省南京市 中国移动"},
                      FirstCase{"FixedViaCountryCode", "+861012345678", "北京(新)"},
                      FirstCase{"NoMatch", "099", ""},
                      FirstCase{"TwentyUnits", "01012345678901234567", ""}),
    ::zelkova::testing::RowName());

TEST(Lookup, BeforeLoadOrEmptyNumberTouchesNothing) {
  LocationDatabase db;
  EXPECT_EQ(db.LookupFirst(u"010"), u"");
  MatchList list;
  db.LookupAll(u"010", list);
  EXPECT_TRUE(list.empty());
  Loaded13 l;
  l.All("0755");
  ASSERT_EQ(l.matches.items().size(), 2u);
  EXPECT_EQ(l.db.LookupFirst(u""), u"");
  l.db.LookupAll(u"", l.matches);
  EXPECT_EQ(l.matches.items().size(), 2u);
}

TEST(Lookup, AddedEntryAnswersFirstUntilReload) {
  Loaded13 l("\r\n010:11:用户北京");
  l.db.AddUserEntry(u"010", 11, u"刚加的");
  EXPECT_EQ(l.First("010"), "刚加的");
  ReloadDatabase(l.db, l.dir / "user.dat", l.dir / "86.dat");
  EXPECT_EQ(l.First("010"), "北京(新)");
}

TEST(AllMatches, ListGrowsWhileTypingAndKeepsFirstTextPerLength) {
  Loaded13 l;
  EXPECT_EQ(l.All("0"), "");
  EXPECT_EQ(l.All("07"), "");
  EXPECT_EQ(l.All("075"), "");
  EXPECT_EQ(l.All("0755"), "深圳短号\n广东深圳\n");
  // The first text recorded for length 12 stays.
  EXPECT_EQ(l.All("07551"), "深圳短号\n广东深圳\n");
  // Nine units trim the list of the 8-unit answer.
  EXPECT_EQ(l.All("075512345"), "广东深圳\n");
  l.matches.Clear();
  EXPECT_EQ(l.All("07551"), "深圳短号\n深圳南山\n");
}

struct BetweenKeystrokesCase {
  const char* name;
  std::string number;  // looked up for an incoming call while 0755 is typed
  std::string answer;
};

class FirstMatchBetweenKeystrokes : public ::testing::TestWithParam<BetweenKeystrokesCase> {};

// A call arriving while the user types must not change what the field shows.
TEST_P(FirstMatchBetweenKeystrokes, LeavesTheTypingListAsItWas) {
  Loaded13 l;
  ASSERT_EQ(l.All("0755"), "深圳短号\n广东深圳\n");
  EXPECT_EQ(l.First(GetParam().number), GetParam().answer);
  std::u16string joined;
  JoinMatches(l.matches, joined);
  EXPECT_EQ(S(joined), "深圳短号\n广东深圳\n");
  // The next keystroke still builds on the list as typed.
  EXPECT_EQ(l.All("07551"), "深圳短号\n广东深圳\n");
}

INSTANTIATE_TEST_SUITE_P(
    Calls, FirstMatchBetweenKeystrokes,
    ::testing::Values(BetweenKeystrokesCase{"Hit", "075512345678", "深圳南山"},
                      BetweenKeystrokesCase{"MissOfALongerNumber", "0999999999999", ""},
                      BetweenKeystrokesCase{"TooLongToSearch", "012345678901234567890", ""},
                      BetweenKeystrokesCase{"RecordFile", "13912345678", "江苏省南京市 中国移动"}),
    ::zelkova::testing::RowName());

TEST(Lookup, SeveralThreadsShareOneDatabase) {
  Loaded13 l("\r\n010:11:用户北京\r\n075:12:用户广东");
  const std::vector<std::string> numbers = {"13912345678", "1391235", "075512345678",
                                            "0751234",     "010",     "+8613912345678",
                                            "518000",      "099"};
  std::vector<std::string> expected;
  for (const std::string& n : numbers) expected.push_back(l.First(n));
  auto work = [&] {
    std::size_t wrong = 0;
    std::u16string answer;
    for (int round = 0; round < 2000; ++round) {
      for (std::size_t i = 0; i < numbers.size(); ++i) {
        l.db.LookupFirst(U(numbers[i]), answer);
        wrong += S(answer) != expected[i];
      }
    }
    return wrong;
  };
  std::vector<std::future<std::size_t>> running;
  for (int t = 0; t < 4; ++t) running.push_back(std::async(std::launch::async, work));
  for (auto& r : running) {
    // A hang fails the test instead of blocking the run.
    if (r.wait_for(std::chrono::minutes(2)) != std::future_status::ready) std::abort();
    EXPECT_EQ(r.get(), 0u);
  }
}

TEST(AllMatches, RecordAnswerDoesNotCarryEarlierText) {
  Loaded l;
  l.dir.Write("r.bin", Records({0, 1}));
  // The described 8-unit prefix is found before the record range's 7 units.
  l.Load(
      ";t\n[province]\n江苏省\n[content]\n13912345:12:描述\n[binfile]\n"
      "1391233-1391234:11:r.bin:0:4:8:0:0\n");
  EXPECT_EQ(l.All("13912345"), "江苏省\n描述\n");
}

TEST(JoinMatches, IsCutToCapacityWithoutSplittingPairs) {
  Loaded l;
  l.Load(";t\n", "\r\n1:1:" + std::string(150, 'a') + "\r\n1:2:" + std::string(150, 'b') +
                     "\r\n1:3:\xF0\x9F\x93\x9E\xF0\x9F\x93\x9E");
  l.db.LookupAll(u"1", l.matches);
  std::u16string joined = u"x";
  JoinMatches(l.matches, joined);
  EXPECT_EQ(joined.size(), MaxAnswerUnits);
  EXPECT_EQ(joined, u"x" + std::u16string(150, u'a') + u"\n" + std::u16string(107, u'b'));
  std::u16string small;
  JoinMatches(l.matches, small, 10);
  EXPECT_EQ(small.size(), 10u);
}

TEST(AppendCut, NeverSplitsASurrogatePair) {
  const std::u16string pair = u"\U0001F4DE";
  std::u16string text(254, u'z');
  AppendCut(text, pair + pair, 257);
  EXPECT_EQ(text, std::u16string(254, u'z') + pair);
}

TEST(Lookup, LongAnswersAreCut) {
  Loaded l;
  l.Load(";t\n", "\r\n010:11:" + std::string(400, 'x'));
  EXPECT_EQ(l.First("010").size(), MaxAnswerUnits);
}

struct RecordCase {
  const char* name;
  std::string binfile;  // the [binfile] line
  std::string records;  // bytes of r.bin
  std::string number;
  std::string answer;
  bool listed;  // whether all-matches mode records an item
};

class RecordFileLimits : public ::testing::TestWithParam<RecordCase> {};

TEST_P(RecordFileLimits, AreSafe) {
  const auto& c = GetParam();
  Loaded l;
  l.dir.Write("r.bin", c.records);
  l.dir.Write("86.dat", EncodeDatabase({u";t", u"[province]", u"甲", u"乙", u"[city]", u"丙",
                                        u"[binfile]", U(c.binfile)},
                                       false));
  ASSERT_TRUE(ReloadDatabase(l.db, l.dir / "user.dat", l.dir / "86.dat"));
  EXPECT_EQ(l.First(c.number), c.answer);
  l.All(c.number);
  EXPECT_EQ(l.matches.items().size(), c.listed ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordFileLimits,
    ::testing::Values(
        RecordCase{"Plain", "10-19:2:r.bin:0:4:8:8:0", Records({0, 0x0101, 2}), "11", "甲丙", true},
        RecordCase{"ThreeByteRecordsOverlap", "10-19:2:r.bin:0:3:8:8:8",
                   Records({0xFF0000, 0x000102}, 3) + "\xFF", "11", "乙丙", true},
        RecordCase{"ShortFileLastRecord", "10-19:2:r.bin:0:4:8:8:0", Records({1, 1}) + "\x01", "12",
                   "", false},
        RecordCase{"NegativeOffset", "10-19:2:r.bin:-8:4:8:8:0", Records({1, 1, 1}), "11", "",
                   false},
        RecordCase{"HugeOffset", "10-19:2:r.bin:2147483647:255:8:8:0", Records({1}), "19", "",
                   false},
        RecordCase{"WideFieldTakesAll", "10-19:2:r.bin:0:4:40:8:8", Records({1}), "10", "甲", true},
        RecordCase{"SignFillsLaterFields", "10-19:2:r.bin:0:4:31:8:0", Records({0x80000001}), "10",
                   "甲", true},
        RecordCase{"MissingFile", "10-19:2:none.bin:0:4:8:8:0", "", "10", "", false},
        RecordCase{"MissingNumbers", "10-19:2:r.bin", Records({1}), "10", "", true},
        RecordCase{"NonDigitKey", "1-1z:2:r.bin:0:4:8:0:0", Records({2}), "1a", "乙", true}),
    ::zelkova::testing::RowName());

// Mobile numbers are found in the sorted ranges of the record file at once;
// what is added after the load still answers before them.
struct AddedCase {
  const char* name;
  std::string line;    // a user entry "prefix:total" or a record range added after the load
  std::string answer;  // of 13912345678
};

class AddedAfterLoad : public ::testing::TestWithParam<AddedCase> {};

TEST_P(AddedAfterLoad, AnswersBeforeTheSortedRanges) {
  Loaded13 l;
  // The same records in two ranges: one range alone is not worth sorting.
  std::string source = Source;
  const std::string range = "1300000-1399999:11:mobile.bin:4:4:2:2:1\n";
  source.replace(source.find(range), range.size(),
                 "1391235-1399999:11:mobile.bin:364944:4:2:2:1\n"
                 "1300000-1391234:11:mobile.bin:4:4:2:2:1\n");
  l.Load(source);
  ASSERT_EQ(l.First("13912345678"), "江苏省南京市 中国移动");
  const std::string& line = GetParam().line;
  if (line.find('-') == std::string::npos) {
    const std::size_t colon = line.find(':');
    l.db.AddUserEntry(U(line.substr(0, colon)), std::stoi(line.substr(colon + 1)), u"用户");
  } else {
    ASSERT_TRUE(l.db.ParseLine(U(line), Section::BinFile, FileKind::Scrambled, 0));
  }
  EXPECT_EQ(l.First("13912345678"), GetParam().answer);
  EXPECT_EQ(l.First("13912355678"), "广东省深圳市");
}

INSTANTIATE_TEST_SUITE_P(
    Entries, AddedAfterLoad,
    ::testing::Values(AddedCase{"SamePrefixLength", "1391234:11", "用户"},
                      AddedCase{"LongerPrefix", "139123456:11", "用户"},
                      AddedCase{"ShorterPrefix", "139:11", "江苏省南京市 中国移动"},
                      // Record 91235 of the file, for 1391234 alone.
                      AddedCase{"NewerRange", "1391234-1391234:11:mobile.bin:364944:4:2:2:1",
                                "广东省深圳市"}),
    ::zelkova::testing::RowName());

struct NamesCase {
  const char* name;
  std::string province, city, card;
  std::string answer;
};

class RecordNames : public ::testing::TestWithParam<NamesCase> {};

TEST_P(RecordNames, AreJoinedWholeOrCut) {
  const auto& c = GetParam();
  Loaded l;
  l.dir.Write("r.bin", Records({1 | 1 << 8 | 1 << 16}));
  l.dir.Write("86.dat",
              EncodeDatabase({u";t", u"[province]", U(c.province), u"[city]", U(c.city), u"[card]",
                              U(c.card), u"[binfile]", u"10-19:2:r.bin:0:4:8:8:8"},
                             false));
  ASSERT_TRUE(ReloadDatabase(l.db, l.dir / "user.dat", l.dir / "86.dat"));
  EXPECT_EQ(l.First("10"), c.answer);
  l.All("10");
  EXPECT_EQ(S(l.matches.items().at(0).text), c.answer);
}

INSTANTIATE_TEST_SUITE_P(
    Names, RecordNames,
    ::testing::Values(NamesCase{"Short", "甲", "乙", " 丙", "甲乙 丙"},
                      NamesCase{"LongerThanEightUnits", "新疆维吾尔自治区伊犁",
                                "哈萨克自治州阿勒泰地区某城", " 中国移动通信集团",
                                "新疆维吾尔自治区伊犁哈萨克自治州阿勒泰地区某城 中国移动通信集团"},
                      NamesCase{"LongerThanAnAnswer", std::string(200, 'a'), std::string(100, 'b'),
                                "c", std::string(200, 'a') + std::string(59, 'b')},
                      NamesCase{"CutBeforeAPair", std::string(258, 'a'), "\xF0\x9F\x93\x9E", "",
                                std::string(258, 'a')}),
    ::zelkova::testing::RowName());

TEST(RecordNames, AddedAfterLoadAnswer) {
  Loaded l;
  l.dir.Write("r.bin", Records({2}));
  l.Load(";t\n[province]\n甲\n[binfile]\n10-19:2:r.bin:0:4:8:0:0\n");
  EXPECT_EQ(l.First("10"), "");
  ASSERT_TRUE(l.db.ParseLine(u"乙", Section::Province, FileKind::Scrambled, 0));
  EXPECT_EQ(l.First("10"), "乙");
}

TEST(Lookup, DescriptionLostUnderTheProgramGivesEmptyAnswer) {
  Loaded l;
  // Comments push the description a few pages into the file.
  std::vector<std::u16string> lines = {u";t"};
  for (int i = 0; i < 100; ++i) lines.push_back(u";" + std::u16string(100, u'c'));
  lines.push_back(u"010:11:北京");
  const std::string path = l.dir.Write("86.dat", EncodeDatabase(lines, false));
  ASSERT_TRUE(ReloadDatabase(l.db, l.dir / "user.dat", path));
  ASSERT_EQ(l.First("010"), "北京");
  // Someone copies a short file over the database while it is open.
  std::filesystem::resize_file(path, 10);
  EXPECT_EQ(l.First("010"), "");
  EXPECT_EQ(l.All("010"), "");
}

// Short descriptions are kept at load and answered while the file still holds
// them; whatever the file holds instead is read as before.
struct HeldCase {
  const char* name;
  std::u16string before, after;  // the database's last line, loaded and then in the file
  std::string answer;            // of 010 after the change
};

std::string Repeated(const std::string& text, int times) {
  std::string out;
  while (times-- > 0) out += text;
  return out;
}

class DescriptionHeldByTheFile : public ::testing::TestWithParam<HeldCase> {};

TEST_P(DescriptionHeldByTheFile, AnswersWhatTheFileHolds) {
  const HeldCase& c = GetParam();
  ASSERT_EQ(c.before.size(), c.after.size()) << "rewritten in place, same size";
  Loaded l;
  const std::string path = l.dir.Write("86.dat", EncodeDatabase({u";t", c.before}, false));
  ASSERT_TRUE(ReloadDatabase(l.db, l.dir / "user.dat", path));
  l.dir.Write("86.dat", EncodeDatabase({u";t", c.after}, false));
  EXPECT_EQ(l.First("010"), c.answer);
  EXPECT_EQ(l.All("010"), c.answer.empty() ? "" : c.answer + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Changes, DescriptionHeldByTheFile,
    ::testing::Values(
        HeldCase{"Unchanged", u"010:11:北京", u"010:11:北京", "北京"},
        HeldCase{"OtherText", u"010:11:北京", u"010:11:上海", "上海"},
        HeldCase{"EndsEarlier", u"010:11:北京", u"010:11:北\r", "北"},
        HeldCase{"GoesOnPastTheKeptEnd", u"010:11:北京\r甲乙", u"010:11:北京乙甲乙", "北京乙甲乙"},
        HeldCase{"TooLongToKeep", u"010:11:" + std::u16string(40, u'长'),
                 u"010:11:" + std::u16string(40, u'长'), Repeated("长", 40)},
        // Short texts with more of the file after them are
        // compared whole, up to the unit after their last.
        HeldCase{"LastUnitOtherWithMoreAfter", u"010:11:北京市\r0755:12:深圳市",
                 u"010:11:北京县\r0755:12:深圳市", "北京县"},
        HeldCase{"SeventhUnitOtherWithMoreAfter", u"010:11:一二三四五六七\r0755:12:深圳市",
                 u"010:11:一二三四五六八\r0755:12:深圳市", "一二三四五六八"},
        HeldCase{"EndsEarlierWithMoreAfter", u"010:11:北京市\r0755:12:深圳市",
                 u"010:11:北京\r\r0755:12:深圳市", "北京"},
        HeldCase{"GoesOnWithMoreAfter", u"010:11:北京\r0755:12:深圳市",
                 u"010:11:北京甲0755:12:深圳市", "北京甲0755:12:深圳市"}),
    ::zelkova::testing::RowName());

TEST(Lookup, NewestEntryWinsAcrossExactAndRangeEntriesOfAChain) {
  // One range is scanned; two or more that never overlap are sorted at load
  // and the one that can hold a number is found by halving.
  for (const std::string more : {"", "140-149:11:后段\n"}) {
    Loaded l;
    l.Load(";t\n[content]\n135:11:旧精确\n130-139:11:区段\n" + more + "136:11:新精确\n");
    EXPECT_EQ(l.First("13512345678"), "区段") << more;
    EXPECT_EQ(l.First("13612345678"), "新精确") << more;
    EXPECT_EQ(l.First("13712345678"), "区段") << more;
    EXPECT_EQ(l.All("135"), "区段\n") << more;
  }
}

TEST(Lookup, ANumberMissingFromTheFirstChainOfDigitPrefixesGoesOnToTheOthers) {
  Loaded l;
  l.Load(";t\n[content]\n0756:12:珠海\n0755:13:深圳长\n001:17:美国\n001204:17:加拿大\n");
  // The same prefix length in a longer row; a shorter prefix length.
  EXPECT_EQ(l.First("075512345678"), "深圳长");
  EXPECT_EQ(l.First("00120412345"), "加拿大");
  EXPECT_EQ(l.First("00120512345"), "美国");
  EXPECT_EQ(l.First("075712345678"), "");
}

TEST(Lookup, EntriesAddedAfterTheLoadJoinPrefixesKeptInAnArray) {
  Loaded l;
  // Few prefixes of small values (leading zeros): kept in a plain array.
  l.Load(";t\n[content]\n00044:11:甲\n00049:11:乙\n00081:11:丙\n");
  // Above the array's last value, within it, over an entry of the file, and
  // beyond what any array holds.
  l.db.AddUserEntry(u"09999", 11, u"远");
  l.db.AddUserEntry(u"00050", 11, u"近");
  l.db.AddUserEntry(u"00049", 11, u"新乙");
  ASSERT_TRUE(l.db.ParseLine(u"12345:11:整", Section::Content, FileKind::Plain, 0));
  EXPECT_EQ(l.First("09999123456"), "远");
  EXPECT_EQ(l.First("00050123456"), "近");
  EXPECT_EQ(l.First("00049123456"), "新乙");
  EXPECT_EQ(l.First("12345123456"), "整");
  EXPECT_EQ(l.First("00044123456"), "甲");
  EXPECT_EQ(l.First("00045123456"), "");
  EXPECT_EQ(l.All("09999"), "远\n");
}

TEST(Lookup, ChainsSkippedByTheirFirstDigitsStillFindEveryMatch) {
  Loaded l;
  l.Load(
      ";t\n[content]\n1299990-1300010:11:跨段\n0755:12:深圳\n12300-12499:5:字间\n"
      "7-8:11:一位段\n95:5:两位\n");
  EXPECT_EQ(l.First("13000051234"), "跨段");
  // Prefixes shorter than the digits that rule columns out.
  EXPECT_EQ(l.First("81234567890"), "一位段");
  EXPECT_EQ(l.First("95588"), "两位");
  EXPECT_EQ(l.First("61234567890"), "");
  EXPECT_EQ(l.First("12999951234"), "跨段");
  EXPECT_EQ(l.First("13000111234"), "");
  // Compared as text, a range of digits also holds keys with other text after
  // their first digits.
  EXPECT_EQ(l.First("123a5"), "字间");
  EXPECT_EQ(l.First("125a5"), "");
  // A range of letters and digits can hold a number: such chains are never skipped.
  l.db.Clear();
  l.db.Reset();
  l.dir.Write("user.dat", PlainFile(u"\r\n10a-20z:11:字母段\r\n999x:12:文字"));
  ASSERT_TRUE(ReloadDatabase(l.db, l.dir / "user.dat", l.dir / "86.dat"));
  EXPECT_EQ(l.First("15012345678"), "字母段");
  // A prefix of digits and other text sits among digit prefixes of its length.
  EXPECT_EQ(l.First("999x12345678"), "文字");
}

}  // namespace
}  // namespace zelkova::locdb::testing
