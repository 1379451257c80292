/*
 * Works out where a user's data and settings folders lie, from the environment first and the home
 * folder second. Nothing is cached: each call reads the environment again, while the path rule
 * itself works on plain text handed to it.
 */
#include "locdb/xdg_dirs.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace zelkova {
namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::string HomeDirectory() {
  if (std::string home = Env("HOME"); !home.empty()) return home;
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system states no limit, so a fixed size stands in.
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir) {
    return found->pw_dir;
  }
  return {};
}

std::string XdgBaseDirectory(std::string_view value, std::string_view home,
                             std::string_view underHome) {
  if (!value.empty() && value.front() == '/') return WithoutTrailingSlashes(std::string(value));
  std::string base = WithoutTrailingSlashes(std::string(home));
  // A home of "/" already ends in the separator: ".config" below it gives "/.config", not
  // "//.config".
  if (base != "/") base += '/';
  return WithoutTrailingSlashes(base + std::string(underHome));
}

std::string XdgDataHome() {
  return XdgBaseDirectory(Env("XDG_DATA_HOME"), HomeDirectory(), ".local/share");
}

std::string XdgConfigHome() {
  return XdgBaseDirectory(Env("XDG_CONFIG_HOME"), HomeDirectory(), ".config");
}

}  // namespace zelkova
