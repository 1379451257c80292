/*
 * Counts what a database source can answer. One pass over the lines takes the title, sorts the
 * [content] lines by total length and gathers the distinct record file names. Each named file is
 * then laid out from the same source, fetched through the callback and walked value by value. A
 * layout error ends the count, leaving the files counted before it in the result.
 */
#include "locdb/database_stats.h"

#include <algorithm>

#include "locdb/database_lines.h"
#include "locdb/location_database.h"
#include "locdb/record_file_builder.h"
#include "locdb/record_layout.h"
#include "locdb/utf.h"

namespace zelkova::locdb {
namespace {

// Ranges wider than this are not walked: no real record file has them.
constexpr std::int64_t MaxValuesPerRange = std::int64_t{1} << 27;

// Each value walked adds to exactly one counter. An index beyond its name list counts as no name,
// just as index 0 does.
void CountRecords(const RecordSource& layout, const std::string& bytes, RecordFileStats& out) {
  // The name lists hold no empty slot 0: index i names element i - 1.
  auto named = [](std::uint64_t index, std::size_t count) { return index != 0 && index <= count; };
  for (const RecordLayout& l : layout.layouts) {
    // Both ends belong to the range, so one of exactly 2^27 values is still walked.
    if (l.last - l.first >= MaxValuesPerRange) continue;
    for (std::int64_t v = l.first; v <= l.last; ++v) {
      const std::int64_t offset = RecordOffset(l.baseOffset, v, l.first, l.recordSize);
      // RecordReadBytes must fit whatever the record size: with 4 of them, a 10-byte file can be
      // read up to offset 6.
      if (offset < 0 || offset + RecordReadBytes > static_cast<std::int64_t>(bytes.size())) {
        ++out.unreadable;
        continue;
      }
      unsigned char record[RecordReadBytes];
      std::copy_n(bytes.data() + offset, RecordReadBytes, record);
      const RecordIndices r = DecodeRecord(record, {l.provinceBits, l.cityBits, l.cardBits});
      const bool province = named(r.province, layout.names.provinces.size());
      const bool city = named(r.city, layout.names.cities.size());
      const bool card = named(r.card, layout.names.cards.size());
      // The city is asked first, so a record with a city counts there whether or not it names a
      // province.
      if (city) {
        ++out.withCity;
      } else if (province) {
        ++out.provinceOnly;
      } else if (card) {
        ++out.cardOnly;
      } else {
        ++out.noName;
      }
    }
  }
}

}  // namespace

DatabaseStats ComputeStats(
    std::string_view source,
    const std::function<std::optional<std::string>(const std::string&)>& readFile) {
  DatabaseStats stats;
  const std::vector<std::string_view> lines = SourceLines(source);
  if (!lines.empty() && !lines[0].empty() && lines[0][0] == ';') stats.title = lines[0].substr(1);
  Section section = Section::Content;
  std::vector<std::string> fileNames;
  for (std::string_view line : lines) {
    if (!line.empty() && line.front() == ';') continue;
    if (!line.empty() && line.front() == '[') {
      // An unknown header leaves the section as it was, as in the loader.
      if (auto header = SectionHeader(line)) section = *header;
      continue;
    }
    if (section != Section::BinFile && section != Section::Content) continue;
    // The fields below are views into this string, so it must outlive them.
    const std::u16string text = Utf8ToUtf16Lenient(line);
    FieldSplitter fields(text);
    const auto prefix = fields.Next();
    const auto total = fields.Next();
    const auto third = fields.Next();
    if (!prefix || !total || !third) continue;
    if (section == Section::BinFile) {
      const std::string name = Utf16ToUtf8(third->text);
      // A linear search keeps the names in order of first mention, which the result promises.
      if (std::find(fileNames.begin(), fileNames.end(), name) == fileNames.end()) {
        fileNames.push_back(name);
      }
      continue;
    }
    const std::int64_t length = ParseDecimal(total->text);
    // Tested before the leading 0, so "0571:18:x" is an identity card line, while "0571:11:x" is
    // an area code and "138:11:x" neither.
    if (length == 18) {
      ++stats.identityCards;
    } else if (prefix->text.front() == u'0' && (length == 11 || length == 12)) {
      ++stats.areaCodes;
    } else {
      ++stats.otherEntries;
    }
  }
  for (const std::string& name : fileNames) {
    RecordSource layout = ReadRecordSource(source, name);
    if (layout.error) {
      stats.error = "line " + std::to_string(layout.error->line) + ": " + layout.error->reason;
      return stats;
    }
    stats.provinces = layout.names.provinces.size();
    stats.cities = layout.names.cities.size();
    stats.cards = layout.names.cards.size();
    RecordFileStats file;
    file.fileName = name;
    const std::optional<std::string> bytes = readFile(name);
    if (bytes) file.bytes = static_cast<std::int64_t>(bytes->size());
    // A file that could not be read is walked as an empty one: its values all count as unreadable,
    // while its size stays unset.
    CountRecords(layout, bytes.value_or(std::string()), file);
    stats.recordFiles.push_back(std::move(file));
  }
  // The loop above has not run without record files, so the name counts are taken here.
  if (fileNames.empty()) {
    RecordSource names = ReadRecordSource(source, "");
    stats.provinces = names.names.provinces.size();
    stats.cities = names.names.cities.size();
    stats.cards = names.names.cards.size();
  }
  return stats;
}

}  // namespace zelkova::locdb
