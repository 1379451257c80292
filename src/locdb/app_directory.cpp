#include "locdb/app_directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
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

namespace {

// What a file looked like: its size and modification time. A copy whose
// stamp is still the one it had when it was made has not been changed by the
// user (an editor or a tool that rewrites it gives it a new time).
struct Stamp {
  std::uintmax_t size = 0;
  std::int64_t mtime = 0;
  bool operator==(const Stamp&) const = default;
};

std::optional<Stamp> StampOf(const fs::path& path) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec) return std::nullopt;
  const auto mtime = fs::last_write_time(path, ec);
  if (ec) return std::nullopt;
  return Stamp{size, static_cast<std::int64_t>(mtime.time_since_epoch().count())};
}

// One line per file copied from the installed data: the installed file's
// stamp when it was copied, then the copy's, then its path inside the folder.
struct SeedRecord {
  Stamp installed;
  Stamp copy;
  bool operator==(const SeedRecord&) const = default;
};
using SeedRecords = std::map<std::string, SeedRecord>;

SeedRecords ReadSeedRecords(const fs::path& file) {
  SeedRecords records;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    SeedRecord r;
    std::string rel;
    if (fields >> r.installed.size >> r.installed.mtime >> r.copy.size >> r.copy.mtime &&
        fields.get() == '\t' && std::getline(fields, rel) && !rel.empty()) {
      records[rel] = r;
    }
  }
  return records;
}

void WriteSeedRecords(const fs::path& file, const SeedRecords& records) {
  const fs::path temp = file.string() + ".new-" + std::to_string(::getpid());
  {
    std::ofstream out(temp, std::ios::trunc);
    for (const auto& [rel, r] : records) {
      out << r.installed.size << ' ' << r.installed.mtime << ' ' << r.copy.size << ' '
          << r.copy.mtime << '\t' << rel << '\n';
    }
    if (!out.flush()) {
      std::error_code ec;
      fs::remove(temp, ec);
      return;
    }
  }
  std::error_code ec;
  fs::rename(temp, file, ec);
  if (ec) fs::remove(temp, ec);
}

// Copies to a temporary name and renames it into place, so a failed copy
// (full disk) never leaves a cut-off database behind, and a process that has
// the old file open or mapped keeps reading the old one whole.
bool ReplaceWithCopy(const fs::path& from, const fs::path& target) {
  const fs::path temp = target.string() + ".new-" + std::to_string(::getpid());
  std::error_code ec;
  fs::remove(temp, ec);
  if (!fs::copy_file(from, temp, ec) || ec) {
    fs::remove(temp, ec);
    return false;
  }
  fs::rename(temp, target, ec);
  if (ec) {
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

bool SameContent(const fs::path& a, const fs::path& b) {
  std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
  if (!fa || !fb) return false;
  return std::equal(std::istreambuf_iterator<char>(fa), std::istreambuf_iterator<char>(),
                    std::istreambuf_iterator<char>(fb), std::istreambuf_iterator<char>());
}

}  // namespace

bool SeedDirectory(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::create_directories(to, ec);
  if (!fs::is_directory(to, ec)) return false;
  if (from.empty() || !fs::is_directory(from, ec)) return true;
  const fs::path recordFile = fs::path(to) / SeedRecordName;
  const SeedRecords before = ReadSeedRecords(recordFile);
  SeedRecords after = before;
  for (auto it = fs::recursive_directory_iterator(from, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    const fs::path rel = fs::relative(it->path(), from, ec);
    if (ec) break;
    const fs::path target = fs::path(to) / rel;
    if (it->is_directory(ec)) {
      fs::create_directories(target, ec);
      ec.clear();
      continue;
    }
    if (!it->is_regular_file(ec)) continue;
    const std::optional<Stamp> installed = StampOf(it->path());
    if (!installed) continue;
    const std::string key = rel.generic_string();
    const auto known = before.find(key);
    const std::optional<Stamp> copy = StampOf(target);
    bool copyIt = false;
    if (!fs::exists(fs::symlink_status(target, ec))) {
      copyIt = true;
    } else if (known != before.end()) {
      // A newer installed file (a package upgrade) replaces the copy only
      // while the copy is still as it was made; the user's own changes stay.
      copyIt = copy && *copy == known->second.copy && *installed != known->second.installed;
    } else if (copy && SameContent(it->path(), target)) {
      // Copied before copies were recorded, and still the same: from now on
      // it follows upgrades like any other.
      after[key] = {*installed, *copy};
    }
    if (copyIt && ReplaceWithCopy(it->path(), target)) {
      if (const std::optional<Stamp> made = StampOf(target)) after[key] = {*installed, *made};
    }
    ec.clear();
  }
  if (after != before) WriteSeedRecords(recordFile, after);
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
