// Tests written as tables: each row has a `name`, which names the test
// instance (INSTANTIATE_TEST_SUITE_P(..., RowName())) and stands for the row
// in failure output.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace zelkova::testing {

struct RowName {
  template <typename Row>
  std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
    return info.param.name;
  }
};

// Found by argument lookup for rows in this namespace; elsewhere a
// using-declaration brings it in.
template <typename Row>
requires requires(const Row& r) { r.name; }
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

}  // namespace zelkova::testing
