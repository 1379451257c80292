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

// Descrambles one line as read: XOR every unit with the key (a stored line
// feed stays as it is) and end the text at the first unit that becomes a
// carriage return or a line feed. An empty line stays empty.
inline std::u16string Descramble(std::u16string_view line) {
  std::u16string out;
  out.reserve(line.size());
  for (char16_t unit : line) {
    char16_t plain = unit == u'\n' ? unit : static_cast<char16_t>(unit ^ ScrambleKey);
    if (plain == u'\r' || plain == u'\n') break;
    out.push_back(plain);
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
