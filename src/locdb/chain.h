// One chain of the index: the entries of one total length and prefix length.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zelkova::locdb {

// Exact prefixes are hashed, so that a chain of thousands of identity-card
// regions costs one probe instead of a walk; ranges are few and scanned.
// Both lists hold entry indices oldest first, and visiting merges them so
// that the newest matching entry still comes first.
class Chain {
 public:
  void AddExact(std::u16string_view start, std::uint32_t index) {
    exact_[std::u16string(start)].push_back(index);
  }
  void AddRange(std::uint32_t index) { ranges_.push_back(index); }
  void Clear() {
    exact_.clear();
    ranges_.clear();
  }
  bool empty() const { return exact_.empty() && ranges_.empty(); }

  // Calls visit(index) for every entry that matches `key`, newest first,
  // until visit returns false. `inRange(index)` tells whether a range entry
  // covers the key.
  template <typename InRange, typename Visit>
  void ForEachMatch(std::u16string_view key, InRange inRange, Visit visit) const {
    const std::vector<std::uint32_t>* exact = nullptr;
    if (!exact_.empty()) {
      if (auto it = exact_.find(key); it != exact_.end()) exact = &it->second;
    }
    std::size_t e = exact ? exact->size() : 0;
    std::size_t r = ranges_.size();
    auto skipRanges = [&] {
      while (r > 0 && !inRange(ranges_[r - 1])) --r;
    };
    skipRanges();
    while (e > 0 || r > 0) {
      std::uint32_t index;
      if (r > 0 && (e == 0 || ranges_[r - 1] > (*exact)[e - 1])) {
        index = ranges_[--r];
        skipRanges();
      } else {
        index = (*exact)[--e];
      }
      if (!visit(index)) return;
    }
  }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view s) const {
      return std::hash<std::u16string_view>{}(s);
    }
  };
  std::unordered_map<std::u16string, std::vector<std::uint32_t>, Hash, std::equal_to<>> exact_;
  std::vector<std::uint32_t> ranges_;
};

}  // namespace zelkova::locdb
