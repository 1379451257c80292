// Conversions at the edges: files and terminals speak UTF-8, the engine UTF-16.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelkova::locdb {

// Strict conversion: nothing for malformed UTF-8 (overlongs, surrogates,
// truncated sequences, values above U+10FFFF).
std::optional<std::u16string> Utf8ToUtf16(std::string_view text);
// Lenient conversion for user input: malformed bytes become U+FFFD.
std::u16string Utf8ToUtf16Lenient(std::string_view text);
// The same into `out`, reusing its storage: for batches.
void Utf8ToUtf16Lenient(std::string_view text, std::u16string& out);
// Lone surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
// The same appended to `out`.
void AppendUtf8(std::string& out, std::u16string_view text);

// Appends `text` to `destination` without letting it exceed `capacity`
// units and without splitting a surrogate pair.
void AppendCut(std::u16string& destination, std::u16string_view text, std::size_t capacity);

}  // namespace zelkova::locdb
