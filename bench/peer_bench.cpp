// The shipped database side by side with what users would use instead, on
// the same million realistic numbers: libphonenumber's offline geocoder (with
// every number parsed beforehand, its best case) and a binary search over a
// sorted prefix table, the layout most phone-location readers use.
//
// Kinds of number: 0 the whole mix, 1 mobile, 2 fixed-line, 3 no place
// (service numbers), 4 abroad ("00" and nine digits), 5 kinds 3 and 4
// together, the "miss" kind of earlier runs.
//
// Usage: peer_bench APPDIR DATADIR [benchmark flags]
//   APPDIR holds 86.dat and its record file; DATADIR the tables in data/.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <phonenumbers/geocoding/phonenumber_offline_geocoder.h>
#include <phonenumbers/phonenumberutil.h>
#include <unicode/locid.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "locdb/location_database.h"

namespace {

using zelkova::locdb::LocationDatabase;
namespace pn = i18n::phonenumbers;

std::string gAppDir, gDataDir;
constexpr std::size_t NumberCount = 1'000'000;

std::vector<std::vector<std::string>> ReadTable(const std::string& path) {
  std::vector<std::vector<std::string>> rows;
  std::ifstream in(path);
  std::string line;
  bool header = true;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (header) {  // the column names
      header = false;
      continue;
    }
    std::vector<std::string> cells;
    std::stringstream s(line);
    for (std::string cell; std::getline(s, cell, '\t');) cells.push_back(cell);
    rows.push_back(std::move(cells));
  }
  return rows;
}

// Every number is kept in one buffer of its own encoding, so that no
// contender pays for fetching its input where the other reads it inline;
// each kind of number in a buffer of its own, read in order, so that fetching
// the next number of a rare kind is not a cache miss that the shorter lookup
// hides behind the one before it.
template <typename Char>
class Pool {
 public:
  void Add(std::basic_string_view<Char> s) {
    at_.push_back({units_.size(), s.size()});
    units_.append(s);
  }
  std::basic_string_view<Char> operator[](std::size_t i) const {
    return std::basic_string_view<Char>(units_).substr(at_[i].first, at_[i].second);
  }
  std::size_t size() const { return at_.size(); }

 private:
  std::basic_string<Char> units_;
  std::vector<std::pair<std::size_t, std::size_t>> at_;
};

struct Numbers {
  // Per kind (see the top of this file), in the order they were drawn.
  Pool<char> text[6];
  Pool<char16_t> utf16[6];
  // All numbers parsed, read by position: a geocoder lookup takes
  // microseconds, beside which a cache miss is nothing.
  std::vector<pn::PhoneNumber> parsed;
  std::size_t mobile = 0, fixed = 0, service = 0, abroad = 0;
  // Positions of the numbers of each kind (see the top of this file).
  std::vector<std::uint32_t> byKind[6];

  void Add(int kind, const std::string& n) {
    text[kind].Add(n);
    utf16[kind].Add(std::u16string(n.begin(), n.end()));
  }

