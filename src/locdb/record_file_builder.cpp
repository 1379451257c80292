/*
 * Turns a database source and a tab-separated table into the bytes of a record file, in three
 * steps. The name lists and layouts gathered from the source come first; the table is then read
 * against those names, which become 1-based indices; last, the layouts are checked and each row is
 * packed into the records of the ranges it meets. Each step stops at its first error and hands it
 * back with a line number, or 0 when no single line is to blame, so a caller must look at the
 * error before using the rest of a result.
 */
#include "locdb/record_file_builder.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "locdb/database_lines.h"
#include "locdb/record_layout.h"
#include "locdb/utf.h"

namespace zelkova::locdb {
namespace {

// Far beyond any real record file; refusing here beats exhausting memory on
// a mistyped range.
constexpr std::int64_t MaxRecordFileBytes = std::int64_t{256} << 20;

std::optional<SourceError> Error(std::size_t line, std::string reason) {
  return SourceError{line, std::move(reason)};
}

// Expects digits only. The value sticks at 2^31 instead of overflowing, however long the text:
// "99999999999" gives 2147483648, which the range check on rows then refuses.
std::int64_t Decimal(std::string_view s) {
  std::int64_t value = 0;
  for (char c : s) value = std::min<std::int64_t>(value * 10 + (c - '0'), MaxRecordValue + 1);
  return value;
}

}  // namespace

// The lines are views into `text`, which must outlive them. Blank lines are kept so that an index
// plus one is the line number: "a\n\nb\n" gives "a", "" and "b". A carriage return stays part of
// its line.
std::vector<std::string_view> SourceLines(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  std::vector<std::string_view> lines;
  if (text.empty()) return lines;
  // The bound is inclusive so that text still ending in '\n' after the trim yields its last, empty
  // line.
  for (std::size_t begin = 0; begin <= text.size();) {
    std::size_t end = std::min(text.find('\n', begin), text.size());
    lines.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  return lines;
}

namespace {

// Parses one [binfile] line; nothing when it names another record file.
std::optional<SourceError> ReadLayout(std::string_view text, std::size_t number,
                                      std::string_view fileName, RecordSource& out) {
  const std::optional<std::u16string> line = Utf8ToUtf16(text);
  if (!line) return Error(number, "not valid UTF-8");
  std::vector<std::u16string_view> f;
  FieldSplitter fields(*line);
  while (auto field = fields.Next()) f.push_back(field->text);
  if (f.size() <= RecordFileName) return Error(number, "a record-file line without its file name");
  // Compared before the full check, so other faults in a line for another record file do not stop
  // this build.
  if (Utf16ToUtf8(f[RecordFileName]) != fileName) return std::nullopt;
  // What the compiler refuses is refused here too, in the same words.
  if (std::optional<std::string> reason = CheckEntryLine(*line, Section::BinFile)) {
    return Error(number, *reason);
  }
  const Prefix prefix = SplitPrefix(f[RecordPrefix]);
  const std::u16string_view end = prefix.end.value_or(prefix.start);
  // A single prefix stands in for its own end here and so passes as a range of one value.
  if (!IsDigits(end) || end.size() != prefix.start.size()) {
    return Error(number, "a record file is built only for a range of equal-length numbers");
  }
  RecordLayout layout;
  layout.first = ParseDecimal(prefix.start);
  layout.last = ParseDecimal(end);
  layout.baseOffset = ParseDecimal(f[RecordBaseOffset]);
  layout.recordSize = static_cast<unsigned>(ParseDecimal(f[RecordSize]));
  layout.provinceBits = static_cast<unsigned>(ParseDecimal(f[RecordProvinceBits]));
  layout.cityBits = static_cast<unsigned>(ParseDecimal(f[RecordCityBits]));
  layout.cardBits = static_cast<unsigned>(ParseDecimal(f[RecordCardBits]));
  layout.line = number;
  out.layouts.push_back(layout);
  return std::nullopt;
}

std::optional<SourceError> CheckLayout(const RecordLayout& l) {
  const unsigned bits = l.provinceBits + l.cityBits + l.cardBits;
  if (l.recordSize < 1 || l.recordSize > 255) {
    return Error(l.line, "the record size must be 1 to 255 bytes");
  }
  // Only the record's own bytes, at most 4, can hold index bits; wider fields would run into the
  // next record. A 3-byte record has 24 bits, so widths of 8, 8 and 9 are refused.
  if (bits > 8 * std::min(l.recordSize, 4u)) {
    return Error(l.line, "the bit widths (" + std::to_string(bits) + ") do not fit a record of " +
                             std::to_string(l.recordSize) + " bytes read as 4");
  }
  const std::int64_t lastOffset = RecordOffset(l.baseOffset, l.last, l.first, l.recordSize);
  if (l.first > MaxRecordValue || l.baseOffset > MaxRecordValue ||
      lastOffset > MaxRecordValue - 4) {
    return Error(l.line, "the records lie beyond 2^31 bytes");
  }
  // The last record is read as 4 bytes even when it is narrower, so the highest offset that passes
  // is 268435452.
  if (lastOffset + 4 > MaxRecordFileBytes) {
    return Error(l.line, "the record file would be larger than 256 MiB");
  }
  return std::nullopt;
}

}  // namespace

RecordSource ReadRecordSource(std::string_view source, std::string_view fileName) {
  RecordSource out;
  Section section = Section::Content;
  const std::vector<std::string_view> lines = SourceLines(source);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const std::size_t number = i + 1;
    // Comment lines count towards line numbers but take no place in a name list.
    if (!line.empty() && line.front() == ';') continue;
    if (!line.empty() && line.front() == '[') {
      // A bracketed line that is not recognised as a header leaves the current section in force
      // and is never stored as a name.
      if (auto header = SectionHeader(line)) section = *header;
      continue;
    }
    switch (section) {
      case Section::Province:
        // Empty lines are stored too: an index is a position in the section, so dropping one would
        // shift every name after it.
        out.names.provinces.emplace_back(line);
        break;
      case Section::City:
        out.names.cities.emplace_back(line);
        break;
      case Section::Card:
        out.names.cards.emplace_back(line);
        break;
      case Section::BinFile:
        if (line.empty()) break;
        if (auto error = ReadLayout(line, number, fileName, out)) {
          out.error = error;
          return out;
        }
        break;
      case Section::Content:
        break;
    }
  }
  if (out.layouts.empty()) {
    out.error = SourceError{0, "no [binfile] line names " + std::string(fileName)};
  }
  return out;
}

RecordTable ReadRecordTable(std::string_view table, const RecordNames& names) {
  using Index = std::unordered_map<std::string_view, std::uint32_t>;
  // The list is taken by reference because the map's keys view its strings; with a copy they would
  // dangle. Indices start at 1, which leaves 0 for "no name".
  auto indexOf = [](const std::vector<std::string>& list) {
    Index index;
    // The first of two equal names answers; both read the same.
    for (std::size_t i = 0; i < list.size(); ++i) index.emplace(list[i], i + 1);
    return index;
  };
  const std::array<Index, 3> index = {indexOf(names.provinces), indexOf(names.cities),
                                      indexOf(names.cards)};
  static constexpr std::array<const char*, 3> kSection = {"province", "city", "card"};

  RecordTable out;
  // Rows read so far are dropped, so an error never comes with part of a table.
  auto fail = [&](std::size_t line, std::string reason) {
    out.rows.clear();
    out.error = SourceError{line, std::move(reason)};
    return out;
  };
  bool header = false;
  const std::vector<std::string_view> lines = SourceLines(table);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const std::size_t number = i + 1;
    // Blank lines are not skipped: before the header they fail the header check, after it they
    // count as a row of one field.
    if (!line.empty() && line.front() == '#') continue;
    std::vector<std::string_view> f;
    // Splits at every tab and keeps empty fields, so n tabs give n + 1 fields. A row with no
    // province still needs its tab to keep city and card in their places.
    for (std::size_t begin = 0;;) {
      const std::size_t tab = line.find('\t', begin);
      f.push_back(line.substr(begin, tab == std::string_view::npos ? tab : tab - begin));
      if (tab == std::string_view::npos) break;
      begin = tab + 1;
    }
    if (!header) {
      // The match is exact, so a header line ending in a carriage return is refused as well.
      if (line != "first\tlast\tprovince\tcity\tcard") {
        return fail(number, "the header must be: first<TAB>last<TAB>province<TAB>city<TAB>card");
      }
      header = true;
      continue;
    }
    if (f.size() != 5) {
      return fail(number, std::to_string(f.size()) +
                              " fields; a row has 5 (first, last, "
                              "province, city, card)");
    }
    if (!IsDigits(f[0]) || !IsDigits(f[1])) return fail(number, "first and last must be numbers");
    RecordRow row;
    row.first = Decimal(f[0]);
    row.last = Decimal(f[1]);
    row.line = number;
    // Checking `last` here and the order next also bounds `first`: one of 2^31 or more would be
    // above any `last` that passes.
    if (row.last > MaxRecordValue) return fail(number, "values must be below 2^31");
    if (row.last < row.first) return fail(number, "last is below first");
    std::array<std::uint32_t*, 3> target = {&row.province, &row.city, &row.card};
    for (std::size_t k = 0; k < 3; ++k) {
      const std::string_view name = f[2 + k];
      if (name.empty()) continue;
      auto it = index[k].find(name);
      if (it == index[k].end()) {
        return fail(number, std::string(kSection[k]) + " \"" + std::string(name) +
                                "\" is not a line of the source's [" + kSection[k] + "]");
      }
      *target[k] = it->second;
    }
    out.rows.push_back(row);
  }
  if (!header) return fail(0, "the table has no header");
  return out;
}

