// Splitting database lines into fields, and reading the prefixes and
// numbers in them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelkova::locdb {

// The value of a non-empty string of at most 19 decimal digits, or nothing
// for any other text.
template <typename Char>
std::optional<std::uint64_t> DigitValue(std::basic_string_view<Char> text) {
  if (text.empty() || text.size() > 19) return std::nullopt;
  std::uint64_t v = 0;
  for (Char c : text) {
    if (c < Char('0') || c > Char('9')) return std::nullopt;
    v = v * 10 + static_cast<std::uint64_t>(c - Char('0'));
  }
  return v;
}
inline std::optional<std::uint64_t> DigitValue(std::u16string_view text) {
  return DigitValue<char16_t>(text);
}

// True for a non-empty text of decimal digits only.
template <typename Char>
bool IsDigits(std::basic_string_view<Char> text) {
  if (text.empty()) return false;
  for (Char c : text) {
    if (c < Char('0') || c > Char('9')) return false;
  }
  return true;
}
inline bool IsDigits(std::u16string_view text) { return IsDigits<char16_t>(text); }
inline bool IsDigits(std::string_view text) { return IsDigits<char>(text); }

struct Field {
  std::u16string_view text;
  std::size_t position;  // index of the field's first unit within the line
};

// Fields are separated by ':', carriage return and line feed.
inline constexpr bool IsFieldSeparator(char16_t c) { return c == u':' || c == u'\r' || c == u'\n'; }

// A run of separators counts as one and leading separators are skipped, so a
// field is never empty.
class FieldSplitter {
 public:
  explicit FieldSplitter(std::u16string_view line) : line_(line) {}
  std::optional<Field> Next() {
    while (pos_ < line_.size() && IsFieldSeparator(line_[pos_])) ++pos_;
    if (pos_ >= line_.size()) return std::nullopt;
    const std::size_t begin = pos_;
    while (pos_ < line_.size() && !IsFieldSeparator(line_[pos_])) ++pos_;
    return Field{line_.substr(begin, pos_ - begin), begin};
  }

 private:
  std::u16string_view line_;
  std::size_t pos_ = 0;
};

// The first field of an entry or record-file line: the start alone, or the
// start, a '-' and the end (everything after the first '-').
struct Prefix {
  std::u16string_view start;
  std::optional<std::u16string_view> end;
};
inline Prefix SplitPrefix(std::u16string_view field) {
  const std::size_t dash = field.find(u'-');
  if (dash == std::u16string_view::npos) return {field, std::nullopt};
  return {field.substr(0, dash), field.substr(dash + 1)};
}

// A signed decimal number as C's wide-string conversions read it: leading
// blanks, an optional sign, then digits up to the first non-digit (0 when
// there are none). Saturates far beyond any 32-bit value instead of
// overflowing.
inline std::int64_t ParseDecimal(std::u16string_view text) {
  constexpr std::int64_t Limit = std::int64_t{1} << 40;
  std::size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    if (value < Limit) value = value * 10 + (text[i] - u'0');
  }
  return negative ? -value : value;
}

// A record file's name comes from the database file: only a plain name inside
// the application directory is opened, never a path that leads elsewhere.
inline bool IsPlainFileName(std::u16string_view name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  return name.find_first_of(u"/\\") == std::u16string_view::npos &&
         name.find(u'\0') == std::u16string_view::npos;
}

}  // namespace zelkova::locdb
