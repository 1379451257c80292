#include "locdb/app_directory.h"

#include <gtest/gtest.h>

#include <filesystem>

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
