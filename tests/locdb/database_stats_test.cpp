#include "locdb/database_stats.h"

#include <gtest/gtest.h>

#include "fixture.h"
#include "locdb/record_file_builder.h"
#include "table_rows.h"

namespace zelkova::locdb::testing {
namespace {
using testing::PrintTo;

const char* const Source =
    ";测试 2026\n"
    "[province]\n江苏省\n北京市\n"
    "[city]\n南京市\n"
    "[card]\n 中国移动\n中国移动\n"
    "[binfile]\n"
    "1300000-1300009:11:m.bin:0:2:2:2:2\n"
    "[content]\n"
    "010:11:北京\n"
    "0755:12:深圳\n"
    "320102:18:江苏省南京市玄武区\n"
    "95588:5:工商银行\n";

// Ten records: two with a city, one with a province only, one with only a
// carrier, six with nothing (rows not given, or a name index past the table).
const char* const Table =
    "first\tlast\tprovince\tcity\tcard\n"
    "1300000\t1300001\t江苏省\t南京市\t 中国移动\n"
    "1300002\t1300002\t北京市\t\t 中国移动\n"
    "1300003\t1300003\t\t\t中国移动\n";

std::string RecordBytes() {
  RecordSource layout = ReadRecordSource(Source, "m.bin");
  RecordTable rows = ReadRecordTable(Table, layout.names);
  RecordFileResult built = BuildRecordFile(layout.layouts, rows.rows);
  EXPECT_FALSE(built.error);
  return built.bytes;
}

struct StatsCase {
  const char* name;
  int cutBytes;  // taken off the end of the record file; -1: no file
  std::int64_t withCity, provinceOnly, cardOnly, noName, unreadable;
};

class DatabaseStatsTest : public ::testing::TestWithParam<StatsCase> {};

TEST_P(DatabaseStatsTest, CountsRecordsAndEntriesByKind) {
  const StatsCase& c = GetParam();
  std::string bytes = RecordBytes();
  ASSERT_EQ(bytes.size(), 9u * 2 + 4);
  // A city index past the table names nothing, as in a lookup.
  bytes[8] = static_cast<char>(0x0C);  // record 4: city 3 of 1
  const DatabaseStats s = ComputeStats(Source, [&](const std::string& name) {
    EXPECT_EQ(name, "m.bin");
    if (c.cutBytes < 0) return std::optional<std::string>();
    return std::optional(bytes.substr(0, bytes.size() - c.cutBytes));
  });
  ASSERT_FALSE(s.error) << *s.error;
  EXPECT_EQ(s.title, "测试 2026");
  EXPECT_EQ(s.provinces, 2u);
  EXPECT_EQ(s.cities, 1u);
  EXPECT_EQ(s.cards, 2u);
  EXPECT_EQ(s.areaCodes, 2u);
  EXPECT_EQ(s.identityCards, 1u);
  EXPECT_EQ(s.otherEntries, 1u);
  ASSERT_EQ(s.recordFiles.size(), 1u);
  const RecordFileStats& f = s.recordFiles[0];
  EXPECT_EQ(f.bytes.has_value(), c.cutBytes >= 0);
  EXPECT_EQ(f.withCity, c.withCity);
  EXPECT_EQ(f.provinceOnly, c.provinceOnly);
  EXPECT_EQ(f.cardOnly, c.cardOnly);
  EXPECT_EQ(f.noName, c.noName);
  EXPECT_EQ(f.unreadable, c.unreadable);
}

INSTANTIATE_TEST_SUITE_P(RecordFiles, DatabaseStatsTest,
                         ::testing::Values(StatsCase{"Whole", 0, 2, 1, 1, 6, 0},
                                           // The last record's 4-byte read no longer fits.
                                           StatsCase{"LastRecordCut", 1, 2, 1, 1, 5, 1},
                                           StatsCase{"Missing", -1, 0, 0, 0, 0, 10}),
                         ::zelkova::testing::RowName());

}  // namespace
}  // namespace zelkova::locdb::testing
