/*
 * Compiles database source text to scrambled bytes and dumps bytes back to text, checking both
 * directions and the refusals. CompileSource reports a refusal as a line number with a reason,
 * which the tests compare with the table of bad sources; DumpDatabase must return the source byte
 * for byte. The expected bytes and two of the bad rows are derived from ScrambleKey, so they
 * follow the key if it changes.
 */
#include <gtest/gtest.h>

#include "fixture.h"
#include "locdb/scramble.h"
#include "table_rows.h"

namespace zelkova::locdb::testing {
namespace {
using testing::PrintTo;

TEST(DatabaseSource, RoundTripsExactly) {
  // Between them these hold a blank line, a comment after the title, a missing final newline, CR
  // LF endings and a character that takes two UTF-16 units, each scrambled by itself.
  const std::string sources[] = {
      ";中国 标题\n[province]\n北京市\n\n[content]\n010:11:北京\n; a comment\n0755:12:a:b\n",
      ";no final newline\n010:11:x",
      ";crlf\r\n010:11:x\r\n",
      ";emoji\n[card]\n\xF0\x9F\x93\x9E\n",
  };
  for (const std::string& source : sources) {
    const std::string bytes = Compile(source);
    ConvertResult back = DumpDatabase(bytes);
    ASSERT_FALSE(back.error);
    EXPECT_EQ(back.output, source);
  }
}

TEST(DatabaseSource, ScramblesTextButNotCommentsOrLineFeeds) {
  const std::string bytes = Compile(";t\n[city]\n01\n");
  const char16_t k = ScrambleKey;
  const std::u16string units = {0xFEFF,
                                u';',
                                u't',
                                u'\n',
                                char16_t(u'[' ^ k),
                                char16_t(u'c' ^ k),
                                char16_t(u'i' ^ k),
                                char16_t(u't' ^ k),
                                char16_t(u'y' ^ k),
                                char16_t(u']' ^ k),
                                u'\n',
                                char16_t(u'0' ^ k),
                                char16_t(u'1' ^ k),
                                u'\n'};
  std::string expected;
  // Low byte first, so the mark 0xFEFF comes out as FF FE.
  for (char16_t u : units) expected += {char(u & 0xFF), char(u >> 8)};
  EXPECT_EQ(bytes, expected);
}

struct BadSource {
  const char* name;
  std::string source;
  std::size_t line;
  std::string reason;  // part of the message
};

class RefusedSource : public ::testing::TestWithParam<BadSource> {};

TEST_P(RefusedSource, SaysWhereAndWhy) {
  const auto& c = GetParam();
  ConvertResult r = CompileSource(c.source);
  ASSERT_TRUE(r.error);
  EXPECT_EQ(r.error->line, c.line);
  EXPECT_NE(r.error->reason.find(c.reason), std::string::npos) << r.error->reason;
}

// XOR undoes itself: a source unit of '\n' ^ ScrambleKey would be stored as a bare line feed and
// split its line when read back.
std::string Utf8(char16_t u) { return S(std::u16string(1, u)); }

// The lengths sit on the limits: "010:11:" is 7 units, so 2041 more make 2048, which is already
// refused. Likewise 20 is refused as a total length and as a prefix length, and 16 + 16 + 8 = 40
// bits exceed 32.
INSTANTIATE_TEST_SUITE_P(
    Lines, RefusedSource,
    ::testing::Values(
        BadSource{"NoTitle", "010:11:x\n", 1, "title"},
        BadSource{"UnitScramblesToLineFeed",
                  ";t\n010:11:" + Utf8(char16_t(u'\n' ^ ScrambleKey)) + "\n", 2, "line feed"},
        BadSource{"FirstUnitScramblesToSemicolon",
                  ";t\n[city]\n" + Utf8(char16_t(u';' ^ ScrambleKey)) + "x\n", 3, "';'"},
        BadSource{"TooLong", ";t\n010:11:" + std::string(2041, 'x') + "\n", 2, "2048"},
        BadSource{"InvalidUtf8", ";t\n010:11:\xC3\x28\n", 2, "UTF-8"},
        BadSource{"UnknownHeader", ";t\n[Content]\n", 2, "unknown section"},
        BadSource{"NoDescription", ";t\n010:11\n", 2, "description"},
        BadSource{"TotalLengthOutOfIndex", ";t\n010:20:x\n", 2, "1 to 19"},
        BadSource{"PrefixTooLong", ";t\n12345678901234567890:11:x\n", 2, "1 to 19"},
        BadSource{"BackwardRange", ";t\n139-130:11:x\n", 2, "range"},
        BadSource{"RecordFieldsMissing", ";t\n[binfile]\n130-139:11:r.bin:0:4\n", 3, "8 fields"},
        BadSource{"RecordFileOutside", ";t\n[binfile]\n130-139:11:../r.bin:0:4:8:8:8\n", 3,
                  "plain file name"},
        BadSource{"RecordBitsTooWide", ";t\n[binfile]\n130-139:11:r.bin:0:4:16:16:8\n", 3,
                  "32 or less"}),
    ::zelkova::testing::RowName());

TEST(DatabaseSource, DumpRefusesNonDatabases) {
  EXPECT_TRUE(DumpDatabase("010:11:x").error);
  EXPECT_TRUE(DumpDatabase("").error);
}

}  // namespace
}  // namespace zelkova::locdb::testing
