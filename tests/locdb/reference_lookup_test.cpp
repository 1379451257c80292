// The real lookup against the plain scan, on random databases and random
// numbers, in both modes.
#include "reference_lookup.h"

#include <gtest/gtest.h>

#include <random>

#include "fixture.h"
#include "table_rows.h"

namespace zelkova::locdb::testing {
namespace {
using testing::PrintTo;

// What the random databases are made of.
struct Shape {
  const char* name;
  int entries;        // entry lines per database
  int rangePercent;   // of entry lines that are ranges
  int textPercent;    // of prefixes that hold a letter
  int recordPercent;  // of lines that are record-file lines
  std::size_t stems;  // distinct numbers the prefixes are cut from
  std::size_t maxStemLength;
};

class Generator {
 public:
  Generator(const Shape& shape, unsigned seed) : shape_(shape), rng_(seed) {
    for (std::size_t i = 0; i < shape.stems; ++i) {
      stems_.push_back(Digits(1 + Below(shape.maxStemLength)));
    }
  }

  std::size_t Below(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_);
  }
  bool Percent(int p) { return static_cast<int>(Below(100)) < p; }
  std::string Digits(std::size_t count) {
    std::string s;
    while (s.size() < count) s += static_cast<char>('0' + Below(10));
    return s;
  }

  // A prefix cut from a stem, now and then with a letter in it.
  std::string Prefix(bool digitsOnly = false) {
    const std::string& stem = stems_[Below(stems_.size())];
    std::string p = stem.substr(0, 1 + Below(stem.size()));
    if (!digitsOnly && Percent(shape_.textPercent)) p[Below(p.size())] = "ax"[Below(2)];
    return p;
  }
  // An end for a range from `start`: mostly of equal length, now and then
  // any other prefix (shorter, longer, or below the start).
  std::string End(const std::string& start) {
    if (Percent(10)) return Prefix();
    std::string end = start;
    for (std::size_t i = Below(end.size()); i < end.size(); ++i) {
      if (end[i] >= '0' && end[i] <= '9') end[i] = static_cast<char>('0' + Below(10));
    }
    return end;
  }
  std::string TotalLength(std::size_t prefixLength) {
    // Around the prefix's stem length, now and then beyond the index.
    if (Percent(3)) return "";
    if (Percent(5)) return std::to_string(Below(30));
    return std::to_string(prefixLength + Below(22 - std::min<std::size_t>(prefixLength, 21)));
  }

  std::string EntryLine(int index, bool record) {
    std::string start = Prefix(record);
    std::string line = start;
    if (record || Percent(shape_.rangePercent)) {
      std::string end = End(start);
      if (end < start && Percent(80)) std::swap(start, end);
      line = start + "-" + end;
    }
    const std::string total = TotalLength(start.size());
    if (total.empty()) return line;  // an entry in no chain
    line += ":" + total;
    if (record) {
      line += ":" + std::string(Percent(90) ? "r.bin" : "missing.bin") + ":" +
              std::to_string(static_cast<int>(Below(64)) - 8) + ":" + std::to_string(Below(6)) +
              ":" + std::to_string(Below(5)) + ":" + std::to_string(Below(5)) + ":" +
              std::to_string(Below(5));
    } else if (Percent(95)) {
      line += ":d" + std::to_string(index);
    }
    return line;
  }

  // A number as it would be looked up: a stem or part of it, sometimes with
  // the prefixes that normalisation drops.
  std::u16string Number() {
    std::string n = stems_[Below(stems_.size())];
    n = n.substr(0, 1 + Below(n.size()));
    if (Percent(10)) n += Digits(Below(4));
    if (Percent(5)) n[Below(n.size())] = "ax"[Below(2)];
    switch (Below(12)) {
      case 0:
        n = "+86" + n;
        break;
      case 1:
        n = "0086" + n;
        break;
      case 2:
        n = "17951" + n;
        break;
      case 3:
        n = "0" + n;
        break;
      default:
        break;
    }
    return std::u16string(n.begin(), n.end());
  }

