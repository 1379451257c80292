// The text form of a database: UTF-8 lines exactly as the database file holds
// them before scrambling. Compiling checks every line so that the loader
// reads back exactly what was written; dumping gives the text back.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelkova::locdb {

struct SourceError {
  std::size_t line;  // 1-based; 0 when the whole input is at fault
  std::string reason;
};

struct ConvertResult {
  std::string output;
  std::optional<SourceError> error;
};

// Source text -> scrambled UTF-16LE database bytes.
ConvertResult CompileSource(std::string_view source);
// Database bytes -> source text (the exact inverse of CompileSource).
ConvertResult DumpDatabase(std::string_view bytes);

// Low level: stores already-checked UTF-16 lines as a database file (comments
// and empty lines plain, the rest scrambled, a line feed after each line but
// the last unless `finalNewline`). No checks: tests use it to make broken files.
std::string EncodeDatabase(const std::vector<std::u16string>& lines, bool finalNewline,
                           bool scrambled = true);

}  // namespace zelkova::locdb
