// Coverage of a database: what its record files and entry lines answer.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelkova::locdb {

struct RecordFileStats {
  std::string fileName;
  std::optional<std::int64_t> bytes;  // none when the file cannot be read
  std::int64_t withCity = 0;          // a city name (and usually a province)
  std::int64_t provinceOnly = 0;      // a province but no city (a municipality)
  std::int64_t cardOnly = 0;          // only a card (carrier) name
  std::int64_t noName = 0;            // a record with no name at all
  std::int64_t unreadable = 0;        // the 4 bytes of the record are not in the file
};

struct DatabaseStats {
  std::string title;  // the first line without its ';'
  std::size_t provinces = 0, cities = 0, cards = 0;
  std::vector<RecordFileStats> recordFiles;  // in order of first mention
  std::size_t areaCodes = 0;      // [content] prefixes starting with 0, total length 11 or 12
  std::size_t identityCards = 0;  // [content] lines of total length 18
  std::size_t otherEntries = 0;   // every other [content] line
  std::optional<std::string> error;
};

// Counts what a database source (the text `zelkova-dbc dump` prints) answers.
// `readFile` gives the bytes of a record file by its name, or nothing.
DatabaseStats ComputeStats(
    std::string_view source,
    const std::function<std::optional<std::string>(const std::string&)>& readFile);

}  // namespace zelkova::locdb