 private:
  const Shape& shape_;
  std::mt19937 rng_;
  std::vector<std::string> stems_;
};

// Loads a random user file and a random scrambled database with a record
// file, then adds a few entries as the add-data dialog does.
void LoadRandom(Loaded& l, Generator& g, const Shape& shape) {
  std::string records;
  for (int i = 0; i < 600; ++i) records += static_cast<char>(g.Below(256));
  l.dir.Write("r.bin", records);
  std::string user;
  std::vector<std::u16string> db = {u";t",     u"[province]", u"甲", u"乙",     u"",
                                    u"[city]", u"丙",         u"丁", u"[card]", u" 移动"};
  int index = 0;
  for (int i = 0; i < shape.entries; ++i) {
    const bool record = g.Percent(shape.recordPercent);
    const std::string line = g.EntryLine(++index, record);
    if (record) {
      db.push_back(u"[binfile]");
      db.push_back(U(line));
    } else if (g.Percent(40)) {
      user += "\r\n" + line;
    } else {
      db.push_back(u"[content]");
      db.push_back(U(line));
    }
  }
  l.dir.Write("user.dat", PlainFile(U(user)));
  l.dir.Write("86.dat", EncodeDatabase(db, false));
  ASSERT_TRUE(ReloadDatabase(l.db, l.dir / "user.dat", l.dir / "86.dat"));
  for (int i = 0; i < 3; ++i) {
    const std::string prefix = g.Prefix();
    l.db.AddUserEntry(U(prefix), static_cast<int>(prefix.size() + g.Below(4)),
                      U("added" + std::to_string(i)));
  }
}

class ReferenceLookup : public ::testing::TestWithParam<Shape> {};

TEST_P(ReferenceLookup, AgreesOnRandomDatabasesInBothModes) {
  const Shape& shape = GetParam();
  for (unsigned seed = 1; seed <= 25; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Generator g(shape, seed);
    Loaded l;
    LoadRandom(l, g, shape);
    reference::List expected;
    std::size_t answered = 0;
    for (int i = 0; i < 400; ++i) {
      const std::u16string number = g.Number();
      const std::u16string first = l.db.LookupFirst(number);
      ASSERT_EQ(S(first), S(reference::First(l.db, number))) << "first match of " << S(number);
      answered += !first.empty();
      // The typing list, carried from number to number and cleared now and then.
      if (g.Percent(15)) {
        l.matches.Clear();
        expected.clear();
      }
      l.db.LookupAll(number, l.matches);
      reference::All(l.db, number, expected);
      ASSERT_EQ(reference::Items(l.matches).size(), l.matches.items().size()) << "one per length";
      ASSERT_TRUE(
          std::is_sorted(l.matches.items().begin(), l.matches.items().end(),
                         [](const MatchItem& a, const MatchItem& b) { return a.key < b.key; }));
      ASSERT_EQ(reference::Items(l.matches), expected) << "all matches of " << S(number);
    }
    // The numbers were drawn to hit: a comparison of empty answers proves little.
    EXPECT_GT(answered, 40u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ReferenceLookup,
    ::testing::Values(
        // Few stems, many entries: long chains, equal prefixes, newest-first order.
        Shape{"Crowded", 300, 20, 0, 5, 6, 12},
        Shape{"RangesAcrossPrefixLengths", 150, 70, 0, 10, 20, 19},
        Shape{"TextPrefixesAndTextRanges", 150, 40, 30, 0, 15, 10},
        Shape{"RecordFiles", 120, 20, 5, 50, 10, 11}, Shape{"LongNumbers", 150, 30, 5, 10, 30, 21}),
    ::zelkova::testing::RowName());

}  // namespace
}  // namespace zelkova::locdb::testing
