/*
 * Converts a database between its UTF-8 source text and its stored UTF-16LE bytes. Compiling
 * checks the lines one by one, carrying the current section along, and encodes them only once all
 * have passed; the first failure ends it with a line number and no output. Dumping walks the
 * stored units and undoes the scrambling line by line. Both directions choose between plain and
 * scrambled by a line's first unit.
 */
#include "locdb/database_source.h"

#include <cstdio>

#include "locdb/database_lines.h"
#include "locdb/location_database.h"
#include "locdb/scramble.h"
#include "locdb/utf.h"

namespace zelkova::locdb {
namespace {

std::string Hex(char16_t unit) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(unit));
  return buf;
}

}  // namespace

std::string EncodeDatabase(const std::vector<std::u16string>& lines, bool finalNewline,
                           bool scrambled) {
  std::string bytes;
  // Low byte first, so the mark 0xFEFF is stored as FF FE, the two bytes that loading and dumping
  // look for.
  auto put = [&](char16_t u) {
    bytes.push_back(static_cast<char>(u & 0xFF));
    bytes.push_back(static_cast<char>(u >> 8));
  };
  put(0xFEFF);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::u16string& line = lines[i];
    const bool plain = !scrambled || line.empty() || line.front() == u';';
    for (char16_t u : line) put(plain ? u : static_cast<char16_t>(u ^ ScrambleKey));
    // Line feeds stay unscrambled, since readers find the line ends before they descramble.
    if (i + 1 < lines.size() || finalNewline) put(u'\n');
  }
  return bytes;
}

ConvertResult CompileSource(std::string_view source) {
  if (source.substr(0, 3) == "\xEF\xBB\xBF") source.remove_prefix(3);
  // Taken off here and put back by the encoder; left in, it would count as one more, empty line.
  bool finalNewline = !source.empty() && source.back() == '\n';
  if (finalNewline) source.remove_suffix(1);
  std::vector<std::u16string> lines;
  Section section = Section::Content;
  std::size_t number = 0;
  for (std::size_t begin = 0; begin <= source.size();) {
    std::size_t end = source.find('\n', begin);
    if (end == std::string_view::npos) end = source.size();
    const std::string_view text = source.substr(begin, end - begin);
    begin = end + 1;
    ++number;
    auto fail = [&](std::string reason) {
      return ConvertResult{{}, SourceError{number, std::move(reason)}};
    };
    std::optional<std::u16string> line = Utf8ToUtf16(text);
    if (!line) return fail("not valid UTF-8");
    // A read that fills its capacity counts as stopped inside a line, so even exactly MaxLineUnits
    // is too long.
    if (line->size() >= MaxLineUnits) {
      return fail("line of " + std::to_string(line->size()) + " UTF-16 units; at most " +
                  std::to_string(MaxLineUnits - 1) + " fit in one read");
    }
    if (number == 1 && (line->empty() || line->front() != u';')) {
      return fail("the first line must be the title: ';' followed by the database's name");
    }
    if (!line->empty() && line->front() != u';') {
      // The loader looks for ';' before it descrambles, so the stored form of the first character
      // matters here.
      if (static_cast<char16_t>(line->front() ^ ScrambleKey) == u';') {
        return fail("first character " + Hex(line->front()) +
                    " would be stored as ';' and read as a comment");
      }
      for (char16_t u : *line) {
        if (static_cast<char16_t>(u ^ ScrambleKey) == u'\n') {
          return fail("character " + Hex(u) + " would be stored as a line feed");
        }
      }
      if (line->front() == u'[') {
        const std::optional<Section> header = SectionHeader(*line);
        // The loader would pass over such a header and read the lines after it as part of the
        // previous section.
        if (!header) {
          return fail(
              "unknown section header (known: [content] [province] [city] "
              "[card] [binfile])");
        }
        section = *header;
      } else if (section == Section::Content || section == Section::BinFile) {
        if (auto reason = CheckEntryLine(*line, section)) return fail(*reason);
      }
    }
    lines.push_back(std::move(*line));
    if (end == source.size()) break;
  }
  return {EncodeDatabase(lines, finalNewline), std::nullopt};
}

ConvertResult DumpDatabase(std::string_view bytes) {
  if (bytes.size() < 2 || static_cast<unsigned char>(bytes[0]) != 0xFF ||
      static_cast<unsigned char>(bytes[1]) != 0xFE) {
    return {{}, SourceError{0, "not a database file: no UTF-16LE byte-order mark"}};
  }
  std::string out;
  std::u16string line;
  auto flush = [&]() {
    const bool plain = line.empty() || line.front() == u';';
    out += Utf16ToUtf8(plain ? line : XorAll(line));
    line.clear();
  };
  for (std::size_t i = 2; i < bytes.size(); i += 2) {
    const auto lo = static_cast<unsigned char>(bytes[i]);
    // An odd last byte becomes a unit with a zero high byte: a lone 0x41 is read as U+0041.
    const char16_t unit =
        i + 1 < bytes.size()
            ? static_cast<char16_t>(lo | (static_cast<unsigned char>(bytes[i + 1]) << 8))
            : lo;
    if (unit == u'\n') {
      flush();
      out += '\n';
    } else {
      line.push_back(unit);
    }
  }
  // Only a last line without a line feed is still pending here; it gets none in the text either.
  if (!line.empty()) flush();
  return {std::move(out), std::nullopt};
}

}  // namespace zelkova::locdb
