// One chain of the index: the entries of one total length and prefix length.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "locdb/fields.h"

namespace zelkova::locdb {

// Exact prefixes are hashed, so that a chain of thousands of identity-card
// regions costs one probe instead of a walk. All prefixes of one chain have
// the same length, so a digit string is known by its value: numbers are
// matched without hashing or comparing text. Both kinds of list hold entry
// indices oldest first, and visiting merges them so that the newest matching
// entry still comes first.
class Chain {
 public:
  void AddExact(std::u16string_view start, std::uint32_t index) {
    // Entries with the same prefix: the newest is found first, each one
    // remembers the one before it.
    std::optional<std::uint32_t> before;
    if (std::optional<std::uint64_t> v = DigitValue(start)) {
      before = numbers_.Replace(*v, start.size(), index);
    } else if (auto [it, added] = texts_.try_emplace(std::u16string(start), index); !added) {
      before = std::exchange(it->second, index);
    }
    if (before) older_[index] = *before;
  }
  void AddRange(std::u16string_view start, std::u16string_view end, std::uint32_t index) {
    Range r{index, false, 0, 0};
    const std::optional<std::uint64_t> lo = DigitValue(start), hi = DigitValue(end);
    // Equal-length digit strings compare like their values.
    if (lo && hi && start.size() == end.size()) {
      r = Range{index, true, *lo, *hi};
      lowest_ = std::min(lowest_, *lo);
      highest_ = std::max(highest_, *hi);
    } else {
      allRangesNumeric_ = false;
    }
    ranges_.push_back(r);
  }
  // Sorts the numeric ranges by their low bound, so that a number finds the
  // one range that can hold it by bisection, when no two of them overlap, and
  // moves prefixes of small values into a plain array. Ranges added
  // afterwards are scanned as before until the next call.
  void Index() {
    numbers_.MoveSmallValuesToArray();
    byLow_.clear();
    indexed_ = 0;
    if (!allRangesNumeric_ || ranges_.size() < 2) return;
    byLow_.resize(ranges_.size());
    for (std::uint32_t i = 0; i < byLow_.size(); ++i) byLow_[i] = i;
    std::sort(byLow_.begin(), byLow_.end(),
              [&](std::uint32_t a, std::uint32_t b) { return ranges_[a].low < ranges_[b].low; });
    for (std::size_t i = 1; i < byLow_.size(); ++i) {
      if (ranges_[byLow_[i - 1]].high >= ranges_[byLow_[i]].low) {
        byLow_.clear();
        return;
      }
    }
    indexed_ = ranges_.size();
  }
  // For a chain of nothing but numeric ranges that Index sorted, none
  // added since: the entry of the one range holding `value`, the chain's only
  // match for a key of that value. None for every other chain.
  std::optional<std::uint32_t> SortedRangeHolding(std::uint64_t value) const {
    if (indexed_ == 0 || indexed_ != ranges_.size() || !numbers_.empty()) return std::nullopt;
    return IndexedRangeHolding(value);
  }
  // Whether a key of digits is matched by its value alone: no range to
  // merge with. Then its first match is the newest entry of the value.
  bool MatchesByValueAlone() const { return ranges_.empty(); }
  std::optional<std::uint32_t> NewestOfValue(std::uint64_t value) const {
    return numbers_.Find(value);
  }
  // Whether a key that is not all digits can match: a text prefix or a range
  // (whose bounds are compared with it as text).
  bool MayMatchText() const { return !texts_.empty() || !ranges_.empty(); }
  // Whether FirstOfValue finds the first match of a key of digits: when the
  // chain holds no ranges, or only ranges that Index sorted, none added since.
  bool FindsFirstByValue() const { return indexed_ == ranges_.size(); }
  // The entry ForEachMatch visits first for a key of value `value`, while
  // FindsFirstByValue: the newer of the prefix's newest entry and the one
  // range that can hold the value.
  std::optional<std::uint32_t> FirstOfValue(std::uint64_t value) const {
    const std::optional<std::uint32_t> exact = NewestOfValue(value);
    if (indexed_ == 0) return exact;
    const std::optional<std::uint32_t> range = IndexedRangeHolding(value);
    if (!exact) return range;
    return range && *range > *exact ? range : exact;
  }
  void Clear() {
    byLow_.clear();
    indexed_ = 0;
    numbers_.Clear();
    texts_.clear();
    older_.clear();
    ranges_.clear();
    allRangesNumeric_ = true;
    lowest_ = UINT64_MAX;
    highest_ = 0;
  }

