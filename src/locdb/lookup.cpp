// Answering a number: normalisation, the search order, and composing answers.
#include <algorithm>
#include <array>
#include <bit>
#include <limits>

#include "locdb/fields.h"
#include "locdb/location_database.h"
#include "locdb/scramble.h"
#include "locdb/utf.h"

namespace zelkova::locdb {
namespace {

using namespace std::string_view_literals;

bool StartsWith(std::u16string_view s, std::u16string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (s[i] != prefix[i]) return false;
  return true;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Mobile numbers are 11 digits starting with 13 to 19.
bool IsMobileStart(std::u16string_view s) {
  return s.size() >= 2 && s[0] == u'1' && s[1] >= u'3' && s[1] <= u'9';
}

// Five-digit carrier prefixes dialled in front of a number to choose an IP
// long-distance carrier: the whole 179xx block (17951, 17911, 17909, ...),
// China Mobile's 12593 and China Unicom's 10193. Only these are stripped, so
// that mobile numbers starting with 17 and identity cards starting with 12
// are searched as they are, also while they are being typed.
bool IsCarrierPrefix(std::u16string_view s) {
  if (s.size() < 5) return false;
  if (StartsWith(s, u"179"sv)) return IsDigit(s[3]) && IsDigit(s[4]);
  return StartsWith(s, u"12593"sv) || StartsWith(s, u"10193"sv);
}

// Strings compare unit by unit as unsigned numbers, the shorter first on a tie.
bool InRange(const LocationEntry& e, std::u16string_view key) {
  return std::u16string_view(e.start) <= key && key <= std::u16string_view(*e.end);
}

std::int32_t ToKey(std::size_t n) {
  return static_cast<std::int32_t>(
      std::min<std::size_t>(n, std::numeric_limits<std::int32_t>::max()));
}

// Takes the next index field of `width` bits from a record value that is
// shifted arithmetically from field to field.
std::uint64_t TakeField(std::int64_t& value, unsigned width) {
  if (width == 0) return 0;
  // Widths of 32 or more take the whole remaining value; the sign fills the rest.
  width = std::min(width, 63u);
  const std::uint64_t field = static_cast<std::uint64_t>(value) & ((std::uint64_t{1} << width) - 1);
  value >>= width;
  return field;
}

}  // namespace

LocationDatabase::Normalised LocationDatabase::Normalise(std::u16string_view s) {
  std::u16string_view rest = s;
  bool trunkAdded = false;
  if (s.size() > 5) {
    if (IsCarrierPrefix(s)) {
      rest = s.substr(5);
    } else if (StartsWith(s, u"+86"sv) || StartsWith(s, u"0086"sv)) {
      rest = s.substr(s[0] == u'+' ? 3 : 4);
      // A fixed-line number after the country code lacks its trunk '0'.
      trunkAdded = !IsMobileStart(rest);
    }
    // A mobile number dialled with a leading 0.
    if (!trunkAdded && rest.size() == 12 && rest[0] == u'0' && IsMobileStart(rest.substr(1))) {
      rest = rest.substr(1);
    }
  }
  Normalised out{};
  out.length = rest.size() + (trunkAdded ? 1 : 0);
  std::size_t at = 0;
  if (trunkAdded) out.units[at++] = u'0';
  const std::size_t count = std::min(rest.size(), MaxSearchKeyUnits - at);
  std::copy_n(rest.data(), count, out.units.data() + at);
  out.keyLength = at + count;
  return out;
}

const std::u16string& LocationDatabase::Lookup(std::u16string_view number, bool allMatches) {
  static const std::u16string empty;
  if (!loaded_ || number.empty()) return empty;
  const Normalised normalised = Normalise(number);
  const std::size_t n = normalised.length;
  answerText_.clear();

  if (n < static_cast<std::size_t>(IndexSize)) {
    // Longest prefix first; within a prefix length the shortest total length
    // not below the number's; within a chain the newest entry.
    // The value of every leading run of digits, so numeric prefixes are
    // matched by value.
    std::array<std::uint64_t, MaxSearchKeyUnits + 1> values;  // filled up to `digits`
    values[0] = 0;
    const std::u16string_view whole = normalised.key();
    std::size_t digits = 0;
    while (digits < whole.size() && whole[digits] >= u'0' && whole[digits] <= u'9') {
      values[digits + 1] = values[digits] * 10 + (whole[digits] - u'0');
      ++digits;
    }
    // Prefix lengths n down to 1, skipping those without a chain to walk.
    const std::uint32_t upToN = (std::uint32_t{2} << n) - 2;
    const std::uint32_t head = digits >= 3 ? static_cast<std::uint32_t>(values[3]) : Chain::NoHead;
    for (std::uint32_t columns = columnsFromRow_[n] & upToN; columns != 0;) {
      const std::size_t p = static_cast<std::size_t>(31 - std::countl_zero(columns));
      columns &= ~(std::uint32_t{1} << p);
      // No prefix of this length starts with the number's first three digits
      // (only digit prefixes and ranges can hold a key of digits).
      if (p >= 3 && p <= digits && !columnHasTextRange_[p] && !columnHeads_[p].test(head)) {
        continue;
      }
      const std::u16string_view key = whole.substr(0, p);
      const std::optional<std::uint64_t> keyValue =
          p <= digits ? std::optional<std::uint64_t>(values[p]) : std::nullopt;
      for (std::uint32_t rows = rowsInColumn_[p] >> n; rows != 0; rows &= rows - 1) {
        const std::size_t r = n + static_cast<std::size_t>(std::countr_zero(rows));
        bool stop = false;
        buckets_[r * IndexSize + p].ForEachMatch(
            key, keyValue, head, [&](std::uint32_t i) { return InRange(entries_[i], key); },
            [&](std::uint32_t i) {
              ResolveEntry(entries_[i], allMatches, key, keyValue, n);
              stop = !allMatches;
              return !stop;
            });
        if (stop) return answerText_;
      }
    }
  }
  AddMatch(nullptr, ToKey(n), 0);
  return answerText_;
}

void LocationDatabase::ResolveEntry(const LocationEntry& entry, bool allMatches,
                                    std::u16string_view searchKey,
                                    std::optional<std::uint64_t> keyValue,
                                    std::size_t numberLength) {
  const std::int32_t minimumKey = ToKey(numberLength);
  switch (entry.kind) {
    case EntryKind::FileText:
      answerText_.clear();
      if (!entry.fileOffset) return;
      if (!ReadDescription(*entry.fileOffset)) return;
      if (allMatches) AddMatch(&answerText_, minimumKey, entry.totalLength);
      return;

    case EntryKind::InlineText:
      if (allMatches) {
        if (entry.description) {
          std::u16string text;
          AppendCut(text, *entry.description, MaxAnswerUnits);
          AddMatch(&text, minimumKey, entry.totalLength);
        }
      } else {
        answerText_.clear();
        if (entry.description) AppendCut(answerText_, *entry.description, MaxAnswerUnits);
      }
      return;

    case EntryKind::RecordFile: {
      // Each record answer stands alone; it never carries the text of an
      // entry that matched before it in the same lookup.
      answerText_.clear();
      if (!entry.recordFile) return;
      // The key as a decimal number, up to its first non-digit.
      const std::int64_t v = keyValue && *keyValue < (std::uint64_t{1} << 40)
                                 ? static_cast<std::int64_t>(*keyValue)
                                 : ParseDecimal(searchKey);
      const std::int64_t offset =
          std::int64_t{entry.baseOffset} + (v - std::int64_t{entry.startValue}) * entry.recordSize;
      if (offset < 0) return;
      unsigned char bytes[4];
      if (entry.recordFile->ReadAt(offset, bytes, 4) != 4) return;
      std::int64_t value = static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[0]) |
                                                     (static_cast<std::uint32_t>(bytes[1]) << 8) |
                                                     (static_cast<std::uint32_t>(bytes[2]) << 16) |
                                                     (static_cast<std::uint32_t>(bytes[3]) << 24));
      const std::uint64_t province = TakeField(value, entry.provinceBits);
      const std::uint64_t city = TakeField(value, entry.cityBits);
      const std::uint64_t card = TakeField(value, entry.cardBits);
      auto append = [this](const std::vector<std::optional<std::u16string>>& names,
                           std::uint64_t index) {
        if (index != 0 && index < names.size() && names[index]) {
          AppendCut(answerText_, *names[index], MaxAnswerUnits);
        }
      };
      append(provinceNames_, province);
      append(cityNames_, city);
      append(cardNames_, card);
      if (allMatches) AddMatch(&answerText_, minimumKey, entry.totalLength);
      return;
    }
  }
}