  Numbers() {
    const auto segments = ReadTable(gDataDir + "/carrier-segments.tsv");
    const auto areas = ReadTable(gDataDir + "/areacodes.tsv");
    if (segments.empty() || areas.empty()) {
      std::cerr << "peer_bench: no tables in " << gDataDir << "\n";
      std::exit(2);
    }
    std::mt19937_64 rng(20261213);
    auto digits = [&](int count, char first = 0) {
      std::string s;
      if (first) s += first, --count;
      for (int i = 0; i < count; ++i) s += static_cast<char>('0' + rng() % 10);
      return s;
    };
    // Service numbers, which have no place, and "00" with nine digits: a
    // number from abroad, which has the country its first digits name (for
    // the engine; the table knows no countries).
    bool fromAbroad = false;
    auto miss = [&]() -> std::string {
      fromAbroad = false;
      switch (rng() % 4) {
        case 0:
          return "400" + digits(7);
        case 1:
          return "955" + digits(2);
        case 2:
          return "106" + digits(9);
        default:
          fromAbroad = true;
          return "00" + digits(9);
      }
    };
    for (std::size_t i = 0; i < NumberCount; ++i) {
      const unsigned kind = rng() % 100;
      std::string n;
      int k;
      if (kind < 60) {
        const std::string& seg = segments[rng() % segments.size()][0];
        n = seg + digits(11 - static_cast<int>(seg.size()));
        ++mobile, k = 1;
      } else if (kind < 85) {
        const auto& area = areas[rng() % areas.size()];
        const int local = area[1] == "11" ? 8 : 7 + static_cast<int>(rng() % 2);
        n = area[0] + digits(local, static_cast<char>('2' + rng() % 7));
        ++fixed, k = 2;
      } else {
        n = miss();
        k = fromAbroad ? 4 : 3;
        ++(fromAbroad ? abroad : service);
        byKind[5].push_back(static_cast<std::uint32_t>(i));
        Add(5, n);
      }
      byKind[0].push_back(static_cast<std::uint32_t>(i));
      byKind[k].push_back(static_cast<std::uint32_t>(i));
      Add(0, n);
      Add(k, n);
    }
    pn::PhoneNumberUtil* util = pn::PhoneNumberUtil::GetInstance();
    parsed.resize(text[0].size());
    for (std::size_t i = 0; i < text[0].size(); ++i) {
      util->Parse(std::string(text[0][i]), "CN", &parsed[i]);
    }
  }
};

Numbers& TheNumbers() {
  static Numbers n;
  return n;
}

// A sorted table of 7-digit mobile blocks and one of area codes, each
// pointing into a pool of answers, searched with std::lower_bound.
struct PrefixTable {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> mobile;  // block -> answer
  std::vector<std::pair<std::uint32_t, std::uint32_t>> areas;   // code -> answer
  std::vector<std::string> answers;

  PrefixTable() {
    for (const auto& row : ReadTable(gDataDir + "/mobile.tsv")) {
      answers.push_back(row[2] + row[3] + " " + row[4]);
      const auto index = static_cast<std::uint32_t>(answers.size() - 1);
      for (std::uint32_t b = std::stoul(row[0]); b <= std::stoul(row[1]); ++b) {
        mobile.emplace_back(b, index);
      }
    }
    for (const auto& row : ReadTable(gDataDir + "/areacodes.tsv")) {
      answers.push_back(row[2]);
      areas.emplace_back(std::stoul(row[0]), static_cast<std::uint32_t>(answers.size() - 1));
    }
    std::sort(mobile.begin(), mobile.end());
    std::sort(areas.begin(), areas.end());
  }

  static const std::string* Find(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& t,
                                 std::uint32_t key, const std::vector<std::string>& answers) {
    auto it = std::lower_bound(t.begin(), t.end(), std::make_pair(key, std::uint32_t{0}));
    return it != t.end() && it->first == key ? &answers[it->second] : nullptr;
  }

  const std::string* Lookup(std::string_view n) const {
    auto value = [&](std::size_t len) {
      std::uint32_t v = 0;
      for (std::size_t i = 0; i < len; ++i) v = v * 10 + static_cast<std::uint32_t>(n[i] - '0');
      return v;
    };
    if (n.size() == 11 && n[0] == '1') return Find(mobile, value(7), answers);
    if (n.size() >= 10 && n[0] == '0') {
      if (const std::string* a = Find(areas, value(4), answers)) return a;
      return Find(areas, value(3), answers);
    }
    return nullptr;
  }
};

long ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

void BM_Zelkova(benchmark::State& state) {
  const Numbers& n = TheNumbers();
  LocationDatabase db(gAppDir);
  zelkova::locdb::ReloadDatabase(db, gAppDir + "user.dat", gAppDir + "86.dat");
  const Pool<char16_t>& numbers = n.utf16[state.range(0)];
  std::size_t i = 0, answered = 0;
  std::u16string a;
  for (auto _ : state) {
    db.LookupFirst(numbers[i++ % numbers.size()], a);
    answered += !a.empty();
    benchmark::DoNotOptimize(a.data());
  }
  state.counters["answered"] = static_cast<double>(answered) / state.iterations();
}