  // Calls visit(index) for every entry that matches `key`, newest first,
  // until visit returns false. `keyValue` is DigitValue(key);
  // `inRange(index)` compares a range entry's text with the key.
  template <typename InRange, typename Visit>
  void ForEachMatch(std::u16string_view key, std::optional<std::uint64_t> keyValue, InRange inRange,
                    Visit visit) const {
    if (keyValue && ranges_.empty()) {
      // Digit prefixes only (a text prefix never equals digits): no merge.
      for (std::optional<std::uint32_t> at = numbers_.Find(*keyValue); at; at = Older(*at)) {
        if (!visit(*at)) return;
      }
      return;
    }
    if (keyValue && indexed_ == ranges_.size() && indexed_ != 0) {
      // Ranges that never overlap: the one with the greatest low bound not
      // above the number is the only one that can hold it.
      std::optional<std::uint32_t> range = IndexedRangeHolding(*keyValue);
      NewestFirst(
          numbers_.Find(*keyValue), [&] { return std::exchange(range, std::nullopt); }, visit);
      return;
    }
    std::optional<std::uint32_t> exact;
    if (keyValue) {
      exact = numbers_.Find(*keyValue);
    } else if (!texts_.empty()) {
      if (auto it = texts_.find(key); it != texts_.end()) exact = it->second;
    }
    std::size_t r = ranges_.size();
    // Numbers outside every range skip the scan.
    if (allRangesNumeric_ && keyValue && (*keyValue < lowest_ || *keyValue > highest_)) r = 0;
    auto covers = [&](const Range& range) {
      if (range.numeric && keyValue) return range.low <= *keyValue && *keyValue <= range.high;
      return inRange(range.index);
    };
    // Ranges are kept oldest first: scanned from the end, newest first.
    auto nextRange = [&]() -> std::optional<std::uint32_t> {
      while (r > 0) {
        const Range& range = ranges_[--r];
        if (covers(range)) return range.index;
      }
      return std::nullopt;
    };
    NewestFirst(exact, nextRange, visit);
  }

 private:
  // The entry of the one sorted range holding `value`, if any: the last
  // range whose low bound is not above it, found by halving without
  // branches. Only while the ranges are indexed (two or more of them).
  std::optional<std::uint32_t> IndexedRangeHolding(std::uint64_t value) const {
    const std::uint32_t* at = byLow_.data();
    for (std::size_t count = byLow_.size(); count > 1; count -= count / 2) {
      at = ranges_[at[count / 2]].low <= value ? at + count / 2 : at;
    }
    const Range& range = ranges_[*at];
    return range.low <= value && value <= range.high ? std::optional<std::uint32_t>(range.index)
                                                     : std::nullopt;
  }
  // Visits the entries of a prefix (`exact` and those older than it) and the
  // ranges covering the key (`nextRange`, newest first) in one order, newest
  // first, until visit returns false.
  template <typename NextRange, typename Visit>
  void NewestFirst(std::optional<std::uint32_t> exact, NextRange nextRange, Visit& visit) const {
    std::optional<std::uint32_t> range = nextRange();
    while (exact || range) {
      std::uint32_t index;
      if (range && (!exact || *range > *exact)) {
        index = *range;
        range = nextRange();
      } else {
        index = *exact;
        exact = Older(index);
      }
      if (!visit(index)) return;
    }
  }
  static std::uint64_t Pow10(std::size_t n) {
    std::uint64_t p = 1;
    while (n-- > 0) p *= 10;
    return p;
  }

