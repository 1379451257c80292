// The lookup written the slow, obvious way: a scan of every entry in the order
// the lookup promises. The index prunes chains, columns and rows and hashes
// prefixes; the tests and the fuzzer check it against this scan.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "locdb/location_database.h"

namespace zelkova::locdb::reference {

inline bool Matches(const LocationEntry& e, std::u16string_view key) {
  if (!e.end) return e.start == key;
  // Unit by unit as unsigned numbers, the shorter text first on a tie.
  return std::u16string_view(e.start) <= key && key <= std::u16string_view(*e.end);
}

// Calls visit(entry, key) for every entry that matches `number`, until it
// returns false: prefix lengths from the number's length down to 1; for each,
// total lengths from the number's length up to 19; among those, the newest
// entry first.
template <typename Visit>
void Scan(const LocationDatabase& db, std::u16string_view number, Visit visit) {
  if (!db.loaded() || number.empty()) return;
  const LocationDatabase::Normalised normalised = LocationDatabase::Normalise(number);
  const std::size_t n = normalised.length;
  if (n >= static_cast<std::size_t>(IndexSize)) return;
  const auto& entries = db.entries();
  for (std::size_t p = n; p >= 1; --p) {
    const std::u16string_view key = normalised.key().substr(0, p);
    // Every match of this prefix length, newest first, then ordered by total
    // length without disturbing that.
    std::vector<const LocationEntry*> found;
    for (std::size_t i = entries.size(); i-- > 0;) {
      const LocationEntry& e = entries[i];
      if (e.prefixLength == p && e.totalLength >= n && e.totalLength < IndexSize &&
          Matches(e, key)) {
        found.push_back(&e);
      }
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const LocationEntry* a, const LocationEntry* b) {
                       return a->totalLength < b->totalLength;
                     });
    for (const LocationEntry* e : found) {
      if (!visit(*e, key)) return;
    }
  }
}

// First-match mode: the first matching entry answers, or nothing does.
inline std::u16string First(const LocationDatabase& db, std::u16string_view number) {
  std::u16string answer;
  Scan(db, number, [&](const LocationEntry& e, std::u16string_view key) {
    if (!db.ResolveEntry(e, key, answer)) answer.clear();
    return false;
  });
  return answer;
}

// The typing field's list: total length -> the first text recorded for it.
using List = std::map<std::int32_t, std::u16string>;

inline void All(const LocationDatabase& db, std::u16string_view number, List& list) {
  if (!db.loaded() || number.empty()) return;
  std::u16string answer;
  Scan(db, number, [&](const LocationEntry& e, std::u16string_view key) {
    if (db.ResolveEntry(e, key, answer)) list.emplace(e.totalLength, answer);
    return true;
  });
  const auto n = static_cast<std::int32_t>(LocationDatabase::Normalise(number).length);
  list.erase(list.begin(), list.lower_bound(n));
}

inline List Items(const MatchList& matches) {
  List out;
  for (const MatchItem& item : matches.items()) out.emplace(item.key, item.text);
  return out;
}

}  // namespace zelkova::locdb::reference
