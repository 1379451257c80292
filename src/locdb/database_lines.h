// The lines of a database file: section headers, entry lines and record-file
// lines. The loader reads them leniently, as they come; the compiler and the
// record-file builder refuse what the loader would drop or misread. Both
// sets of rules live here, side by side, on the fields of fields.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "locdb/fields.h"

namespace zelkova::locdb {

// Section codes of a scrambled file; a plain file is all Content.
enum class Section : int { BinFile = 0, Province = 1, City = 2, Card = 3, Content = 4 };

// The section a header line opens, compared whole and case-sensitive;
// nothing for any other line. The UTF-8 form serves the source text, whose
// headers are the same ASCII.
std::optional<Section> SectionHeader(std::u16string_view line);
std::optional<Section> SectionHeader(std::string_view line);

// The fields of a record-file line, in order.
enum RecordFileField : std::size_t {
  RecordPrefix,
  RecordTotalLength,
  RecordFileName,
  RecordBaseOffset,
  RecordSize,
  RecordProvinceBits,
  RecordCityBits,
  RecordCardBits,
  RecordFieldCount
};

// Why the loader would not read an entry line ([content]) or a record-file
// line ([binfile]) back exactly as written; nothing when it would.
std::optional<std::string> CheckEntryLine(std::u16string_view line, Section section);

}  // namespace zelkova::locdb
