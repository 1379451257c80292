/*
 * Checks the way from a database source and a tab-separated table to the bytes of a record file,
 * and back through the loader and lookup. The source gives the name lists and the layouts of one
 * file's ranges; the table is read against those names, and the builder joins rows to layouts. The
 * answer tests load the built bytes beside the same source, so writer and reader must agree on
 * offsets, record size and bit order. The refusal tests take the same three steps but stop at the
 * first error.
 */
#include "locdb/record_file_builder.h"

#include <gtest/gtest.h>

#include "fixture.h"
#include "table_rows.h"

namespace zelkova::locdb::testing {
namespace {
using testing::PrintTo;

// Two ranges in one record file with a gap between them, 3-byte records
// whose 4-byte reads overlap the next record, and a second record file that
// the builder must leave alone.
const char* const Source =
    ";测试\n"
    "[province]\n江苏省\n北京市\n"
    "[city]\n南京市\n\n常州市\n"
    "[card]\n 中国移动\n中国移动\n 中国电信\n"
    "[binfile]\n"
    "1300000-1300009:11:m.bin:0:3:2:2:2\n"
    "1330000-1330004:11:m.bin:30:3:2:2:2\n"
    "1890000-1899999:11:other.bin:0:4:8:8:8\n"
    "[content]\n"
    "010:11:北京\n";

// The leading space of a card is part of its name, so the row of 1300003 picks the second card and
// the row before it the first. Values 1300005 to 1300009 are in the first range without a row and
// must answer with an empty text.
const char* const Table =
    "# comment\n"
    "first\tlast\tprovince\tcity\tcard\n"
    "1300000\t1300002\t江苏省\t南京市\t 中国移动\n"
    "1300003\t1300003\t\t\t中国移动\n"
    "1300004\t1300004\t北京市\t\t 中国移动\n"
    "1330000\t1330004\t江苏省\t常州市\t 中国电信\n";

// Errors of the two readers are recorded with EXPECT, because ASSERT cannot be used in a function
// that returns a value; the build still runs on whatever was read. The builder's own error is left
// to the caller.
RecordFileResult BuildFrom(const std::string& source, const std::string& table,
                           const std::string& file = "m.bin") {
  RecordSource layout = ReadRecordSource(source, file);
  EXPECT_FALSE(layout.error) << layout.error->line << ": " << layout.error->reason;
  // The names must come from the same source as the layouts: a record stores a name's position in
  // its list, counted from 1, so that 0 can mean no name.
  RecordTable rows = ReadRecordTable(table, layout.names);
  EXPECT_FALSE(rows.error) << rows.error->line << ": " << rows.error->reason;
  return BuildRecordFile(layout.layouts, rows.rows);
}

TEST(RecordSourceTest, TakesNamesInFileOrderAndOnlyTheNamedFilesRanges) {
  RecordSource s = ReadRecordSource(Source, "m.bin");
  ASSERT_FALSE(s.error);
  EXPECT_EQ(s.names.provinces, (std::vector<std::string>{"江苏省", "北京市"}));
  // The empty line is a name of its own and shifts the indices after it.
  EXPECT_EQ(s.names.cities, (std::vector<std::string>{"南京市", "", "常州市"}));
  EXPECT_EQ(s.names.cards, (std::vector<std::string>{" 中国移动", "中国移动", " 中国电信"}));
  ASSERT_EQ(s.layouts.size(), 2u);
  EXPECT_EQ(s.layouts[1].first, 1330000);
  EXPECT_EQ(s.layouts[1].last, 1330004);
  // Ten records of 3 bytes fill bytes 0 to 29, so the second range follows the first directly.
  EXPECT_EQ(s.layouts[1].baseOffset, 30);
  // Counted from 1 over the whole source, with section headings and the empty city name included.
  EXPECT_EQ(s.layouts[1].line, 15u);
}

// The record file answers through the real loader and lookup exactly what the
// table says, with the names' own spacing.
struct AnswerCase {
  const char* name;
  std::string number;
  std::string answer;
};

class RecordFileAnswers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(RecordFileAnswers, MatchTheTable) {
  const RecordFileResult built = BuildFrom(Source, Table);
  ASSERT_FALSE(built.error) << built.error->line << ": " << built.error->reason;
  // The last record is read as 4 bytes: the file holds them.
  EXPECT_EQ(built.bytes.size(), 30u + 4 * 3 + 4);
  Loaded l;
  l.dir.Write("m.bin", built.bytes);
  // The source also names other.bin, which is not written here; no case asks for a number in its
  // range.
  l.Load(Source);
  EXPECT_EQ(l.First(GetParam().number), GetParam().answer);
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, RecordFileAnswers,
    ::testing::Values(AnswerCase{"FirstRecord", "13000001234", "江苏省南京市 中国移动"},
                      AnswerCase{"CarrierAlone", "13000031234", "中国移动"},
                      AnswerCase{"ProvinceWithoutCity", "13000041234", "北京市 中国移动"},
                      AnswerCase{"RecordNoRowCoversIsEmpty", "13000091234", ""},
                      AnswerCase{"SecondRangeAfterEmptyCityName", "13300001234",
                                 "江苏省常州市 中国电信"},
                      AnswerCase{"LastRecordOfLastRange", "13300041234", "江苏省常州市 中国电信"},
                      AnswerCase{"ContentLineUntouched", "01012345678", "北京"}),
    ::zelkova::testing::RowName());

TEST(RecordFileBuilderTest, PacksProvinceFromBitZeroThenCityThenCard) {
  const RecordFileResult built = BuildFrom(Source, Table);
  ASSERT_FALSE(built.error);
  // 江苏省 = 1, 常州市 = 3, " 中国电信" = 3 in 2-bit fields: 0b11'11'01.
  EXPECT_EQ(static_cast<unsigned char>(built.bytes[30]), 0x3Du);
  // Three 2-bit fields take 6 bits, so the other two bytes of this 3-byte record stay zero.
  EXPECT_EQ(built.bytes.substr(31, 2), std::string(2, '\0'));
}

// Faulty tables and layouts: refused, with the line at fault and the reason.
struct RefusalCase {
  const char* name;
  std::string source;  // empty: the good source
  std::string table;
  // Tells which input the line number belongs to: the source if true, the table if false.
  bool inSource;
  // Comment lines and the header count too; 0 means that no single line is at fault.
  std::size_t line;
  std::string reason;
};

class RecordFileRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RecordFileRefusals, NameTheLine) {
  const RefusalCase& c = GetParam();
  const std::string source = c.source.empty() ? Source : c.source;
  RecordSource layout = ReadRecordSource(source, "m.bin");
  std::optional<SourceError> error = layout.error;
  bool inSource = true;
  if (!error) {
    RecordTable rows = ReadRecordTable(c.table, layout.names);
    error = rows.error;
    inSource = false;
    if (!error) {
      RecordFileResult built = BuildRecordFile(layout.layouts, rows.rows);
      ASSERT_TRUE(built.error) << "built without complaint";
      // A refused build hands back no bytes, so a partial file cannot be mistaken for a result.
      EXPECT_TRUE(built.bytes.empty());
      error = built.error;
      // A build error can concern a layout or a row, so the builder has to say which input its
      // line number refers to.
      inSource = built.errorInSource;
    }
  }
  ASSERT_TRUE(error);
  EXPECT_EQ(inSource, c.inSource);
  EXPECT_EQ(error->line, c.line);
  EXPECT_NE(error->reason.find(c.reason), std::string::npos) << error->reason;
}

// Used alone it is a table without rows, which leaves the source as the only place for a fault.
const std::string Header = "first\tlast\tprovince\tcity\tcard\n";

// Several cases lie just past a limit. Card index 4 needs 3 bits where 2 hold at most 3; 8+8+1 is
// 17 bits for a 16-bit record; ten 4-byte records from offset 0 end at byte 39 while the next
// range starts at 36; and 1300010 is one beyond the first range, although its row starts inside
// it.
INSTANTIATE_TEST_SUITE_P(
    Inputs, RecordFileRefusals,
    ::testing::Values(
        RefusalCase{"UnknownCity", "", Header + "1300000\t1300000\t江苏省\t苏州市\t\n", false, 2,
                    "city \"苏州市\" is not a line"},
        RefusalCase{"NameWithoutItsSpacing", "", Header + "1300000\t1300000\t\t\t中国电信\n", false,
                    2, "card \"中国电信\""},
        RefusalCase{"MissingHeader", "", "1300000\t1300000\t\t\t中国移动\n", false, 1, "header"},
        RefusalCase{"FourFields", "", "#\n" + Header + "1300000\t1300000\t\t中国移动\n", false, 3,
                    "4 fields"},
        RefusalCase{"LastBelowFirst", "", Header + "1300005\t1300004\t\t\t中国移动\n", false, 2,
                    "last is below first"},
        RefusalCase{"NotANumber", "", Header + "130000x\t1300004\t\t\t中国移动\n", false, 2,
                    "must be numbers"},
        RefusalCase{"RowInTheGapBetweenRanges", "",
                    Header + "1300000\t1300001\t\t\t中国移动\n1300009\t1300010\t\t\t中国移动\n",
                    false, 3, "outside every [binfile] range"},
        RefusalCase{"RowsOverlap", "",
                    Header + "1300000\t1300005\t\t\t中国移动\n1300005\t1300006\t\t\t中国移动\n",
                    false, 3, "value 1300005 has a record already"},
        RefusalCase{"IndexWiderThanItsField",
                    ";t\n[card]\na\nb\nc\nd\n[binfile]\n1-9:1:m.bin:0:1:0:0:2\n",
                    Header + "1\t1\t\t\td\n", false, 2, "card index 4 does not fit the 2 bits"},
        RefusalCase{"BitsBeyondRecord", ";t\n[binfile]\n1-9:1:m.bin:0:2:8:8:1\n", Header, true, 3,
                    "do not fit a record of 2 bytes"},
        RefusalCase{"RangesShareBytes",
                    ";t\n[binfile]\n10-19:2:m.bin:0:4:8:8:8\n20-29:2:m.bin:36:4:8:8:8\n", Header,
                    true, 4, "overlap those of source line 3"},
        RefusalCase{"UnequalRangeEnds", ";t\n[binfile]\n10-100:2:m.bin:0:4:8:8:8\n", Header, true,
                    3, "equal-length"},
        RefusalCase{"NoRangeForTheFile", ";t\n[binfile]\n10-19:2:x.bin:0:4:8:8:8\n", Header, true,
                    0, "no [binfile] line names m.bin"},
        RefusalCase{"HugeFile", ";t\n[binfile]\n1000000000-1999999999:10:m.bin:0:1:8:0:0\n", Header,
                    true, 3, "256 MiB"}),
    ::zelkova::testing::RowName());

}  // namespace
}  // namespace zelkova::locdb::testing