bool LocationDatabase::ReadDescription(std::int64_t offset) {
  // Positioned reads of a few units at a time until the line ends, at most an
  // answer's worth: descriptions are short, the line after them is not read.
  answerText_.clear();
  if (!databaseFile_) return false;
  constexpr std::size_t Chunk = 64;
  unsigned char bytes[Chunk];
  for (std::size_t done = 0; done < MaxAnswerUnits * 2; done += Chunk) {
    const std::size_t want = std::min(Chunk, MaxAnswerUnits * 2 - done);
    const std::int64_t got =
        databaseFile_->ReadAt(offset + static_cast<std::int64_t>(done), bytes, want);
    if (got < 0) {
      // Never leave a partly read description behind.
      answerText_.clear();
      return false;
    }
    for (std::int64_t i = 0; i < got; i += 2) {
      // A lone last byte is a unit of its own.
      const char16_t unit =
          i + 1 < got ? static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)) : bytes[i];
      if (!DescrambleUnit(unit, answerText_)) return true;
    }
    if (static_cast<std::size_t>(got) < want) return true;  // the end of the file
  }
  return true;
}

void LocationDatabase::AddMatch(const std::u16string* text, std::int32_t minimumKey,
                                std::int32_t key) {
  // The list is sorted by key, so the items below the minimum lead it.
  auto firstKept = std::find_if(matches_.begin(), matches_.end(),
                                [&](const MatchItem& m) { return m.key >= minimumKey; });
  matches_.erase(matches_.begin(), firstKept);
  if (!text) return;
  auto at = std::lower_bound(matches_.begin(), matches_.end(), key,
                             [](const MatchItem& m, std::int32_t k) { return m.key < k; });
  // The text recorded first for a key stays.
  if (at != matches_.end() && at->key == key) return;
  matches_.insert(at, MatchItem{key, *text});
}

void LocationDatabase::JoinMatches(std::u16string& destination, std::size_t capacity) const {
  for (const MatchItem& item : matches_) {
    AppendCut(destination, item.text, capacity);
    AppendCut(destination, u"\n", capacity);
  }
}

}  // namespace zelkova::locdb
