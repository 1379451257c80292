/*
 * Converts text between UTF-8 and UTF-16 and appends UTF-16 text up to a fixed capacity. Both
 * UTF-8 readers share one strict decoder and differ in what they do when it refuses: one gives up
 * on the whole text, the other puts U+FFFD and goes on at the next byte. In the other direction,
 * surrogates without a partner become U+FFFD.
 */
#include "locdb/utf.h"

#include <cstdint>

namespace zelkova::locdb {
namespace {

// Decodes one code point at `i`; returns false for a malformed sequence.
bool DecodeOne(std::string_view s, std::size_t& i, char32_t& cp) {
  // `i` must be inside `s`. It moves only on success, which lets the lenient reader step over a
  // bad byte itself.
  const auto b0 = static_cast<unsigned char>(s[i]);
  int len;
  char32_t min;
  if (b0 < 0x80) {
    cp = b0;
    ++i;
    return true;
  } else if ((b0 & 0xE0) == 0xC0) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return false;
  }
  // Must come before the loop, which reads up to `len` bytes without checking the end.
  if (i + len > s.size()) return false;
  for (int k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return false;
    // E2 82 AC goes from 0x2 through 0x82 to 0x20AC.
    cp = (cp << 6) | (b & 0x3F);
  }
  // `min` refuses overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes must reach.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  i += len;
  return true;
}

void Push(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    // U+1F600 leaves 0xF600, which splits into D83D and DE00.
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

}  // namespace

std::optional<std::u16string> Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp;
    if (!DecodeOne(text, i, cp)) return std::nullopt;
    Push(out, cp);
  }
  return out;
}

std::u16string Utf8ToUtf16Lenient(std::string_view text) {
  std::u16string out;
  Utf8ToUtf16Lenient(text, out);
  return out;
}

void Utf8ToUtf16Lenient(std::string_view text, std::u16string& out) {
  // Numbers are ASCII: each byte is its unit, copied while checking.
  out.resize(text.size());
  char16_t* at = out.data();
  unsigned high = 0;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    high |= byte;
    *at++ = byte;
  }
  // No byte had its top bit set, so the copy is already right; otherwise it is thrown away and
  // decoding starts over.
  if (high < 0x80) return;
  out.clear();
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp;
    if (!DecodeOne(text, i, cp)) {
      cp = 0xFFFD;
      // Skipping a single byte means a cut-off E2 82 gives two U+FFFD.
      ++i;
    }
    Push(out, cp);
  }
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  AppendUtf8(out, text);
  return out;
}

void AppendUtf8(std::string& out, std::u16string_view text) {
  // At most three bytes a unit (a pair of two makes four); written in place,
  // then cut to what was written.
  const std::size_t start = out.size();
  out.resize(start + text.size() * 3);
  char* at = out.data() + start;
  auto put = [&at](char32_t byte) { *at++ = static_cast<char>(byte); };
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      // The low half is used up here; without this step it would be written again as U+FFFD.
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      put(cp);
    } else if (cp < 0x800) {
      put(0xC0 | (cp >> 6));
      put(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      put(0xE0 | (cp >> 12));
      put(0x80 | ((cp >> 6) & 0x3F));
      put(0x80 | (cp & 0x3F));
    } else {
      put(0xF0 | (cp >> 18));
      put(0x80 | ((cp >> 12) & 0x3F));
      put(0x80 | ((cp >> 6) & 0x3F));
      put(0x80 | (cp & 0x3F));
    }
  }
  out.resize(static_cast<std::size_t>(at - out.data()));
}

void AppendCut(std::u16string& destination, std::u16string_view text, std::size_t capacity) {
  // Also keeps the subtraction below from wrapping when the destination is already over capacity.
  if (destination.size() >= capacity) return;
  std::size_t room = capacity - destination.size();
  if (text.size() > room) {
    // Capacity counts UTF-16 units, so with room for one unit a text that starts with a pair adds
    // nothing.
    text = text.substr(0, room);
    // Never leave half of a surrogate pair at the end.
    if (!text.empty() && text.back() >= 0xD800 && text.back() <= 0xDBFF) text.remove_suffix(1);
  }
  destination.append(text);
}

}  // namespace zelkova::locdb
