// The start-up entry in the user's configuration folder.
#include "platform/linux/xdg_autostart.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace zelkova::platform {
namespace {

// The configuration folder is a fresh temporary one, so the first Exists() is false whatever the
// user running the tests has set up.
TEST(XdgAutostart, EntryIsInTheConfigFolderAndExistsOnlyAsAFile) {
  QTemporaryDir config;
  ASSERT_TRUE(config.isValid());
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
  XdgAutostart autostart;
  const QString entry = config.path() + "/autostart/zelkova.desktop";
  EXPECT_EQ(autostart.EntryPath(), entry);
  EXPECT_FALSE(autostart.Exists());

  ASSERT_TRUE(QDir().mkpath(entry));  // a folder of that name is no entry
  EXPECT_FALSE(autostart.Exists());
  // Only the last folder goes: the autostart folder above it stays, and the file below needs it,
  // as QFile creates no folders.
  ASSERT_TRUE(QDir().rmdir(entry));

  QFile file(entry);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  EXPECT_TRUE(autostart.Exists());
  qunsetenv("XDG_CONFIG_HOME");
}

// The XDG rules ask for an absolute path, so a relative value counts as unset and .config under
// the home folder is used.
TEST(XdgAutostart, RelativeConfigHomeIsIgnored) {
  qputenv("XDG_CONFIG_HOME", "relative/config");
  EXPECT_EQ(XdgAutostart().EntryPath(), QDir::homePath() + "/.config/autostart/zelkova.desktop");
  qunsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace zelkova::platform
