// Answering a number: normalisation, the search order, and composing answers.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <type_traits>

#include "locdb/fields.h"
#include "locdb/location_database.h"
#include "locdb/record_layout.h"
#include "locdb/scramble.h"
#include "locdb/utf.h"

namespace zelkova::locdb {
namespace {

using namespace std::string_view_literals;

bool StartsWith(std::u16string_view s, std::u16string_view prefix) {
  // One compare of all units: the prefixes are short constants.
  return s.size() >= prefix.size() &&
         std::memcmp(s.data(), prefix.data(), prefix.size() * sizeof(char16_t)) == 0;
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

// Keys from this value up are read as record numbers the way ParseDecimal
// reads them.
constexpr std::uint64_t RecordKeyLimit = std::uint64_t{1} << 40;

std::int32_t ToKey(std::size_t n) {
  return static_cast<std::int32_t>(
      std::min<std::size_t>(n, std::numeric_limits<std::int32_t>::max()));
}

// The values of the first one, two, three and four units at `units`, read as
// decimal digits, each in a 16-bit lane from the lowest; none when one of the
// four is not a digit. All four are tested and combined at once.
[[gnu::always_inline]] inline std::optional<std::uint64_t> FourDigitPrefixes(
    const char16_t* units) {
  std::uint64_t lanes;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&lanes, units, sizeof lanes);
  } else {
    lanes = units[0] | std::uint64_t{units[1]} << 16 | std::uint64_t{units[2]} << 32 |
            std::uint64_t{units[3]} << 48;
  }
  constexpr std::uint64_t Ones = 0x0001000100010001ull;
  // Only '0' to '9' become 0 to 9; a lane of 10 or more sets its top bit
  // when added to 0x7FF6, and no lane below 0x8000 carries into the next.
  const std::uint64_t digits = lanes ^ (Ones * u'0');
  if (((digits + Ones * 0x7FF6) | digits) & (Ones * 0x8000)) return std::nullopt;
  // Lane k gathers digit i times 10^(k - i) for every i up to k; no sum
  // reaches 10,000.
  constexpr std::uint64_t Weights = 1000ull << 48 | 100ull << 32 | 10ull << 16 | 1;
  return digits * Weights;
}

}  // namespace

LocationDatabase::SearchKey LocationDatabase::RewriteSearchKey(
    std::u16string_view s, std::array<char16_t, MaxSearchKeyUnits>& buffer) {
  std::u16string_view rest = s;
  // Put back in front of the rest: a trunk '0', or the "00" a '+' stands for.
  std::u16string_view lead;
  if (s.size() > 5) {
    // Every prefix dropped here starts with '1', '+' or '0'.
    if (s[0] == u'1') {
      if (IsCarrierPrefix(s)) rest = s.substr(5);
    } else if (StartsWith(s, u"+86"sv) || StartsWith(s, u"0086"sv)) {
      rest = s.substr(s[0] == u'+' ? 3 : 4);
      // A fixed-line number after the country code lacks its trunk '0'.
      if (!IsMobileStart(rest)) lead = u"0"sv;
    }
    // A mobile number dialled with a leading 0.
    if (lead.empty() && rest.size() == 12 && rest[0] == u'0' && IsMobileStart(rest.substr(1))) {
      rest = rest.substr(1);
    }
  }
  // Numbers from abroad are searched as dialled from China: 00 and the country code.
  if (lead.empty() && rest.size() > 1 && rest[0] == u'+') {
    rest = rest.substr(1);
    lead = u"00"sv;
  }
  const std::size_t length = rest.size() + lead.size();
  // Most numbers are searched as given: no copy.
  if (lead.empty()) return {rest.substr(0, MaxSearchKeyUnits), length};
  std::size_t at = 0;
  for (char16_t unit : lead) buffer[at++] = unit;
  const std::size_t count = std::min(rest.size(), MaxSearchKeyUnits - at);
  std::copy_n(rest.data(), count, buffer.data() + at);
  return {std::u16string_view(buffer.data(), at + count), length};
}

