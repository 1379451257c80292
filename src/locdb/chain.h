// One chain of the index: the entries of one total length and prefix length.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zelkova::locdb {

// Exact prefixes are hashed, so that a chain of thousands of identity-card
// regions costs one probe instead of a walk. All prefixes of one chain have
// the same length, so a digit string is known by its value: numbers are
// matched without hashing or comparing text. Both kinds of list hold entry
// indices oldest first, and visiting merges them so that the newest matching
// entry still comes first.
class Chain {
 public:
  // The value of a string of decimal digits, or nothing for any other text.
  static std::optional<std::uint64_t> DigitValue(std::u16string_view text) {
    if (text.empty() || text.size() > 19) return std::nullopt;
    std::uint64_t v = 0;
    for (char16_t c : text) {
      if (c < u'0' || c > u'9') return std::nullopt;
      v = v * 10 + (c - u'0');
    }
    return v;
  }

  void AddExact(std::u16string_view start, std::uint32_t index) {
    if (std::optional<std::uint64_t> v = DigitValue(start)) {
      exactNumbers_[*v].push_back(index);
    } else {
      exactTexts_[std::u16string(start)].push_back(index);
    }
  }
  void AddRange(std::u16string_view start, std::u16string_view end, std::uint32_t index) {
    Range r{index, false, 0, 0};
    const std::optional<std::uint64_t> lo = DigitValue(start), hi = DigitValue(end);
    // Equal-length digit strings compare like their values.
    if (lo && hi && start.size() == end.size()) r = Range{index, true, *lo, *hi};
    ranges_.push_back(r);
  }
  void Clear() {
    exactNumbers_.clear();
    exactTexts_.clear();
    ranges_.clear();
  }

  // Calls visit(index) for every entry that matches `key`, newest first,
  // until visit returns false. `keyValue` is DigitValue(key);
  // `inRange(index)` compares a range entry's text with the key.
  template <typename InRange, typename Visit>
  void ForEachMatch(std::u16string_view key, std::optional<std::uint64_t> keyValue, InRange inRange,
                    Visit visit) const {
    const std::vector<std::uint32_t>* exact = nullptr;
    if (keyValue) {
      if (auto it = exactNumbers_.find(*keyValue); it != exactNumbers_.end()) exact = &it->second;
    } else if (!exactTexts_.empty()) {
      if (auto it = exactTexts_.find(key); it != exactTexts_.end()) exact = &it->second;
    }
    std::size_t e = exact ? exact->size() : 0;
    std::size_t r = ranges_.size();
    auto covers = [&](const Range& range) {
      if (range.numeric && keyValue) return range.low <= *keyValue && *keyValue <= range.high;
      return inRange(range.index);
    };
    auto skipRanges = [&] {
      while (r > 0 && !covers(ranges_[r - 1])) --r;
    };
    skipRanges();
    while (e > 0 || r > 0) {
      std::uint32_t index;
      if (r > 0 && (e == 0 || ranges_[r - 1].index > (*exact)[e - 1])) {
        index = ranges_[--r].index;
        skipRanges();
      } else {
        index = (*exact)[--e];
      }
      if (!visit(index)) return;
    }
  }

 private:
  struct Range {
    std::uint32_t index;
    bool numeric;
    std::uint64_t low, high;
  };
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view s) const {
      return std::hash<std::u16string_view>{}(s);
    }
  };
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> exactNumbers_;
  std::unordered_map<std::u16string, std::vector<std::uint32_t>, TextHash, std::equal_to<>>
      exactTexts_;
  std::vector<Range> ranges_;
};

}  // namespace zelkova::locdb
