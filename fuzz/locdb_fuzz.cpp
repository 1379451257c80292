// Loads arbitrary bytes as a user file, as a scrambled database and as a
// record file, then looks numbers up in every mode. Nothing may crash, hang
// or read out of bounds.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "locdb/location_database.h"
#include "locdb/utf.h"

namespace {

const std::string& WorkDir() {
  static const std::string dir = [] {
    std::string pattern = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
    pattern += "/zelkova-fuzz-XXXXXX";
    const char* made = mkdtemp(pattern.data());
    if (!made) std::abort();
    return std::string(made) + "/";
  }();
  return dir;
}

void Write(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using zelkova::locdb::LocationDatabase;
  const std::string& dir = WorkDir();
  // The first half is the database, the second the user file; the whole input
  // doubles as the record file that database lines may name.
  const size_t half = size / 2;
  Write(dir + "86.dat", data, half);
  Write(dir + "user.dat", data + half, size - half);
  Write(dir + "r.bin", data, size);

  LocationDatabase db(dir);
  zelkova::locdb::ReloadDatabase(db, dir + "user.dat", dir + "86.dat");

  static const char16_t* const fixed[] = {u"0",
                                          u"010",
                                          u"0755",
                                          u"07551",
                                          u"13912345678",
                                          u"17951013912345678",
                                          u"+8613912345678",
                                          u"008675512345678",
                                          u"013912345678",
                                          u"1",
                                          u"12",
                                          u"120101199001011234",
                                          u"r.bin",
                                          u"a"};
  for (bool all : {false, true}) {
    for (const char16_t* n : fixed) db.Lookup(n, all);
    // Numbers from the input itself hit its own prefixes.
    for (size_t len = 1; len <= 24 && len * 2 <= size; len += 3) {
      std::u16string n;
      for (size_t i = 0; i < len; ++i)
        n.push_back(static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8)));
      db.Lookup(n, all);
      db.Lookup(zelkova::locdb::Utf8ToUtf16Lenient(
                    std::string_view(reinterpret_cast<const char*>(data), len)),
                all);
    }
    std::u16string joined;
    db.JoinMatches(joined);
    if (joined.size() > zelkova::locdb::MaxAnswerUnits) std::abort();
  }
  // An added entry of the number's own length answers before everything else.
  db.AddUserEntry(u"010", 3, u"x");
  if (db.loaded() && db.Lookup(u"010", false) != u"x") std::abort();
  return 0;
}
