// Loads arbitrary bytes as a user file, as a scrambled database and as a
// record file, then looks numbers up in both modes. Nothing may crash, hang
// or read out of bounds, and every answer must be the one that a plain scan
// of every entry gives.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "../tests/locdb/reference_lookup.h"
#include "locdb/location_database.h"
#include "locdb/utf.h"
#include "work_dir.h"

namespace {

void Write(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

[[noreturn]] void Mismatch(const char* mode, std::u16string_view number) {
  std::fprintf(stderr, "%s of \"%s\" differs from the plain scan\n", mode,
               zelkova::locdb::Utf16ToUtf8(number).c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using zelkova::locdb::LocationDatabase;
  const std::string& dir = FuzzWorkDir();
  // The first half is the database, the second the user file; the whole input
  // doubles as the record file that database lines may name.
  const size_t half = size / 2;
  Write(dir + "86.dat", data, half);
  Write(dir + "user.dat", data + half, size - half);
  Write(dir + "r.bin", data, size);

  LocationDatabase db(dir);
  zelkova::locdb::LoadFailure failure;
  zelkova::locdb::ReloadDatabase(db, dir + "user.dat", dir + "86.dat", &failure);
  // Every entry sits in the chain of its own prefix length: a prefix too
  // long for its eight-bit length fails the load instead.
  for (const zelkova::locdb::LocationEntry& entry : db.entries()) {
    if (entry.prefixLength != entry.start.size()) {
      std::fprintf(stderr, "an entry of %zu units filed under %d\n", entry.start.size(),
                   int(entry.prefixLength));
      std::abort();
    }
  }
  if (failure.reason != zelkova::locdb::LoadFailure::Reason::None && failure.line < 0) {
    std::abort();
  }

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
  // Every lookup is checked against the plain scan of every entry, in both
  // modes, with the typing list carried from number to number.
  namespace reference = zelkova::locdb::reference;
  zelkova::locdb::MatchList matches;
  reference::List expected;
  auto check = [&](std::u16string_view n) {
    if (db.LookupFirst(n) != reference::First(db, n)) Mismatch("first match", n);
    db.LookupAll(n, matches);
    reference::All(db, n, expected);
    if (reference::Items(matches) != expected) Mismatch("all matches", n);
    std::u16string joined;
    zelkova::locdb::JoinMatches(matches, joined);
    if (joined.size() > zelkova::locdb::MaxAnswerUnits) std::abort();
  };
  for (const char16_t* n : fixed) check(n);
  // Numbers from the input itself, as units and as UTF-8.
  for (size_t len = 1; len <= 24 && len * 2 <= size; len += 3) {
    std::u16string n;
    for (size_t i = 0; i < len; ++i)
      n.push_back(static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8)));
    check(n);
    check(zelkova::locdb::Utf8ToUtf16Lenient(
        std::string_view(reinterpret_cast<const char*>(data), len)));
  }
  // Numbers made from the entries that loaded, so that most of them match.
  const auto& entries = db.entries();
  for (size_t i = 0; i < entries.size() && i < 64; i += 1 + entries.size() / 16) {
    const zelkova::locdb::LocationEntry& e = entries[i];
    std::u16string whole = e.start;
    if (whole.size() < e.totalLength) whole.resize(e.totalLength, u'5');
    check(e.start);
    check(whole);
    check(e.start + u"0");
    if (e.end) check(*e.end);
  }
  // An added entry of the number's own length answers before everything else.
  db.AddUserEntry(u"010", 3, u"x");
  if (db.loaded() && db.LookupFirst(u"010") != u"x") std::abort();
  return 0;
}