[[gnu::always_inline]] inline LocationDatabase::SearchKey LocationDatabase::MakeSearchKey(
    std::u16string_view s, std::array<char16_t, MaxSearchKeyUnits>& buffer) {
  // Only "+", "0086", a carrier prefix or a '0' before a mobile number is ever
  // rewritten: most numbers (every service number, every fixed-line number
  // with its area code) go to the first-digits tables as they are.
  if (s.size() <= 5) {
    if (s.empty() || s[0] == u'+') return RewriteSearchKey(s, buffer);
  } else if (s[0] == u'1') {
    if (IsCarrierPrefix(s)) return RewriteSearchKey(s, buffer);
  } else if (s[0] == u'0') {
    if (s[1] == u'0' ? s[2] == u'8' && s[3] == u'6'
                     : s.size() == 12 && IsMobileStart(s.substr(1))) {
      return RewriteSearchKey(s, buffer);
    }
  } else if (s[0] == u'+') {
    return RewriteSearchKey(s, buffer);
  }
  return {s.substr(0, MaxSearchKeyUnits), s.size()};
}

LocationDatabase::Normalised LocationDatabase::Normalise(std::u16string_view number) {
  std::array<char16_t, MaxSearchKeyUnits> buffer;
  // Every rule, also where the lookups take their shortcut: the reference
  // the tests compare them with.
  const SearchKey searched = RewriteSearchKey(number, buffer);
  Normalised out{};
  std::copy(searched.key.begin(), searched.key.end(), out.units.begin());
  out.keyLength = searched.key.size();
  out.length = searched.length;
  return out;
}

namespace {

// Inlined where the text is known to be short, the copy becomes a string
// instruction that takes longer to start than libc's copy takes to finish.
// Callers hand an empty `to`: appending skips the checks for a text that
// overlaps it, which assigning makes.
[[gnu::noinline]] void AppendOutOfLine(std::u16string& to, std::u16string_view text) {
  to.append(text);
}

// Appends a kept text. Eight units can be read from the start of a kept
// text, so one of up to seven (what libstdc++'s string holds without a heap
// block) is copied as seven, a copy of fixed size made in line instead of a
// library call, and then cut to its length.
[[gnu::always_inline]] inline void AppendKept(std::u16string& to, std::u16string_view text) {
  constexpr std::size_t Fixed = 7;
  if (text.size() > Fixed) return AppendOutOfLine(to, text);
  const std::size_t had = to.size();
  to.append(text.data(), Fixed);
  to.erase(had + text.size());
}

// Masks of the first 0 to 7 units of sixteen bytes, as two words.
constexpr std::array<std::array<std::uint64_t, 2>, 8> ShortTextMasks = [] {
  std::array<std::array<std::uint64_t, 2>, 8> masks{};
  for (std::size_t units = 0; units < masks.size(); ++units) {
    for (std::size_t byte = 0; byte < 2 * units; ++byte) {
      masks[units][byte / 8] |= std::uint64_t{0xFF} << (8 * (byte % 8));
    }
  }
  return masks;
}();

// Whether the bytes read at a description's offset (`got` of them) still
// hold `text` and then end it, with a line end or with the end of the file:
// then reading them unit by unit would give exactly `text`. Eight units can
// be read from the start of `text`.
bool StillHolds(const unsigned char* bytes, std::int64_t got, std::u16string_view text) {
  const std::size_t size = 2 * text.size();
  constexpr std::uint64_t Key4 = 0x0001000100010001ull * ScrambleKey;
  if constexpr (std::endian::native == std::endian::little) {
    // Most kept texts, and the unit after them, fit in the first sixteen
    // bytes: compared under a mask, with no branch on their length.
    if (text.size() < ShortTextMasks.size() && got >= 16) {
      std::uint64_t stored[2], kept[2];
      std::memcpy(stored, bytes, sizeof stored);
      std::memcpy(kept, text.data(), sizeof kept);
      const std::array<std::uint64_t, 2>& mask = ShortTextMasks[text.size()];
      const auto next = static_cast<char16_t>(bytes[size] | (bytes[size + 1] << 8));
      const std::uint64_t differ =
          (((stored[0] ^ Key4) ^ kept[0]) & mask[0]) | (((stored[1] ^ Key4) ^ kept[1]) & mask[1]);
      return (differ == 0) & EndsText(PlainUnit(next));
    }
  }
  const auto textBytes = static_cast<std::int64_t>(size);
  if (got != textBytes) {
    if (got < textBytes + 2) return false;
    const auto next = static_cast<char16_t>(bytes[size] | (bytes[size + 1] << 8));
    if (!EndsText(PlainUnit(next))) return false;
  }
  // A kept unit never ends a text, so equal units read back as themselves.
  if constexpr (std::endian::native == std::endian::little) {
    // Eight, four and two bytes at a time, never past the text.
    const auto* kept = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
      std::uint64_t stored, plain;
      std::memcpy(&stored, bytes + i, 8);
      std::memcpy(&plain, kept + i, 8);
      if ((stored ^ Key4) != plain) return false;
    }
    if (i + 4 <= size) {
      std::uint32_t stored, plain;
      std::memcpy(&stored, bytes + i, 4);
      std::memcpy(&plain, kept + i, 4);
      if ((stored ^ static_cast<std::uint32_t>(Key4)) != plain) return false;
      i += 4;
    }
    if (i < size) {
      std::uint16_t stored, plain;
      std::memcpy(&stored, bytes + i, 2);
      std::memcpy(&plain, kept + i, 2);
      if (static_cast<std::uint16_t>(stored ^ ScrambleKey) != plain) return false;
    }
    return true;
  } else {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto unit = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
      if (static_cast<char16_t>(unit ^ ScrambleKey) != text[i]) return false;
    }
    return true;
  }
}

}  // namespace

