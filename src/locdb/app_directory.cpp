#include "locdb/app_directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "locdb/xdg_dirs.h"

namespace zelkova {
namespace fs = std::filesystem;

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

}  // namespace

std::string WithSlash(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

bool FileExists(const std::string& path) {
  // O_NONBLOCK so that a FIFO or device under that name cannot hang us.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  // A directory opens for reading too, but it is no file.
  struct stat st {};
  const bool isFile = ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
  ::close(fd);
  return isFile;
}

bool SeedDirectory(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::create_directories(to, ec);
  if (!fs::is_directory(to, ec)) return false;
  if (from.empty() || !fs::is_directory(from, ec)) return true;
  for (auto it = fs::recursive_directory_iterator(from, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    const fs::path rel = fs::relative(it->path(), from, ec);
    if (ec) break;
    const fs::path target = fs::path(to) / rel;
    if (it->is_directory(ec)) {
      fs::create_directories(target, ec);
      ec.clear();
    } else if (it->is_regular_file(ec) && !fs::exists(target, ec)) {
      // A copy that fails (full disk) leaves the user without that file; the
      // next start tries again, since nothing is overwritten.
      fs::copy_file(it->path(), target, fs::copy_options::skip_existing, ec);
      ec.clear();
    }
  }
  return true;
}

std::string ResolveAppDirectory(const AppDirectoryInputs& in) {
  if (!in.zelkovaHome.empty()) return WithSlash(in.zelkovaHome);
  if (!in.executableDir.empty() && FileExists(WithSlash(in.executableDir) + DefaultDatabaseName)) {
    return WithSlash(in.executableDir);
  }
  const std::string dir =
      WithSlash(WithSlash(XdgBaseDirectory(in.xdgDataHome, in.home, ".local/share")) + "zelkova");
  SeedDirectory(in.installedData, dir);
  // A program run straight from the tree it was built in, by a user with
  // nothing installed, answers from the databases that build made.
  const std::string buildTree = WithSlash(in.buildTree);
  if (!FileExists(dir + DefaultDatabaseName) && !in.buildTree.empty() &&
      WithSlash(in.executableDir).starts_with(buildTree)) {
    const std::string built = buildTree + "appdir/";
    if (FileExists(built + DefaultDatabaseName)) return built;
  }
  return dir;
}

AppDirectoryInputs CurrentAppDirectoryInputs() {
  AppDirectoryInputs in;
  in.zelkovaHome = Env("ZELKOVA_HOME");
  in.xdgDataHome = Env("XDG_DATA_HOME");
  in.home = HomeDirectory();
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    in.executableDir = exe.parent_path().string();
    // A relocatable install: <prefix>/bin/zelkova with <prefix>/share/zelkova.
    const fs::path relocated = exe.parent_path().parent_path() / "share" / "zelkova";
    if (fs::is_directory(relocated, ec)) in.installedData = relocated.string();
  }
#ifdef ZELKOVA_INSTALL_DATADIR
  if (in.installedData.empty()) in.installedData = ZELKOVA_INSTALL_DATADIR;
#endif
#ifdef ZELKOVA_BUILD_DIR
  in.buildTree = ZELKOVA_BUILD_DIR;
#endif
  return in;
}

const std::string& GetAppDirectory() {
  static const std::string dir = ResolveAppDirectory(CurrentAppDirectoryInputs());
  return dir;
}

}  // namespace zelkova
