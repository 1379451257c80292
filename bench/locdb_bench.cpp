// First-match lookups and loading over a database shaped like the shipped
// one: a record file for every 7-digit mobile block, a few hundred area codes
// and a few thousand identity-card regions described in the database file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "locdb/database_source.h"
#include "locdb/location_database.h"

namespace {

using zelkova::locdb::LocationDatabase;

// Builds a throwaway database directory and the numbers to query it with. Both random sequences
// start from a fixed seed, so runs on one standard library repeat the same queries.
struct Fixture {
  std::string dir;
  std::vector<std::u16string> mobile, fixed, misses;

  Fixture() {
    // mkdtemp overwrites the X's in place, so the pattern must be a writable string.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "zelkova-bench-XXXXXX").string();
    dir = std::string(mkdtemp(pattern.data())) + "/";
    std::string source = ";基准测试库\n[province]\n";
    for (int p = 0; p < 34; ++p) source += "省" + std::to_string(p) + "\n";
    source += "[city]\n";
    for (int c = 0; c < 400; ++c) source += "市" + std::to_string(c) + "\n";
    source += "[card]\n 中国移动\n 中国联通\n 中国电信\n 中国广电\n[content]\n";
    std::mt19937 rng(7);
    // 330 codes from 010 to 0997. The second field equals the length of the number built below:
    // 010 plus eight digits gives 11, 0100 plus eight gives 12.
    for (int code = 10; code < 1000; code += 3) {
      const std::string prefix = "0" + std::to_string(code);
      source += prefix + ":" + (prefix.size() == 3 ? "11" : "12") + ":某省某市" + prefix + "\n";
      fixed.push_back(std::u16string(prefix.begin(), prefix.end()) + u"12345678");
    }
    for (int region = 110000; region < 660000; region += 190) {
      source += std::to_string(region) + ":18:某省某市某县\n";
    }
    // The range covers 700,000 blocks, one for each record written below; change the two together.
    source += "[binfile]\n1300000-1999999:11:mobile.bin:0:4:6:9:3\n";
    std::ofstream(dir + "86.dat", std::ios::binary) << zelkova::locdb::CompileSource(source).output;
    std::string records;
    for (int i = 0; i < 700000; ++i) {
      // One-based indexes packed as province in bits 0-5, city in bits 6-14 and card from bit 15,
      // matching the 6:9:3 above. For i = 0 that is 1 + 64 + 32768 = 0x8041, stored low byte first
      // as 41 80 00 00.
      const std::uint32_t v = (1 + i % 34) | ((1 + i % 400) << 6) | ((1 + i % 4) << 15);
      for (int b = 0; b < 4; ++b) records.push_back(static_cast<char>(v >> (8 * b)));
    }
    std::ofstream(dir + "mobile.bin", std::ios::binary) << records;
    // The first seven digits fall within 1300000-1999999, so every mobile number has a record.
    std::uniform_int_distribution<long long> m(13000000000LL, 19999999999LL);
    for (int i = 0; i < 4096; ++i) {
      const std::string s = std::to_string(m(rng));
      mobile.emplace_back(s.begin(), s.end());
      // Eleven digits like a mobile number, but no area code above starts with 00 and no region or
      // block with 0.
      const std::string miss = "0000" + std::to_string(m(rng)).substr(0, 7);
      misses.emplace_back(miss.begin(), miss.end());
    }
  }
  ~Fixture() { std::filesystem::remove_all(dir); }
};

Fixture& Data() {
  static Fixture f;
  return f;
}

// Constructing db calls Data() first, so at exit db is destroyed before the fixture deletes its
// directory.
LocationDatabase& Loaded() {
  static LocationDatabase db(Data().dir);
  static const bool once =
      zelkova::locdb::ReloadDatabase(db, Data().dir + "user.dat", Data().dir + "86.dat");
  (void)once;
  return db;
}

// First-match lookups into one reused answer, as a batch runs them.
void Lookups(benchmark::State& state, const std::vector<std::u16string>& numbers) {
  // Fetched before the loop so that building the fixture and loading are not timed.
  const LocationDatabase& db = Loaded();
  std::size_t i = 0, answered = 0;
  std::u16string answer;
  for (auto _ : state) {
    db.LookupFirst(numbers[i++ % numbers.size()], answer);
    answered += !answer.empty();
    benchmark::DoNotOptimize(answer.data());
  }
  // The share of lookups that gave a non-empty answer, from 0 to 1.
  state.counters["answered"] =
      benchmark::Counter(static_cast<double>(answered) / static_cast<double>(state.iterations()));
}

void BM_LookupMobileRecord(benchmark::State& s) { Lookups(s, Data().mobile); }
void BM_LookupFixedLineText(benchmark::State& s) { Lookups(s, Data().fixed); }
void BM_LookupMiss(benchmark::State& s) { Lookups(s, Data().misses); }

// A fresh answer per lookup, as a call's popup asks for it.
void BM_LookupMobileRecordNewAnswer(benchmark::State& state) {
  const LocationDatabase& db = Loaded();
  std::size_t i = 0;
  for (auto _ : state) {
    const std::u16string answer = db.LookupFirst(Data().mobile[i++ % Data().mobile.size()]);
    benchmark::DoNotOptimize(answer.data());
  }
}

// The typing field: every leading part of a number in turn, on one list.
void BM_LookupAllWhileTyping(benchmark::State& state) {
  const LocationDatabase& db = Loaded();
  zelkova::locdb::MatchList matches;
  std::size_t i = 0, typed = 0;
  for (auto _ : state) {
    const std::u16string& number = Data().fixed[i % Data().fixed.size()];
    // For 01012345678 eleven passes look up 0, 01 and so on to the whole number; the twelfth
    // clears the list and starts the next number at one digit.
    if (++typed > number.size()) {
      typed = 1, ++i;
      matches.Clear();
    }
    db.LookupAll(std::u16string_view(number).substr(0, typed), matches);
    benchmark::DoNotOptimize(matches.items().data());
  }
}

void BM_LoadDatabase(benchmark::State& state) {
  for (auto _ : state) {
    // Constructing and destroying the database are timed along with the load.
    LocationDatabase db(Data().dir);
    benchmark::DoNotOptimize(
        zelkova::locdb::ReloadDatabase(db, Data().dir + "user.dat", Data().dir + "86.dat"));
  }
}

BENCHMARK(BM_LookupMobileRecord);
BENCHMARK(BM_LookupFixedLineText);
BENCHMARK(BM_LookupMiss);
BENCHMARK(BM_LookupMobileRecordNewAnswer);
BENCHMARK(BM_LookupAllWhileTyping);
BENCHMARK(BM_LoadDatabase)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
