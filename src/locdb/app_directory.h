// Where the databases, "user.dat" and the skins live, and small file helpers
// shared by the program and the command-line tools.
#pragma once

#include <string>

namespace zelkova {

// The application directory, always ending with '/'. Resolved once per
// process: $ZELKOVA_HOME; else the executable's directory when it holds the
// default database; else $XDG_DATA_HOME/zelkova/ (created and seeded from the
// installed share/zelkova/, never overwriting what the user changed).
const std::string& GetAppDirectory();

// The inputs of the resolution above, so it can be tested without touching
// the real environment.
struct AppDirectoryInputs {
  std::string zelkovaHome;    // value of $ZELKOVA_HOME, empty when unset
  std::string executableDir;  // directory of the running program
  std::string xdgDataHome;    // value of $XDG_DATA_HOME, empty when unset
  std::string home;           // the home folder (HomeDirectory())
  std::string installedData;  // the installed share/zelkova/ to seed from
  std::string buildTree;      // the build tree the program was built in
};
std::string ResolveAppDirectory(const AppDirectoryInputs& in);
AppDirectoryInputs CurrentAppDirectoryInputs();

// Copies every file of `from` (and of its skins/ folder) into `to` where `to`
// has no file of that name yet, and replaces a copy with a newer installed
// file (an upgrade) while the copy is unchanged since it was made; what the
// user changed or added is never touched. What was copied is recorded in
// `to`/SeedRecordName. Returns false when `to` cannot be created.
bool SeedDirectory(const std::string& from, const std::string& to);

// `dir` with a trailing '/' (unless it is empty), as directory texts are kept.
std::string WithSlash(std::string dir);

// True when `path` names a file (not a directory) that can be opened for reading.
bool FileExists(const std::string& path);

// The file name of the default database inside the application directory.
inline constexpr const char* DefaultDatabaseName = "86.dat";
inline constexpr const char* UserFileName = "user.dat";
// Inside the user's data folder: the files copied from the installed data.
inline constexpr const char* SeedRecordName = ".seeded";

}  // namespace zelkova
