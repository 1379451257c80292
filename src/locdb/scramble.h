// The fixed XOR key of scrambled database files. It is part of the file
// format, not a secret: every scrambled database is written with it.
#pragma once

#include <string>
#include <string_view>

namespace zelkova::locdb {

// Chosen so that the two units a writer can never store (the one that
// scrambles to a line feed, and a first unit that scrambles to ';') are
// private-use characters no real name uses.
inline constexpr char16_t ScrambleKey = 0xE5A7;

// One stored unit descrambled: XOR with the key (a stored line feed stays as
// it is).
inline char16_t PlainUnit(char16_t unit) {
  return unit == u'\n' ? unit : static_cast<char16_t>(unit ^ ScrambleKey);
}

// A descrambled carriage return or line feed ends the text.
inline bool EndsText(char16_t plain) { return plain == u'\r' || plain == u'\n'; }

// Descrambles one stored unit onto `out`. Returns false, appending nothing,
// when the unit ends the text.
inline bool DescrambleUnit(char16_t unit, std::u16string& out) {
  const char16_t plain = PlainUnit(unit);
  if (EndsText(plain)) return false;
  out.push_back(plain);
  return true;
}

// Descrambles one line as read, up to the first unit that ends the text. An
// empty line stays empty.
inline std::u16string Descramble(std::u16string_view line) {
  std::u16string out;
  out.reserve(line.size());
  for (char16_t unit : line) {
    if (!DescrambleUnit(unit, out)) break;
  }
  return out;
}

// Scrambles or unscrambles every unit of a text, without stopping anywhere.
inline std::u16string XorAll(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& unit : out) unit = static_cast<char16_t>(unit ^ ScrambleKey);
  return out;
}

}  // namespace zelkova::locdb
