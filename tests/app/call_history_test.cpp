/*
 * Points XDG_DATA_HOME at a temporary folder, creates what a table row names there and compares
 * CallHistoryExists with the row's expectation. A separate test covers the path used when the
 * variable holds no absolute folder. The variable belongs to the whole process, so it is saved
 * before a change and put back afterwards.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/call_history_file.h"
#include "table_rows.h"

namespace zelkova::platform {
namespace {

struct HistoryRow {
  const char* name;
  const char* make;  // below the data folder: "" nothing, a file, or a folder ending in '/'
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
  ASSERT_EQ(CallHistoryPath(), data_.path() + "/calls/records.db");
  const QString make = QString::fromUtf8(GetParam().make);
  const QString path = data_.path() + "/" + make;
  if (make.endsWith('/')) {
    // The trailing slash makes a folder, even one named like the database file, as in the
    // "directory" row.
    QDir().mkpath(path);
  } else if (!make.isEmpty()) {
    // Opening a file for writing does not create its folders, so they come first. The file stays
    // empty: existence is tested, not content.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  EXPECT_EQ(CallHistoryExists(), GetParam().exists);
}

INSTANTIATE_TEST_SUITE_P(
    CallHistory, CallHistoryTest,
    ::testing::Values(HistoryRow{"missing", "", false},
                      HistoryRow{"gnome_calls", "calls/records.db", true},
                      HistoryRow{"directory", "calls/records.db/", false},
                      HistoryRow{"plasma_dialer", "plasma-dialer/calls.sqlite", true},
                      HistoryRow{"older_plasma_dialer", "plasmaphonedialer/calls.sqlite", true},
                      HistoryRow{"dialer_folder_only", "plasma-dialer/", false}),
    ::zelkova::testing::RowName());

TEST(CallHistoryPath, FallsBackToTheHomeFolder) {
  const QByteArray saved = qgetenv("XDG_DATA_HOME");
  // The XDG base directory rules call for absolute paths, so a relative value counts as unset.
  qputenv("XDG_DATA_HOME", "relative/path");
  EXPECT_EQ(CallHistoryPath(), QDir::homePath() + "/.local/share/calls/records.db");
  qputenv("XDG_DATA_HOME", saved);
}

}  // namespace
}  // namespace zelkova::platform
