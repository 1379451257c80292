#include "locdb/database_stats.h"

#include <algorithm>

#include "locdb/fields.h"
#include "locdb/location_database.h"
#include "locdb/record_file_builder.h"
#include "locdb/utf.h"

namespace zelkova::locdb {
namespace {

// Ranges wider than this are not walked: no real record file has them.
constexpr std::int64_t MaxValuesPerRange = std::int64_t{1} << 27;

std::uint32_t Field(std::int64_t& value, unsigned width) {
  if (width == 0) return 0;
  width = std::min(width, 32u);
  const auto field = static_cast<std::uint32_t>(static_cast<std::uint64_t>(value) &
                                                ((std::uint64_t{1} << width) - 1));
  value >>= width;
  return field;
}

void CountRecords(const RecordSource& layout, const std::string& bytes, RecordFileStats& out) {
  auto named = [](std::uint32_t index, std::size_t count) { return index != 0 && index <= count; };
  for (const RecordLayout& l : layout.layouts) {
    if (l.last - l.first >= MaxValuesPerRange) continue;
    for (std::int64_t v = l.first; v <= l.last; ++v) {
      const std::int64_t offset = l.baseOffset + (v - l.first) * l.recordSize;
      if (offset < 0 || offset + 4 > static_cast<std::int64_t>(bytes.size())) {
        ++out.unreadable;
        continue;
      }
      std::uint32_t raw = 0;
      for (int b = 3; b >= 0; --b) {
        raw = raw << 8 | static_cast<unsigned char>(bytes[static_cast<std::size_t>(offset) + b]);
      }
      std::int64_t value = static_cast<std::int32_t>(raw);
      const bool province = named(Field(value, l.provinceBits), layout.names.provinces.size());
      const bool city = named(Field(value, l.cityBits), layout.names.cities.size());
      const bool card = named(Field(value, l.cardBits), layout.names.cards.size());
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
      if (auto header = SectionHeader(line)) section = *header;
      continue;
    }
    if (section != Section::BinFile && section != Section::Content) continue;
    const std::u16string text = Utf8ToUtf16Lenient(line);
    FieldSplitter fields(text);
    const auto prefix = fields.Next();
    const auto total = fields.Next();
    const auto third = fields.Next();
    if (!prefix || !total || !third) continue;
    if (section == Section::BinFile) {
      const std::string name = Utf16ToUtf8(third->text);
      if (std::find(fileNames.begin(), fileNames.end(), name) == fileNames.end()) {
        fileNames.push_back(name);
      }
      continue;
    }
    const std::int64_t length = ParseDecimal(total->text);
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
    CountRecords(layout, bytes.value_or(std::string()), file);
    stats.recordFiles.push_back(std::move(file));
  }
  if (fileNames.empty()) {
    RecordSource names = ReadRecordSource(source, "");
    stats.provinces = names.names.provinces.size();
    stats.cities = names.names.cities.size();
    stats.cards = names.names.cards.size();
  }
  return stats;
}

}  // namespace zelkova::locdb