// The first read of ReadDescription, answered from the kept text when the
// file still holds it: inline where lookups answer, the commonest answer.
// `answer` is empty: every caller cleared it, or found nothing before.
[[gnu::always_inline]] inline bool LocationDatabase::ResolveDescribed(
    const Described& described, std::u16string& answer) const {
  if (described.fileOffset < 0 || !databaseFile_) return false;
  const std::u16string_view kept(loadedTexts_.data() + described.textAt, described.textUnits);
  if (!kept.empty()) {
    const ReadOnlyFile::Checked holds = databaseFile_->CheckAt<DescriptionReadBytes>(
        described.fileOffset, [kept](const unsigned char* bytes, std::int64_t got) {
          return StillHolds(bytes, got, kept);
        });
    if (holds == ReadOnlyFile::Checked::Unreadable) return false;
    if (holds == ReadOnlyFile::Checked::Yes) {
      AppendKept(answer, kept);
      return true;
    }
  }
  return ReadDescription(described.fileOffset, answer);
}

[[gnu::always_inline]] inline bool LocationDatabase::ResolveRecord(const LocationEntry& entry,
                                                                   std::int64_t value,
                                                                   std::u16string& answer) const {
  // Each record answer stands alone; it never carries the text of an entry
  // that matched before it in the same lookup.
  answer.clear();
  if (!entry.recordFile) return false;
  const std::int64_t offset =
      RecordOffset(entry.baseOffset, value, entry.startValue, entry.recordSize);
  if (offset < 0) return false;
  unsigned char bytes[RecordReadBytes];
  if (entry.recordFile->ReadAt(offset, bytes, RecordReadBytes) != RecordReadBytes) return false;
  const RecordIndices record =
      DecodeRecord(bytes, {entry.provinceBits, entry.cityBits, entry.cardBits});
  const NameTable::Span parts[] = {provinceNames_.Find(record.province),
                                   cityNames_.Find(record.city), cardNames_.Find(record.card)};
  const std::size_t length = std::size_t{parts[0].units} + parts[1].units + parts[2].units;
  if (length > MaxAnswerUnits) {
    AppendCut(answer, provinceNames_.View(parts[0]), MaxAnswerUnits);
    AppendCut(answer, cityNames_.View(parts[1]), MaxAnswerUnits);
    AppendCut(answer, cardNames_.View(parts[2]), MaxAnswerUnits);
    return true;
  }
  // Names fit whole: put together on the stack, then copied in one go.
  char16_t joined[MaxAnswerUnits + NameTable::Slack];
  char16_t* at = provinceNames_.CopyTo(parts[0], joined);
  at = cityNames_.CopyTo(parts[1], at);
  cardNames_.CopyTo(parts[2], at);
  AppendOutOfLine(answer, std::u16string_view(joined, length));
  return true;
}

