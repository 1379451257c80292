// Building record files: the packed arrays of province, city and card indices
// that [binfile] lines point into. The layout (ranges, base offsets, record
// size, bit widths) and the name tables come from the database source, the
// names of every number range from a table, so the record file always agrees
// with the database that refers to it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "locdb/database_source.h"
#include "locdb/location_database.h"

namespace zelkova::locdb {

// One [binfile] line of the source that names the record file being built.
struct RecordLayout {
  std::int64_t first = 0;  // the range's start value
  std::int64_t last = 0;   // its end value (the start for a single prefix)
  std::int64_t baseOffset = 0;
  unsigned recordSize = 0;
  unsigned provinceBits = 0;
  unsigned cityBits = 0;
  unsigned cardBits = 0;
  std::size_t line = 0;  // in the source
};

// The name sections of the source: index i names element i - 1.
struct RecordNames {
  std::vector<std::string> provinces;
  std::vector<std::string> cities;
  std::vector<std::string> cards;
};

struct RecordSource {
  RecordNames names;
  std::vector<RecordLayout> layouts;
  std::optional<SourceError> error;
};

// One table row: every value from `first` to `last` gets these indices
// (0 = no name).
struct RecordRow {
  std::int64_t first = 0;
  std::int64_t last = 0;
  std::uint32_t province = 0;
  std::uint32_t city = 0;
  std::uint32_t card = 0;
  std::size_t line = 0;  // in the table
};

struct RecordTable {
  std::vector<RecordRow> rows;
  std::optional<SourceError> error;
};

// The lines of a database source as the compiler splits them (an optional
// UTF-8 byte-order mark, lines ending at '\n', none after a final '\n').
std::vector<std::string_view> SourceLines(std::string_view source);

// Reads the name sections and the [binfile] lines naming `fileName` from a
// database source (UTF-8, the text `zelkova-dbc build` compiles). Errors name
// the source line.
RecordSource ReadRecordSource(std::string_view source, std::string_view fileName);

// Reads a record table: UTF-8, tab-separated, '#' comment lines, a header
// "first last province city card", then rows. first and last are decimal
// values of the range's prefixes; each name must equal a line of its section
// exactly (spacing included); an empty name is index 0. Errors name the
// table line.
RecordTable ReadRecordTable(std::string_view table, const RecordNames& names);

struct RecordFileResult {
  std::string bytes;
  std::optional<SourceError> error;
  // Where error->line is: the source (a [binfile] layout at fault) or the
  // table (a row at fault).
  bool errorInSource = false;
};

// Packs the rows into record-file bytes: little-endian records, province
// from bit 0 up, then city, then card; records no row covers stay 0; the file
// ends 4 bytes after the last record's offset so that every record can be read
// whole.
RecordFileResult BuildRecordFile(const std::vector<RecordLayout>& layouts,
                                 const std::vector<RecordRow>& rows);

}  // namespace zelkova::locdb
