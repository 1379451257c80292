// The .cfg syntax: sections, key lines, and the three value syntaxes.
#include "skin/cfg_reader.h"

#include <gtest/gtest.h>

#include <optional>

#include "table_rows.h"

namespace zelkova {
namespace {

// Selects which reader a row goes through and how its output is turned back into text for
// comparison.
enum class Kind { String, Int, Color, Rect };

struct SyntaxRow {
  const char* name;
  QString file;  // the whole .cfg text
  Kind kind;
  QString key;
  std::optional<QString> result;  // none: the reader says false
};

// The line feed at the end matters: the body that follows has to start on a line of its own, or
// its first key would belong to the header line.
constexpr char kHeader[] = "[Zelkova Skin SP]\n";

QString InSection(const char* body) { return QString::fromUtf8(kHeader) + QString::fromUtf8(body); }

// Runs the reader of `kind` and renders what it gives; an output that a
// failing reader changed shows up as a wrong sentinel.
std::optional<QString> Read(const SyntaxRow& row) {
  // A fresh file for each row, because reading lines moves through the text.
  auto file = CfgFile::FromText(row.file);
  const QStringView section = kSkinSection;
  switch (row.kind) {
    // A string is everything after the first '=', with the blanks at its end removed: "Key=  a b
    // " gives "  a b" and "Key=a=b" gives "a=b". A value of blanks alone is found and empty, which
    // is not the same as a missing key.
    case Kind::String: {
      QString out = QStringLiteral("sentinel");
      if (!ReadCfgString(file.get(), section, row.key, out)) {
        // The string reader treats its output differently from the numeric ones: on failure it
        // empties it, so the sentinel must be gone.
        EXPECT_TRUE(out.isEmpty()) << "out is emptied first";
        return std::nullopt;
      }
      return out;
    }
    // Integers are strict: no plus sign, no leading blank, no tab, and a minus only in front. At
    // most ten digits are taken, zeros included, so 0000000012 gives 12 while the same value with
    // one more zero is refused. An empty value or a lone minus counts as 0.
    case Kind::Int: {
      std::int32_t out = 777;
      if (!ReadCfgInt(file.get(), section, row.key, out)) {
        EXPECT_EQ(out, 777) << "left as it was";
        return std::nullopt;
      }
      return QString::number(out);
    }
    // Colours and rectangles are read in two steps, the string first and then its parse. A missing
    // key and a malformed value therefore both come out as no result.
    case Kind::Color: {
      QString value;
      if (!ReadCfgString(file.get(), section, row.key, value)) return std::nullopt;
      CfgColor out = 0xABCDEF;
      // Three numbers from 0 to 255 are needed. Blanks are skipped before a number but not before
      // a comma, so "255, 0, 128" parses and "255 ,0,128" does not; text after the third number is
      // ignored.
      if (!ParseCfgColor(value, out)) {
        EXPECT_EQ(out, 0xABCDEFu) << "left as it was";
        return std::nullopt;
      }
      // Red sits in the low byte, green in the next and blue above them, so 255,0,128 is held as
      // 0x8000FF. The last shift has no mask, so a stray bit above the blue byte would show up as
      // a number over 255.
      return QStringLiteral("%1,%2,%3").arg(out & 0xFF).arg((out >> 8) & 0xFF).arg(out >> 16);
    }
    case Kind::Rect: {
      QString value;
      if (!ReadCfgString(file.get(), section, row.key, value)) return std::nullopt;
      const CfgRect sentinel{7, 7, 7, 7};
      CfgRect out = sentinel;
      // Four edges are needed, in the order left, top, right, bottom. Equal edges are accepted as
      // an empty rectangle, but right before left or bottom above top is refused. Edges may go
      // from -32767 to 32767, so -32768 already fails.
      if (!ParseCfgRect(value, out)) {
        EXPECT_EQ(out, sentinel) << "left as it was";
        return std::nullopt;
      }
      return QStringLiteral("%1,%2,%3,%4")
          .arg(out.left)
          .arg(out.top)
          .arg(out.right)
          .arg(out.bottom);
    }
  }
  // Each case above returns; this gives the function a value should kind hold anything else.
  return std::nullopt;
}

class CfgSyntax : public ::testing::TestWithParam<SyntaxRow> {};

TEST_P(CfgSyntax, ReadsAsTheFormatSays) {
  const SyntaxRow& row = GetParam();
  // The whole text of the file is printed on failure, since the row's name alone does not show
  // which characters were read.
  EXPECT_EQ(Read(row), row.result) << row.file.toStdString();
}

// Wraps the text so that a row can tell Gives(""), a key found with an empty value, from {}, where
// the reader says false.
std::optional<QString> Gives(const char* text) { return QString::fromUtf8(text); }

// A comment line that fills one whole read, so the rest of the text line is
// read as a line of its own.
QString LongCommentThen(const char* rest) {
  // The semicolon and kMaxCfgLineChars - 1 fillers make exactly one full read. With one filler
  // fewer, the first character of the rest would be swallowed by the comment and the key after it
  // would no longer match.
  return QString::fromUtf8(kHeader) + u';' + QString(kMaxCfgLineChars - 1, u'x') +
         QString::fromUtf8(rest);
}

// A key must match exactly up to the '=', case and blanks included, so "DialogLeft = 10" is not
// found under DialogLeft. The first matching line wins, and only the first section of the wanted
// name is searched, up to the next header; a second section of the same name is not joined to it.
// A header needs its closing bracket, but text after the bracket does no harm. Both LF and CRLF
// end a line, and the last line may lack either.
INSTANTIATE_TEST_SUITE_P(
    Rows, CfgSyntax,
    ::testing::Values(
        // Integers.
        SyntaxRow{"int_zero", InSection("ShowNumber=0\n"), Kind::Int, "ShowNumber", Gives("0")},
        SyntaxRow{"int_empty_is_zero", InSection("ShowNumber=\n"), Kind::Int, "ShowNumber",
                  Gives("0")},
        SyntaxRow{"int_lone_minus_is_zero", InSection("DialogLeft=-\n"), Kind::Int, "DialogLeft",
                  Gives("0")},
        SyntaxRow{"int_letter", InSection("ShowNumber=x\n"), Kind::Int, "ShowNumber", {}},
        SyntaxRow{"int_plus_sign", InSection("ShowNumber=+1\n"), Kind::Int, "ShowNumber", {}},
        SyntaxRow{"int_negative", InSection("DialogLeft=-5\n"), Kind::Int, "DialogLeft",
                  Gives("-5")},
        SyntaxRow{"int_minus_inside", InSection("DialogLeft=1-2\n"), Kind::Int, "DialogLeft", {}},
        SyntaxRow{"int_ten_digits", InSection("DialogLeft=0000000012\n"), Kind::Int, "DialogLeft",
                  Gives("12")},
        SyntaxRow{"int_eleven_digits",
                  InSection("DialogLeft=00000000012\n"),
                  Kind::Int,
                  "DialogLeft",
                  {}},
        SyntaxRow{"int_beyond_32_bits",
                  InSection("DialogLeft=9999999999\n"),
                  Kind::Int,
                  "DialogLeft",
                  {}},
        SyntaxRow{"int_trailing_blanks_removed", InSection("DialogLeft=10   \n"), Kind::Int,
                  "DialogLeft", Gives("10")},
        SyntaxRow{"int_leading_blank", InSection("DialogLeft= 10\n"), Kind::Int, "DialogLeft", {}},
        SyntaxRow{
            "int_trailing_tab_stays", InSection("DialogLeft=10\t\n"), Kind::Int, "DialogLeft", {}},
        SyntaxRow{"int_crlf_line_end", QStringLiteral("[Zelkova Skin SP]\r\nDialogLeft=10\r\n"),
                  Kind::Int, "DialogLeft", Gives("10")},
        SyntaxRow{"int_last_line_without_feed", InSection("DialogLeft=42"), Kind::Int, "DialogLeft",
                  Gives("42")},
        // Key lines.
        SyntaxRow{
            "key_blank_before_equals", InSection("DialogLeft = 10\n"), Kind::Int, "DialogLeft", {}},
        SyntaxRow{"key_case_sensitive", InSection("dialogleft=10\n"), Kind::Int, "DialogLeft", {}},
        SyntaxRow{"key_first_line_counts", InSection("DialogLeft=1\nDialogLeft=2\n"), Kind::Int,
                  "DialogLeft", Gives("1")},
        SyntaxRow{"key_value_keeps_later_equals", InSection("Key=a=b\n"), Kind::String, "Key",
                  Gives("a=b")},
        SyntaxRow{"key_value_keeps_leading_blanks", InSection("Key=  a b  \n"), Kind::String, "Key",
                  Gives("  a b")},
        SyntaxRow{"key_value_all_blanks", InSection("Key=   \n"), Kind::String, "Key", Gives("")},
        SyntaxRow{
            "comment_line_ignored", InSection(";ShowNumber=0\n"), Kind::Int, "ShowNumber", {}},
        SyntaxRow{"comment_then_key", InSection(";ShowNumber=0\nShowNumber=3\n"), Kind::Int,
                  "ShowNumber", Gives("3")},
        SyntaxRow{"line_without_equals", InSection("DialogLeft\n"), Kind::String, "DialogLeft", {}},
        SyntaxRow{"long_line_rest_reads_as_line", LongCommentThen("DialogLeft=3\n"), Kind::Int,
                  "DialogLeft", Gives("3")},
        // Sections.
        SyntaxRow{"key_before_section",
                  QStringLiteral("DialogLeft=5\n[Zelkova Skin SP]\n"),
                  Kind::Int,
                  "DialogLeft",
                  {}},
        SyntaxRow{"section_not_on_first_line",
                  QStringLiteral("; skin\n\n[Zelkova Skin SP]\nDialogLeft=5\n"), Kind::Int,
                  "DialogLeft", Gives("5")},
        SyntaxRow{"other_section_only",
                  QStringLiteral("[Other]\nDialogLeft=5\n"),
                  Kind::Int,
                  "DialogLeft",
                  {}},
        SyntaxRow{"section_ends_at_next_header",
                  QStringLiteral("[Zelkova Skin SP]\n[Other]\nDialogLeft=5\n"),
                  Kind::Int,
                  "DialogLeft",
                  {}},
        SyntaxRow{"first_section_only",
                  QStringLiteral("[Zelkova Skin SP]\nShowNumber=1\n[Other]\n"
                                 "[Zelkova Skin SP]\nDialogLeft=5\n"),
                  Kind::Int,
                  "DialogLeft",
                  {}},
        SyntaxRow{"section_name_case_sensitive",
                  QStringLiteral("[zelkova skin sp]\nDialogLeft=5\n"),
                  Kind::Int,
                  "DialogLeft",
                  {}},
        SyntaxRow{"header_without_bracket",
                  QStringLiteral("[Zelkova Skin SP\nDialogLeft=5\n"),
                  Kind::Int,
                  "DialogLeft",
                  {}},
        SyntaxRow{"header_text_after_bracket",
                  QStringLiteral("[Zelkova Skin SP] old\nDialogLeft=5\n"), Kind::Int, "DialogLeft",
                  Gives("5")},
        SyntaxRow{"empty_file", QString(), Kind::String, "DialogLeft", {}},
        // Colours.
        SyntaxRow{"color_plain", InSection("NumColor=255,0,128\n"), Kind::Color, "NumColor",
                  Gives("255,0,128")},
        SyntaxRow{"color_blanks_after_commas", InSection("NumColor=255, 0, 128\n"), Kind::Color,
                  "NumColor", Gives("255,0,128")},
        SyntaxRow{"color_blank_before_comma",
                  InSection("NumColor=255 ,0,128\n"),
                  Kind::Color,
                  "NumColor",
                  {}},
        SyntaxRow{"color_above_255", InSection("NumColor=256,0,0\n"), Kind::Color, "NumColor", {}},
        SyntaxRow{"color_below_0", InSection("NumColor=0,-1,0\n"), Kind::Color, "NumColor", {}},
        SyntaxRow{"color_two_numbers", InSection("NumColor=1,2\n"), Kind::Color, "NumColor", {}},
        SyntaxRow{"color_text_after_third_ignored", InSection("NumColor=1,2,3 red\n"), Kind::Color,
                  "NumColor", Gives("1,2,3")},
        SyntaxRow{"color_leading_blank_skipped", InSection("NumColor= 1,2,3\n"), Kind::Color,
                  "NumColor", Gives("1,2,3")},
        SyntaxRow{"color_word", InSection("NumColor=red\n"), Kind::Color, "NumColor", {}},
        // Rectangles.
        SyntaxRow{"rect_plain", InSection("NumTextRect=1,2,3,4\n"), Kind::Rect, "NumTextRect",
                  Gives("1,2,3,4")},
        SyntaxRow{"rect_empty_is_valid", InSection("NumTextRect=10,10,10,10\n"), Kind::Rect,
                  "NumTextRect", Gives("10,10,10,10")},
        SyntaxRow{"rect_right_before_left",
                  InSection("NumTextRect=20,10,10,30\n"),
                  Kind::Rect,
                  "NumTextRect",
                  {}},
        SyntaxRow{"rect_bottom_above_top",
                  InSection("NumTextRect=0,30,10,10\n"),
                  Kind::Rect,
                  "NumTextRect",
                  {}},
        SyntaxRow{
            "rect_three_numbers", InSection("NumTextRect=1,2,3\n"), Kind::Rect, "NumTextRect", {}},
        SyntaxRow{"rect_negative", InSection("NumTextRect=-5,-6,0,0\n"), Kind::Rect, "NumTextRect",
                  Gives("-5,-6,0,0")},
        // Edges a window's coordinates can hold, and no further.
        SyntaxRow{"rect_widest", InSection("NumTextRect=-32767,-32767,32767,32767\n"), Kind::Rect,
                  "NumTextRect", Gives("-32767,-32767,32767,32767")},
        SyntaxRow{"rect_whole_int_range",
                  InSection("NumTextRect=-2147483648,0,2147483647,1\n"),
                  Kind::Rect,
                  "NumTextRect",
                  {}},
        SyntaxRow{"rect_left_too_far",
                  InSection("NumTextRect=-32768,0,0,1\n"),
                  Kind::Rect,
                  "NumTextRect",
                  {}},
        SyntaxRow{"rect_bottom_too_far",
                  InSection("NumTextRect=0,0,1,32768\n"),
                  Kind::Rect,
                  "NumTextRect",
                  {}}),
    ::zelkova::testing::RowName());

TEST(CfgFile, NoFileFindsNothing) {
  QString out = QStringLiteral("x");
  // A null file is accepted and reads as one without the key, so the null that Open returns for a
  // missing file can be passed straight on. The output is emptied here too.
  EXPECT_FALSE(ReadCfgString(nullptr, kSkinSection, u"DialogLeft", out));
  EXPECT_TRUE(out.isEmpty());
  EXPECT_EQ(CfgFile::Open(QStringLiteral("/nonexistent/skin.cfg")), nullptr);
}

TEST(CfgFile, LinesAreCutAtTheReadLimit) {
  // One character more than a read can hold: the first read returns kMaxCfgLineChars characters
  // without a line feed, the second the one left over together with its feed, and the third finds
  // the end. A caller therefore cannot take each read for a whole line of text.
  auto file = CfgFile::FromText(QString(kMaxCfgLineChars + 1, u'a') + u'\n');
  QString line;
  ASSERT_TRUE(file->ReadLine(line));
  EXPECT_EQ(line.size(), kMaxCfgLineChars);
  ASSERT_TRUE(file->ReadLine(line));
  // ReadLine keeps the line feed in what it returns; trimming it is left to the code above it.
  EXPECT_EQ(line, QStringLiteral("a\n"));
  EXPECT_FALSE(file->ReadLine(line));
}

}  // namespace
}  // namespace zelkova