auto LocationDatabase::FirstMatchVisit(std::u16string& answer) const {
  // The first matching entry ends the search, also when it gives no answer.
  // In line wherever an entry is found: the commonest answer is read there.
  return [ this, &answer ](std::uint32_t i, std::u16string_view key,
                           std::optional<std::uint64_t> keyValue) __attribute__((always_inline)) {
    const Described& described = described_[i];
    const bool answered = described.fileOffset >= 0
                              ? ResolveDescribed(described, answer)
                              : ResolveEntry(entries_[i], key, keyValue, answer);
    if (!answered) answer.clear();
  };
}

[[gnu::always_inline]] inline std::uint32_t LocationDatabase::LeadColumns(
    std::u16string_view key, std::uint32_t& head) const {
  head = NoHead;
  if (key.size() > HeadDigits) {
    if (const std::optional<std::uint64_t> prefixes = FourDigitPrefixes(key.data())) {
      head = static_cast<std::uint32_t>(*prefixes >> 32) & 0xFFFF;
      return head4Columns_[*prefixes >> 48];
    }
  }
  if (key.size() < HeadDigits) return ~std::uint32_t{0};
  const unsigned a = key[0] - u'0', b = key[1] - u'0', c = key[2] - u'0';
  if (a > 9 || b > 9 || c > 9) return ~std::uint32_t{0};
  head = a * 100 + b * 10 + c;
  return headColumns_[head] | RewrittenHead;
}

template <typename Visit>
void LocationDatabase::ForEachMatch(const SearchKey& searched, Visit visit) const {
  const std::size_t n = searched.length;
  if (n >= static_cast<std::size_t>(IndexSize)) return;
  const std::u16string_view whole = searched.key;
  // Prefix lengths n down to 1 with a chain in a row of n or more, and of
  // those only the ones holding a prefix that the number's first three or
  // four digits can start: most numbers that match nothing end here, before
  // anything else is set up.
  std::uint32_t head;
  // No row holds column 0, so the RewrittenHead bit falls away here.
  const std::uint32_t columns = columnsFromRow_[n] & (LeadColumns(whole, head) | looseColumns_);
  if (columns != 0) WalkColumns(searched, columns, head, visit);
}

