#include "locdb/app_directory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fixture.h"

namespace zelkova::locdb::testing {
namespace {

TEST(AppDirectory, ResolvesInOrder) {
  TempDir exe, home, installed;
  AppDirectoryInputs in;
  in.home = home.path();
  in.executableDir = exe.path();
  in.zelkovaHome = "/somewhere/zelkova";
  EXPECT_EQ(ResolveAppDirectory(in), "/somewhere/zelkova/");
  in.zelkovaHome.clear();
  // The executable's directory counts only when it holds the default database.
  EXPECT_EQ(ResolveAppDirectory(in), home.path() + ".local/share/zelkova/");
  exe.Write("86.dat", "x");
  EXPECT_EQ(ResolveAppDirectory(in), exe.path());
  in.executableDir.clear();
  in.xdgDataHome = home / "data";
  EXPECT_EQ(ResolveAppDirectory(in), home.path() + "data/zelkova/");
  in.xdgDataHome = "relative/data";  // ignored, as XDG says
  EXPECT_EQ(ResolveAppDirectory(in), home.path() + ".local/share/zelkova/");
}

TEST(AppDirectory, SeedsWithoutOverwritingTheUsersFiles) {
  TempDir home, installed;
  installed.Write("86.dat", "shipped");
  installed.Write("user.dat", "shipped user");
  std::filesystem::create_directory(installed / "skins");
  installed.Write("skins/blue.cfg", "cfg");
  std::filesystem::create_directories(home / ".local/share/zelkova");
  home.Write(".local/share/zelkova/user.dat", "mine");

  AppDirectoryInputs in;
  in.home = home.path();
  in.installedData = installed.path();
  const std::string dir = ResolveAppDirectory(in);
  EXPECT_EQ(dir, home.path() + ".local/share/zelkova/");
  EXPECT_EQ(home.Read(".local/share/zelkova/86.dat"), "shipped");
  EXPECT_EQ(home.Read(".local/share/zelkova/user.dat"), "mine");
  EXPECT_EQ(home.Read(".local/share/zelkova/skins/blue.cfg"), "cfg");
}

// The installed data as a package upgrade leaves it: new bytes and a new time.
void Install(const TempDir& installed, const std::string& name, const std::string& bytes,
             int hour) {
  installed.Write(name, bytes);
  std::filesystem::last_write_time(
      installed / name, std::filesystem::file_time_type(std::chrono::hours(400000 + hour)));
}

TEST(AppDirectory, AnUpgradeReachesUnchangedCopiesOnly) {
  TempDir home, installed;
  Install(installed, "86.dat", "v1 places", 1);
  Install(installed, "86mobile.bin", "v1 mobiles", 1);
  std::filesystem::create_directory(installed / "skins");
  Install(installed, "skins/blue.cfg", "v1 skin", 1);
  AppDirectoryInputs in;
  in.home = home.path();
  in.installedData = installed.path();
  const std::string dir = ResolveAppDirectory(in);
  const std::string copied = ".local/share/zelkova/";
  ASSERT_EQ(home.Read(copied + "86.dat"), "v1 places");

  // The user rebuilt the mobile table and edited the skin; a program that
  // started earlier still has the old database open.
  home.Write(copied + "86mobile.bin", "my own mobiles");
  home.Write(copied + "skins/blue.cfg", "my skin");
  std::filesystem::last_write_time(dir + "skins/blue.cfg",
                                   std::filesystem::file_time_type(std::chrono::hours(1)));
  std::ifstream running(dir + "86.dat", std::ios::binary);

  Install(installed, "86.dat", "v2 places, renamed cities", 2);
  Install(installed, "86mobile.bin", "v2 mobiles", 2);
  Install(installed, "skins/blue.cfg", "v2 skin", 2);
  Install(installed, "87.dat", "new file", 2);
  EXPECT_EQ(ResolveAppDirectory(in), dir);
  EXPECT_EQ(home.Read(copied + "86.dat"), "v2 places, renamed cities");
  EXPECT_EQ(home.Read(copied + "87.dat"), "new file");
  EXPECT_EQ(home.Read(copied + "86mobile.bin"), "my own mobiles");
  EXPECT_EQ(home.Read(copied + "skins/blue.cfg"), "my skin");
  // Replaced by a new file, not rewritten in place under the reader.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(running), {}), "v1 places");

  // The next upgrade reaches the new copy too; nothing is left behind.
  Install(installed, "86.dat", "v3", 3);
  ResolveAppDirectory(in);
  EXPECT_EQ(home.Read(copied + "86.dat"), "v3");
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    EXPECT_EQ(entry.path().filename().string().find(".new-"), std::string::npos) << entry.path();
  }
}

TEST(AppDirectory, CopiesMadeBeforeTheyWereRecordedFollowUpgradesWhenUnchanged) {
  TempDir home, installed;
  Install(installed, "86.dat", "v1", 1);
  Install(installed, "user.dat", "v1 user", 1);
  const std::string copied = ".local/share/zelkova/";
  std::filesystem::create_directories(home / copied);
  home.Write(copied + "86.dat", "v1");        // as an earlier version copied it
  home.Write(copied + "user.dat", "edited");  // changed since
  AppDirectoryInputs in;
  in.home = home.path();
  in.installedData = installed.path();
  ResolveAppDirectory(in);
  Install(installed, "86.dat", "v2", 2);
  Install(installed, "user.dat", "v2 user", 2);
  ResolveAppDirectory(in);
  EXPECT_EQ(home.Read(copied + "86.dat"), "v2");
  EXPECT_EQ(home.Read(copied + "user.dat"), "edited");
}

TEST(AppDirectory, BuildTreeIsALastResortForProgramsInsideIt) {
  TempDir build, home, elsewhere;
  std::filesystem::create_directories(build / "src/app");
  std::filesystem::create_directories(build / "appdir");
  AppDirectoryInputs in;
  in.home = home.path();
  in.buildTree = build.path();
  in.executableDir = build / "src/app";
  // Nothing built yet: the user's directory, as always.
  EXPECT_EQ(ResolveAppDirectory(in), home.path() + ".local/share/zelkova/");
  build.Write("appdir/86.dat", "built");
  EXPECT_EQ(ResolveAppDirectory(in), build.path() + "appdir/");
  // A copy of the program elsewhere never reaches into the build tree.
  in.executableDir = elsewhere.path();
  EXPECT_EQ(ResolveAppDirectory(in), home.path() + ".local/share/zelkova/");
  // The user's own databases win over the build's.
  in.executableDir = build / "src/app";
  home.Write(".local/share/zelkova/86.dat", "mine");
  EXPECT_EQ(ResolveAppDirectory(in), home.path() + ".local/share/zelkova/");
}

TEST(FileExists, OnlyReadableFiles) {
  TempDir dir;
  dir.Write("f", "x");
  EXPECT_TRUE(FileExists(dir / "f"));
  EXPECT_FALSE(FileExists(dir / "missing"));
  EXPECT_FALSE(FileExists(dir.path()));
}

}  // namespace
}  // namespace zelkova::locdb::testing
