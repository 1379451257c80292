// Test fixtures: database files compiled at test time by the same code as
// zelkova-dbc, in a private temporary directory.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "locdb/database_source.h"
#include "locdb/location_database.h"
#include "locdb/utf.h"
#include "table_rows.h"

namespace zelkova::locdb::testing {

inline std::u16string U(std::string_view utf8) { return *Utf8ToUtf16(utf8); }
inline std::string S(std::u16string_view text) { return Utf16ToUtf8(text); }

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zelkova-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
    path_ += '/';
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + name; }
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path_ + name, std::ios::binary) << bytes;
    return path_ + name;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(path_ + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

 private:
  std::string path_;
};

// UTF-16LE bytes with a byte-order mark, nothing scrambled.
inline std::string PlainFile(std::u16string_view text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t u : text) {
    bytes.push_back(static_cast<char>(u & 0xFF));
    bytes.push_back(static_cast<char>(u >> 8));
  }
  return bytes;
}

// Table rows print as their names in test output.
using ::zelkova::testing::PrintTo;

// A scrambled database from source text; fails the test on a refused line.
inline std::string Compile(const std::string& source) {
  ConvertResult r = CompileSource(source);
  EXPECT_FALSE(r.error) << "line " << r.error->line << ": " << r.error->reason;
  return r.output;
}

// Record bytes, little-endian, `size` bytes each.
inline std::string Records(std::initializer_list<std::uint32_t> values, int size = 4) {
  std::string bytes;
  for (std::uint32_t v : values)
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return bytes;
}

// A database with user file and scrambled file in one directory.
struct Loaded {
  TempDir dir;
  LocationDatabase db{dir.path()};
  void Load(const std::string& source, const std::string& userText = {}) {
    const std::string dbPath = dir.Write("86.dat", Compile(source));
    const std::string userPath =
        userText.empty() ? dir / "user.dat" : dir.Write("user.dat", PlainFile(U(userText)));
    ReloadDatabase(db, userPath, dbPath);
  }
  // The typing field's list, kept from one All() to the next.
  MatchList matches;
  std::string First(std::string_view number) { return S(db.LookupFirst(U(number))); }
  std::string All(std::string_view number) {
    db.LookupAll(U(number), matches);
    std::u16string joined;
    JoinMatches(matches, joined);
    return S(joined);
  }
};

}  // namespace zelkova::locdb::testing