template <typename Visit>
[[gnu::noinline]] void LocationDatabase::WalkColumns(const SearchKey& searched,
                                                     std::uint32_t columns, std::uint32_t head,
                                                     Visit& visit) const {
  // A visit that returns nothing takes the first match only.
  constexpr bool FirstOnly =
      std::is_void_v<std::invoke_result_t<Visit&, std::uint32_t, std::u16string_view,
                                          std::optional<std::uint64_t>>>;
  const std::size_t n = searched.length;
  const std::u16string_view whole = searched.key;
  // Longest prefix first; within a prefix length the shortest total length
  // not below the number's; within a chain the newest entry.
  // The value of every leading run of digits up to the longest prefix length
  // tried (filled up to `digits`), so numeric prefixes are matched by value.
  const std::size_t longest = static_cast<std::size_t>(31 - std::countl_zero(columns));
  std::array<std::uint64_t, MaxSearchKeyUnits + 1> values;
  values[0] = 0;
  std::size_t digits = 0;
  if (head < NoHead) {
    values[1] = static_cast<std::uint64_t>(whole[0] - u'0');
    values[2] = values[1] * 10 + static_cast<std::uint64_t>(whole[1] - u'0');
    values[3] = head;
    digits = HeadDigits;
  }
  for (; digits + 4 <= longest; digits += 4) {
    const std::optional<std::uint64_t> prefixes = FourDigitPrefixes(whole.data() + digits);
    if (!prefixes) break;
    const std::uint64_t before = values[digits];
    values[digits + 1] = before * 10 + (*prefixes & 0xFFFF);
    values[digits + 2] = before * 100 + (*prefixes >> 16 & 0xFFFF);
    values[digits + 3] = before * 1000 + (*prefixes >> 32 & 0xFFFF);
    values[digits + 4] = before * 10000 + (*prefixes >> 48);
  }
  for (std::uint64_t value = values[digits]; digits < longest; ++digits) {
    const unsigned d = whole[digits] - u'0';
    if (d > 9) break;
    value = value * 10 + d;
    values[digits + 1] = value;
  }
  const std::uint32_t* rowsOfHead = headRows_.data() + head * IndexSize;
  while (columns != 0) {
    const std::size_t p = static_cast<std::size_t>(31 - std::countl_zero(columns));
    columns &= ~(std::uint32_t{1} << p);
    const std::u16string_view key = whole.substr(0, p);
    const std::optional<std::uint64_t> keyValue =
        p <= digits ? std::optional<std::uint64_t>(values[p]) : std::nullopt;
    auto inRange = [&](std::uint32_t i) { return InRange(entries_[i], key); };
    for (std::uint32_t rows = rowsOfHead[p] >> n; rows != 0; rows &= rows - 1) {
      const Chain& chain =
          buckets_[(n + static_cast<std::size_t>(std::countr_zero(rows))) * IndexSize + p];
      if constexpr (FirstOnly) {
        // The entry is resolved once, out of the chain's search. A chain of
        // digit prefixes alone, the commonest, is searched here, any other
        // that can match out of line.
        std::optional<std::uint32_t> first;
        if (keyValue && chain.MatchesByValueAlone()) {
          first = chain.NewestOfValue(*keyValue);
        } else if (keyValue || chain.MayMatchText()) {
          first = FirstInChain(chain, key, keyValue);
        }
        if (first) {
          visit(*first, key, keyValue);
          return;
        }
      } else {
        bool stop = false;
        chain.ForEachMatch(key, keyValue, inRange, [&](std::uint32_t i) {
          stop = !visit(i, key, keyValue);
          return !stop;
        });
        if (stop) return;
      }
    }
  }
}

std::optional<std::uint32_t> LocationDatabase::FirstInChain(
    const Chain& chain, std::u16string_view key, std::optional<std::uint64_t> keyValue) const {
  if (keyValue && chain.FindsFirstByValue()) return chain.FirstOfValue(*keyValue);
  std::optional<std::uint32_t> first;
  chain.ForEachMatch(
      key, keyValue, [&](std::uint32_t i) { return InRange(entries_[i], key); },
      [&](std::uint32_t i) {
        first = i;
        return false;
      });
  return first;
}

void LocationDatabase::FirstInSortedRange(std::u16string_view number, std::uint32_t columns,
                                          std::uint32_t head, std::u16string& answer) const {
  // The first chain the walk tries (the longest prefix length p, the
  // shortest total length from the number's) may hold nothing but ranges of
  // digits sorted at load; then the one holding the number is the first
  // match. Anything else, a number no range there holds among them, is left
  // to the walk.
  const std::size_t n = number.size();
  const std::size_t p = static_cast<std::size_t>(31 - std::countl_zero(columns));
  std::uint64_t value = head;
  std::size_t i = HeadDigits;
  if (i + 4 <= p) {
    if (const std::optional<std::uint64_t> prefixes = FourDigitPrefixes(number.data() + i)) {
      value = value * 10000 + (*prefixes >> 48);
      i += 4;
    }
  }
  for (; i < p; ++i) {
    const unsigned d = number[i] - u'0';
    if (d > 9) break;
    value = value * 10 + d;
  }
  // Rows of that length holding an entry that these first digits can start.
  const std::uint32_t rows = headRows_[head * IndexSize + p] >> n;
  if (i == p && p > HeadDigits && rows != 0) {
    const std::size_t r = n + static_cast<std::size_t>(std::countr_zero(rows));
    if (const std::optional<std::uint32_t> at =
            buckets_[r * IndexSize + p].SortedRangeHolding(value)) {
      const LocationEntry& entry = entries_[*at];
      const bool answered = entry.kind == EntryKind::RecordFile && value < RecordKeyLimit
                                ? ResolveRecord(entry, static_cast<std::int64_t>(value), answer)
                                : ResolveEntry(entry, number.substr(0, p), value, answer);
      if (!answered) answer.clear();
      return;
    }
  }
  auto visit = FirstMatchVisit(answer);
  WalkColumns(SearchKey{number, n}, columns, head, visit);
}