  // Open addressing over digit values: one probe is one cache line, where a
  // node-based map would chase pointers for every prefix length tried.
  // Prefixes of up to DirectDigits digits (area codes) are looked up by
  // value in a plain array instead.
  class NumberTable {
   public:
    static constexpr std::size_t DirectDigits = 4;
    // Makes `index` the newest entry of `key` (a value of `digits` digits);
    // returns the one it replaces.
    std::optional<std::uint32_t> Replace(std::uint64_t key, std::size_t digits,
                                         std::uint32_t index) {
      if (direct_.empty() && size_ == 0 && digits <= DirectDigits) {
        direct_.assign(Pow10(digits), 0);
      }
      // Every value the array can hold is kept there, so Find looks nowhere else.
      if (key < direct_.size()) {
        const std::uint32_t before = std::exchange(direct_[key], index + 1);
        return before ? std::optional<std::uint32_t>(before - 1) : std::nullopt;
      }
      if ((size_ + 1) * 2 > slots_.size()) Grow();
      Slot& slot = slots_[Probe(key)];
      if (!slot.used) {
        slot = Slot{key, index, 1};
        ++size_;
        return std::nullopt;
      }
      return std::exchange(slot.newest, index);
    }
    // Puts every value into a plain array, when the greatest is small and the
    // values are not too sparse: prefixes with leading zeros ("00" and a
    // country code) are then found like area codes, without probing.
    void MoveSmallValuesToArray() {
      if (!direct_.empty() || size_ == 0) return;
      std::uint64_t highest = 0;
      for (const Slot& s : slots_) {
        if (s.used) highest = std::max(highest, s.key);
      }
      if (highest >= Pow10(DirectDigits) || highest >= 128 * size_) return;
      direct_.assign(highest + 1, 0);
      for (const Slot& s : slots_) {
        if (s.used) direct_[s.key] = s.newest + 1;
      }
      slots_ = std::vector<Slot>();
      size_ = 0;
    }
    std::optional<std::uint32_t> Find(std::uint64_t key) const {
      if (key < direct_.size()) {
        const std::uint32_t at = direct_[key];
        return at ? std::optional<std::uint32_t>(at - 1) : std::nullopt;
      }
      if (size_ == 0) return std::nullopt;
      const Slot& slot = slots_[Probe(key)];
      return slot.used ? std::optional<std::uint32_t>(slot.newest) : std::nullopt;
    }
    bool empty() const { return size_ == 0 && direct_.empty(); }
    void Clear() {
      slots_.clear();
      direct_.clear();
      size_ = 0;
    }

   private:
    struct Slot {
      std::uint64_t key;
      std::uint32_t newest;
      std::uint32_t used;
    };
    // The slot that holds `key`, or the free one where it would go.
    std::size_t Probe(std::uint64_t key) const {
      const std::size_t mask = slots_.size() - 1;
      std::size_t i = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
      while (slots_[i].used && slots_[i].key != key) i = (i + 1) & mask;
      return i;
    }
    void Grow() {
      std::vector<Slot> old = std::move(slots_);
      slots_.assign(old.empty() ? 16 : old.size() * 2, Slot{0, 0, 0});
      for (const Slot& s : old) {
        if (s.used) slots_[Probe(s.key)] = s;
      }
    }
    std::vector<Slot> slots_;
    std::size_t size_ = 0;
    // Newest entry + 1 per value (0: none), when the chain's prefixes are short.
    std::vector<std::uint32_t> direct_;
  };

  std::optional<std::uint32_t> Older(std::uint32_t index) const {
    if (older_.empty()) return std::nullopt;
    auto it = older_.find(index);
    return it == older_.end() ? std::nullopt : std::optional<std::uint32_t>(it->second);
  }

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
  NumberTable numbers_;
  std::unordered_map<std::u16string, std::uint32_t, TextHash, std::equal_to<>> texts_;
  std::unordered_map<std::uint32_t, std::uint32_t> older_;  // entry -> the one before it
  std::vector<Range> ranges_;
  // Positions in ranges_ by low bound, for the first `indexed_` ranges when
  // they are all numeric and disjoint (empty otherwise).
  std::vector<std::uint32_t> byLow_;
  std::size_t indexed_ = 0;
  bool allRangesNumeric_ = true;
  std::uint64_t lowest_ = UINT64_MAX, highest_ = 0;  // bounds of the numeric ranges
};

}  // namespace zelkova::locdb