// Checks all layouts before it allocates or writes anything, then places the rows. With no layouts
// the size is 0 and the first row fails the coverage test.
RecordFileResult BuildRecordFile(const std::vector<RecordLayout>& layouts,
                                 const std::vector<RecordRow>& rows) {
  auto fail = [](std::size_t line, std::string reason, bool inSource = false) {
    return RecordFileResult{{}, SourceError{line, std::move(reason)}, inSource};
  };
  std::int64_t size = 0;
  for (const RecordLayout& l : layouts) {
    if (auto error = CheckLayout(l)) return RecordFileResult{{}, error, true};
    // For first 100, last 109, base offset 0 and record size 3, the last record starts at 27 and
    // the file needs 31 bytes.
    size =
        std::max(size, RecordOffset(l.baseOffset, l.last, l.first, l.recordSize) + RecordReadBytes);
  }
  // Two ranges sharing record bytes would overwrite each other.
  std::vector<const RecordLayout*> byOffset;
  for (const RecordLayout& l : layouts) byOffset.push_back(&l);
  std::sort(byOffset.begin(), byOffset.end(),
            [](auto* a, auto* b) { return a->baseOffset < b->baseOffset; });
  for (std::size_t i = 1; i < byOffset.size(); ++i) {
    const RecordLayout& a = *byOffset[i - 1];
    // With the ranges sorted by base offset, comparing neighbours is enough. Ten 3-byte records
    // from offset 0 end at 30, so a next base of 30 passes and 29 does not. The 4-byte read may
    // still reach into the next range, whose bits the widths mask off.
    if (a.baseOffset + (a.last - a.first + 1) * a.recordSize > byOffset[i]->baseOffset) {
      return fail(byOffset[i]->line,
                  "[binfile] records overlap those of source line " + std::to_string(a.line) + "",
                  true);
    }
  }

  // The values some range covers, as sorted disjoint intervals.
  std::vector<std::pair<std::int64_t, std::int64_t>> coverage;
  for (const RecordLayout& l : layouts) coverage.emplace_back(l.first, l.last);
  std::sort(coverage.begin(), coverage.end());
  // Merging keeps a value from being counted twice. Ranges 0-9 and 5-14 taken singly would cover
  // 20 values of a row 0-19 and hide that 15-19 have no record; merged to 0-14 they cover 15.
  std::vector<std::pair<std::int64_t, std::int64_t>> merged;
  for (const auto& c : coverage) {
    if (!merged.empty() && c.first <= merged.back().second + 1) {
      merged.back().second = std::max(merged.back().second, c.second);
    } else {
      merged.push_back(c);
    }
  }

  std::string bytes(static_cast<std::size_t>(size), '\0');
  std::vector<bool> written(static_cast<std::size_t>(size), false);
  for (const RecordRow& row : rows) {
    std::int64_t covered = 0;
    for (const auto& [first, last] : merged) {
      // An interval that misses the row gives a negative length, which must count as 0 and not
      // cancel real coverage.
      covered +=
          std::max<std::int64_t>(0, std::min(row.last, last) - std::max(row.first, first) + 1);
    }
    if (covered < row.last - row.first + 1) {
      return fail(row.line, "values " + std::to_string(row.first) + "-" + std::to_string(row.last) +
                                " lie outside every [binfile] range");
    }
    // One row may span several ranges, and a value that two ranges hold is stored in both, each
    // time with that range's own widths.
    for (const RecordLayout& l : layouts) {
      const std::int64_t from = std::max(row.first, l.first);
      const std::int64_t to = std::min(row.last, l.last);
      if (from > to) continue;
      const RecordWidths widths{l.provinceBits, l.cityBits, l.cardBits};
      int bad = 0;
      const std::optional<std::uint32_t> value =
          EncodeRecord({row.province, row.city, row.card}, widths, &bad);
      if (!value) {
        static constexpr std::array<const char*, 3> kSection = {"province", "city", "card"};
        const std::uint32_t index[3] = {row.province, row.city, row.card};
        const unsigned width[3] = {l.provinceBits, l.cityBits, l.cardBits};
        return fail(row.line, std::string(kSection[bad]) + " index " + std::to_string(index[bad]) +
                                  " does not fit the " + std::to_string(width[bad]) +
                                  " bits of source line " + std::to_string(l.line));
      }
      for (std::int64_t v = from; v <= to; ++v) {
        const auto offset =
            static_cast<std::size_t>(RecordOffset(l.baseOffset, v, l.first, l.recordSize));
        // Ranges share no bytes by now, so a taken offset means an earlier row held the same
        // value. That is refused even when both rows carry the same indices.
        if (written[offset]) {
          return fail(row.line, "value " + std::to_string(v) + " has a record already");
        }
        written[offset] = true;
        // A narrow record must not write all 4 bytes, or it would wipe the start of its neighbour.
        // With widths 6, 10 and 8, province 3, city 5 and card 1 pack to 0x10143, stored in 3
        // bytes as 43 01 01.
        for (unsigned b = 0; b < std::min(l.recordSize, 4u); ++b) {
          bytes[offset + b] = static_cast<char>((*value >> (8 * b)) & 0xFF);
        }
      }
    }
  }
  return RecordFileResult{std::move(bytes), std::nullopt, false};
}

}  // namespace zelkova::locdb