bool LocationDatabase::LonelyRow(std::uint32_t head, std::size_t p, std::size_t n) const {
  const std::uint32_t rows = headRows_[head * IndexSize + p] >> n;
  return (rows & (rows - 1)) == 0;
}

void LocationDatabase::FirstOfDigitPrefixes(std::u16string_view number, std::uint32_t columns,
                                            std::uint32_t head, std::u16string& answer) const {
  // The first chain the walk tries (the longest prefix length p, the
  // shortest total length from the number's) most often holds nothing but
  // digit prefixes (country and area codes): then the newest entry of the
  // value of the number's first p digits is the first match. Anything else,
  // a value with no entry there among them, is left to the walk.
  const std::size_t n = number.size();
  const std::size_t p = static_cast<std::size_t>(31 - std::countl_zero(columns));
  auto visit = FirstMatchVisit(answer);
  // Rows of that length holding an entry that these first digits can start.
  const std::uint32_t rows = headRows_[head * IndexSize + p] >> n;
  if (p >= HeadDigits && rows != 0) {
    const std::size_t r = n + static_cast<std::size_t>(std::countr_zero(rows));
    const Chain& chain = buckets_[r * IndexSize + p];
    if (chain.MatchesByValueAlone()) {
      std::uint64_t value = head;
      std::size_t i = HeadDigits;
      if (i + 4 <= p) {
        if (const std::optional<std::uint64_t> prefixes = FourDigitPrefixes(number.data() + i)) {
          value = value * 10000 + (*prefixes >> 48);
          i += 4;
        }
      }
      for (; i < p; ++i) {
        const unsigned d = number[i] - u'0';
        if (d > 9) break;
        value = value * 10 + d;
      }
      if (i == p) {
        if (const std::optional<std::uint32_t> at = chain.NewestOfValue(value)) {
          visit(*at, number.substr(0, p), value);
          return;
        }
        // That chain was the only one to try (an unknown country code, an
        // identity card's unknown region).
        if ((columns & (columns - 1)) == 0 && LonelyRow(head, p, n)) return;
      }
    }
  }
  WalkColumns(SearchKey{number, n}, columns, head, visit);
}

std::u16string LocationDatabase::LookupFirst(std::u16string_view number) const {
  std::u16string answer;
  LookupFirst(number, answer);
  return answer;
}

void LocationDatabase::LookupFirst(std::u16string_view number, std::u16string& answer) const {
  answer.clear();
  if (!loaded_ || number.empty()) return;
  auto visit = FirstMatchVisit(answer);
  // A number of four digits or more that no normalisation rule can change is
  // its own key: one look at the first-digits table, the same on every kind
  // of number, ends most numbers with no place.
  const std::size_t n = number.size();
  if (n > HeadDigits && n < static_cast<std::size_t>(IndexSize)) {
    std::uint32_t head;
    const std::uint32_t marks = LeadColumns(number, head);
    if ((marks & RewrittenHead) == 0) {
      const std::uint32_t columns = columnsFromRow_[n] & (marks | looseColumns_);
      if (columns == 0) return;
      // Most mobile numbers are found in a sorted range at once.
      const std::size_t p = static_cast<std::size_t>(31 - std::countl_zero(columns));
      if ((rangeColumns_ >> p & 1) != 0) return FirstInSortedRange(number, columns, head, answer);
      return FirstOfDigitPrefixes(number, columns, head, answer);
    }
  }
  std::array<char16_t, MaxSearchKeyUnits> buffer;
  ForEachMatch(MakeSearchKey(number, buffer), visit);
}

