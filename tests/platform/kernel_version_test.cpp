#include "os_version.h"

#include <gtest/gtest.h>

namespace zelkova {
namespace {

struct VersionRow {
  const char* name;
  const char* release;
  int major;
};

class MajorVersion : public ::testing::TestWithParam<VersionRow> {};

TEST_P(MajorVersion, IsTheLeadingNumber) {
  EXPECT_EQ(ParseMajorVersion(QString::fromUtf8(GetParam().release)), GetParam().major);
}

INSTANTIATE_TEST_SUITE_P(Rows, MajorVersion,
                         ::testing::Values(VersionRow{"debian", "6.1.0-18-amd64", 6},
                                           VersionRow{"two_digits", "10.4", 10},
                                           VersionRow{"old", "4.19.0", 4},
                                           VersionRow{"bare_number", "5", 5},
                                           VersionRow{"empty", "", -1},
                                           VersionRow{"not_a_number", "unknown", -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MajorVersion, RunningSystemIsAskedOnceAndKept) {
  const int first = GetOsMajorVersion();
  EXPECT_GE(first, 2);  // any Linux kernel this runs on
  EXPECT_EQ(GetOsMajorVersion(), first);
}

}  // namespace
}  // namespace zelkova
