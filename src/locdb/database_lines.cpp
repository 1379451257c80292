/*
 * Recognises the section headers of a database and checks its entry and record-file lines before
 * they are stored. Both header lookups walk the same table. The line check splits a line once,
 * tests prefix and total length for either section, then the record-file fields, and returns the
 * first reason it meets.
 */
#include "locdb/database_lines.h"

#include <algorithm>
#include <vector>

#include "locdb/location_database.h"
#include "locdb/record_layout.h"

namespace zelkova::locdb {
namespace {

// Compared in this order; the first equal one wins.
struct Header {
  std::string_view text;
  Section section;
};
constexpr Header Headers[] = {
    {"[binfile]", Section::BinFile},   {"[content]", Section::Content}, {"[city]", Section::City},
    {"[province]", Section::Province}, {"[card]", Section::Card},
};

}  // namespace

std::optional<Section> SectionHeader(std::u16string_view line) {
  for (const Header& h : Headers) {
    // The sizes must match first, or std::equal could read past the end of the header text.
    if (line.size() == h.text.size() && std::equal(line.begin(), line.end(), h.text.begin())) {
      return h.section;
    }
  }
  return std::nullopt;
}

std::optional<Section> SectionHeader(std::string_view line) {
  for (const Header& h : Headers) {
    if (line == h.text) return h.section;
  }
  return std::nullopt;
}

std::optional<std::string> CheckEntryLine(std::u16string_view line, Section section) {
  std::vector<std::u16string_view> f;
  FieldSplitter fields(line);
  while (auto field = fields.Next()) f.push_back(field->text);
  // Empty fields are never handed out, so "0571::11" has two fields, not three.
  if (f.size() < 3) {
    return "an entry line needs at least prefix:total length:" +
           std::string(section == Section::BinFile ? "file..." : "description");
  }
  const Prefix prefix = SplitPrefix(f[RecordPrefix]);
  if (prefix.start.empty() || static_cast<std::int64_t>(prefix.start.size()) >= IndexSize) {
    return "the prefix must have 1 to 19 characters before any '-'";
  }
  // Compared as text, not as numbers: "9-10" is refused because '1' sorts before '9', and so is
  // "130-" with its empty end.
  if (prefix.end && *prefix.end < prefix.start) return "the range ends before it starts";
  const std::u16string_view total = f[RecordTotalLength];
  // ParseDecimal stops at the first non-digit and would take "11x" for 11, so the digits are
  // checked first.
  if (!IsDigits(total) || ParseDecimal(total) < 1 || ParseDecimal(total) >= IndexSize) {
    return "the total length must be a number from 1 to 19";
  }
  if (section != Section::BinFile) return std::nullopt;
  if (f.size() != RecordFieldCount) {
    return "a record-file line has 8 fields: "
           "range:total length:file:base offset:record size:province bits:city bits:card bits";
  }
  if (!IsDigits(prefix.start) || ParseDecimal(prefix.start) > MaxRecordValue) {
    return "a record-file range must start with a number below 2^31";
  }
  if (!IsPlainFileName(f[RecordFileName])) {
    return "the record file must be a plain file name in the database's directory";
  }
  // Digits alone also rule out a minus sign, so the limits below need only an upper bound.
  for (std::size_t i = RecordBaseOffset; i < RecordFieldCount; ++i) {
    if (!IsDigits(f[i])) return "record-file numbers must be decimal digits";
  }
  if (ParseDecimal(f[RecordBaseOffset]) > MaxRecordValue)
    return "the base offset must be below 2^31";
  // The loader keeps eight bits of this number: 256 would come back as 0.
  if (ParseDecimal(f[RecordSize]) > 255) return "the record size must be at most 255";
  if (ParseDecimal(f[RecordProvinceBits]) + ParseDecimal(f[RecordCityBits]) +
          ParseDecimal(f[RecordCardBits]) >
      32) {
    return "the three bit widths must add up to 32 or less";
  }
  return std::nullopt;
}

}  // namespace zelkova::locdb