void LocationDatabase::LookupAll(std::u16string_view number, MatchList& matches) const {
  if (!loaded_ || number.empty()) return;
  std::array<char16_t, MaxSearchKeyUnits> buffer;
  const SearchKey searched = MakeSearchKey(number, buffer);
  const std::int32_t minimumKey = ToKey(searched.length);
  std::u16string answer;
  ForEachMatch(searched, [&](std::uint32_t i, std::u16string_view key,
                             std::optional<std::uint64_t> keyValue) {
    const LocationEntry& entry = entries_[i];
    // Every entry visited is at least as long as the number, so a length
    // already answered keeps its text: no need to read this one's.
    if (matches.Has(entry.totalLength)) return true;
    if (ResolveEntry(entry, key, keyValue, answer)) {
      matches.AddMatch(&answer, minimumKey, entry.totalLength);
    }
    return true;
  });
  matches.AddMatch(nullptr, minimumKey, 0);
}

bool LocationDatabase::ResolveEntry(const LocationEntry& entry, std::u16string_view searchKey,
                                    std::u16string& answer) const {
  return ResolveEntry(entry, searchKey, DigitValue(searchKey), answer);
}

bool LocationDatabase::ResolveEntry(const LocationEntry& entry, std::u16string_view searchKey,
                                    std::optional<std::uint64_t> keyValue,
                                    std::u16string& answer) const {
  answer.clear();
  switch (entry.kind) {
    case EntryKind::FileText:
      return ResolveDescribed(DescribedOf(entry), answer);

    case EntryKind::InlineText:
      if (!entry.description) return false;
      AppendCut(answer, *entry.description, MaxAnswerUnits);
      return true;

    case EntryKind::RecordFile:
      // The key as a decimal number, up to its first non-digit.
      return ResolveRecord(entry,
                           keyValue && *keyValue < RecordKeyLimit
                               ? static_cast<std::int64_t>(*keyValue)
                               : ParseDecimal(searchKey),
                           answer);
  }
  return false;
}

bool LocationDatabase::ReadDescription(std::int64_t offset, std::u16string& answer) const {
  // Positioned reads of a few units at a time until the line ends, at most an
  // answer's worth: descriptions are short, the line after them is not read.
  answer.clear();
  if (!databaseFile_) return false;
  constexpr std::size_t Chunk = DescriptionReadBytes;
  unsigned char bytes[Chunk];
  char16_t plain[Chunk / 2];
  for (std::size_t done = 0; done < MaxAnswerUnits * 2; done += Chunk) {
    const std::size_t want = std::min(Chunk, MaxAnswerUnits * 2 - done);
    const std::int64_t got =
        databaseFile_->ReadAt(offset + static_cast<std::int64_t>(done), bytes, want);
    if (got < 0) {
      // Never leave a partly read description behind.
      answer.clear();
      return false;
    }
    std::size_t count = 0;
    bool ended = false;
    for (std::int64_t i = 0; i < got; i += 2) {
      // A lone last byte is a unit of its own.
      const char16_t unit =
          PlainUnit(i + 1 < got ? static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)) : bytes[i]);
      if (EndsText(unit)) {
        ended = true;
        break;
      }
      plain[count++] = unit;
    }
    answer.append(plain, count);
    if (ended || static_cast<std::size_t>(got) < want) return true;  // or the end of the file
  }
  return true;
}

void MatchList::AddMatch(const std::u16string* text, std::int32_t minimumKey, std::int32_t key) {
  // The list is sorted by key, so the items below the minimum lead it.
  auto firstKept = std::find_if(items_.begin(), items_.end(),
                                [&](const MatchItem& m) { return m.key >= minimumKey; });
  items_.erase(items_.begin(), firstKept);
  if (!text) return;
  auto at = std::lower_bound(items_.begin(), items_.end(), key,
                             [](const MatchItem& m, std::int32_t k) { return m.key < k; });
  // The text recorded first for a key stays.
  if (at != items_.end() && at->key == key) return;
  items_.insert(at, MatchItem{key, *text});
}

bool MatchList::Has(std::int32_t key) const {
  const auto at = std::lower_bound(items_.begin(), items_.end(), key,
                                   [](const MatchItem& m, std::int32_t k) { return m.key < k; });
  return at != items_.end() && at->key == key;
}

void JoinMatches(const MatchList& matches, std::u16string& destination, std::size_t capacity) {
  for (const MatchItem& item : matches.items()) {
    AppendCut(destination, item.text, capacity);
    AppendCut(destination, u"\n", capacity);
  }
}

}  // namespace zelkova::locdb