void BM_LibphonenumberGeocoder(benchmark::State& state) {
  const Numbers& n = TheNumbers();
  pn::PhoneNumberOfflineGeocoder geocoder;
  const icu::Locale zh("zh");
  const auto& order = n.byKind[state.range(0)];
  std::size_t i = 0, answered = 0;
  for (auto _ : state) {
    const std::string a = geocoder.GetDescriptionForNumber(n.parsed[order[i++ % order.size()]], zh);
    answered += !a.empty();
    benchmark::DoNotOptimize(a.data());
  }
  state.counters["answered"] = static_cast<double>(answered) / state.iterations();
}

void BM_BinarySearchTable(benchmark::State& state) {
  const Numbers& n = TheNumbers();
  static const PrefixTable table;
  const Pool<char>& numbers = n.text[state.range(0)];
  std::size_t i = 0, answered = 0;
  for (auto _ : state) {
    const std::string* a = table.Lookup(numbers[i++ % numbers.size()]);
    answered += a != nullptr;
    benchmark::DoNotOptimize(a);
  }
  state.counters["answered"] = static_cast<double>(answered) / state.iterations();
}

// Loading the user file and the database, as the program does at start.
void BM_LoadShippedDatabase(benchmark::State& state) {
  for (auto _ : state) {
    LocationDatabase db(gAppDir);
    benchmark::DoNotOptimize(
        zelkova::locdb::ReloadDatabase(db, gAppDir + "user.dat", gAppDir + "86.dat"));
  }
}

// What one loaded database adds to the resident set, measured around the
// first load in this process (the files' pages were never touched before),
// and to the heap in use: the resident set also takes pages freed earlier.
void BM_ResidentMemoryOfLoadedDatabase(benchmark::State& state) {
  static long added = -1, heap = 0;
  static LocationDatabase* keep = nullptr;
  if (added < 0) {
    const long before = ResidentKilobytes();
    const auto heapBefore = static_cast<long>(mallinfo2().uordblks + mallinfo2().hblkhd);
    keep = new LocationDatabase(gAppDir);  // kept alive so its pages stay counted
    zelkova::locdb::ReloadDatabase(*keep, gAppDir + "user.dat", gAppDir + "86.dat");
    added = ResidentKilobytes() - before;
    heap = (static_cast<long>(mallinfo2().uordblks + mallinfo2().hblkhd) - heapBefore) / 1024;
  }
  for (auto _ : state) benchmark::DoNotOptimize(added);
  state.counters["added_KiB"] = static_cast<double>(added);
  state.counters["heap_KiB"] = static_cast<double>(heap);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: peer_bench APPDIR DATADIR [benchmark flags]\n";
    return 2;
  }
  gAppDir = std::string(argv[1]) + "/";
  gDataDir = argv[2];
  // Measured first, before anything else touches the database files.
  benchmark::RegisterBenchmark("ResidentMemoryOfLoadedDatabase", BM_ResidentMemoryOfLoadedDatabase)
      ->Iterations(1);
  benchmark::RegisterBenchmark("LoadShippedDatabase", BM_LoadShippedDatabase)
      ->Unit(benchmark::kMicrosecond);
  // Argument: the kind of number (see the top of this file).
  benchmark::RegisterBenchmark("Lookup/Zelkova", BM_Zelkova)->DenseRange(0, 5);
  benchmark::RegisterBenchmark("Lookup/BinarySearchTable", BM_BinarySearchTable)->DenseRange(0, 5);
  benchmark::RegisterBenchmark("Lookup/LibphonenumberGeocoder", BM_LibphonenumberGeocoder)
      ->DenseRange(0, 5);
  // The benchmark library reads its own flags after the two paths.
  argv[2] = argv[0];
  argc -= 2;
  argv += 2;
  benchmark::Initialize(&argc, argv);
  const Numbers& n = TheNumbers();
  std::printf("numbers: %zu (mobile %zu, fixed-line %zu, service %zu, from abroad %zu)\n",
              n.text[0].size(), n.mobile, n.fixed, n.service, n.abroad);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
