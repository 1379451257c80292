/*
 * Checks that the major version is the number a release string starts with, or -1 when there is
 * none or it does not fit an int. The running kernel's version is then compared with what uname
 * reports.
 */
#include "platform/kernel_version.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <QString>
#include <cstdlib>

#include "table_rows.h"

namespace zelkova::platform {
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

// "too_long" starts with 99999999999, above the int maximum of 2147483647, so it must give -1 and
// not a wrapped number.
INSTANTIATE_TEST_SUITE_P(Rows, MajorVersion,
                         ::testing::Values(VersionRow{"debian", "6.1.0-18-amd64", 6},
                                           VersionRow{"two_digits", "10.4", 10},
                                           VersionRow{"old", "4.19.0", 4},
                                           VersionRow{"bare_number", "5", 5},
                                           VersionRow{"empty", "", -1},
                                           VersionRow{"not_a_number", "unknown", -1},
                                           VersionRow{"too_long", "99999999999.1", -1}),
                         ::zelkova::testing::RowName());

TEST(MajorVersion, RunningKernelIsUnamesRelease) {
  // uname read here directly, not through Qt, so the check is independent.
  utsname names{};
  ASSERT_EQ(uname(&names), 0);
  // strtol stops at the first character that is no digit: "6.1.0-18-amd64" gives 6.
  EXPECT_EQ(KernelMajorVersion(), int(std::strtol(names.release, nullptr, 10)));
}

}  // namespace
}  // namespace zelkova::platform
