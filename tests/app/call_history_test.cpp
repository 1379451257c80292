#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/call_history_file.h"
#include "table_rows.h"

namespace zelkova::platform {
namespace {

struct HistoryRow {
  const char* name;
  const char* make;  // "" nothing, "file", "dir"
  bool exists;
};

class CallHistoryTest : public ::testing::TestWithParam<HistoryRow> {
 protected:
  void SetUp() override {
    saved_ = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(data_.path()));
  }
  void TearDown() override { qputenv("XDG_DATA_HOME", saved_); }
  QTemporaryDir data_;
  QByteArray saved_;
};

TEST_P(CallHistoryTest, ExistsOnlyAsAReadableFile) {
  const QString path = data_.path() + "/calls/records.db";
  ASSERT_EQ(CallHistoryPath(), path);
  const std::string make = GetParam().make;
  if (make == "file") {
    QDir().mkpath(data_.path() + "/calls");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  } else if (make == "dir") {
    QDir().mkpath(path);
  }
  EXPECT_EQ(CallHistoryExists(), GetParam().exists);
}

INSTANTIATE_TEST_SUITE_P(CallHistory, CallHistoryTest,
                         ::testing::Values(HistoryRow{"missing", "", false},
                                           HistoryRow{"file", "file", true},
                                           HistoryRow{"directory", "dir", false}),
                         ::zelkova::testing::RowName());

TEST(CallHistoryPath, FallsBackToTheHomeFolder) {
  const QByteArray saved = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", "relative/path");
  EXPECT_EQ(CallHistoryPath(), QDir::homePath() + "/.local/share/calls/records.db");
  qputenv("XDG_DATA_HOME", saved);
}

}  // namespace
}  // namespace zelkova::platform
