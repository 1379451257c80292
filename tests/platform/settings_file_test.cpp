// The settings file's text form: what it accepts, where it refuses, and that
// what it writes reads back the same.
#include "platform/linux/settings_file.h"

#include <gtest/gtest.h>

#include <random>

#include "table_rows.h"

namespace zelkova::platform {
namespace {

// One malformed file and the refusal it must produce. Lines count from 1, and the reason is
// matched as a substring, so the rest of a message can be reworded without touching these rows.
struct BadCase {
  const char* name;
  QByteArray text;
  int line;
  const char* reason;  // a part of the message
};

// GoogleTest finds this overload through the argument's namespace and prints the row's name on
// failure instead of a dump of the struct's bytes.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class SettingsFileBadTest : public ::testing::TestWithParam<BadCase> {};

// The error is an out parameter, so it is read after the call that fills it. The reason goes
// through QLatin1String, which keeps the expected fragments to plain ASCII.
TEST_P(SettingsFileBadTest, RefusesWithLineAndReason) {
  SettingsFileError error;
  EXPECT_FALSE(ParseSettingsFile(GetParam().text, &error).has_value());
  EXPECT_EQ(error.line, GetParam().line);
  EXPECT_TRUE(error.reason.contains(QLatin1String(GetParam().reason)))
      << error.reason.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SettingsFileBadTest,
    ::testing::Values(
        BadCase{"TornInsideString", "[Software\\Zelkova]\n\"SkinName\"=\"/home/me/sk", 2,
                "unterminated"},
        BadCase{"TornInsideName", "[Software\\Zelkova]\n\"CallSh", 2, "unterminated"},
        BadCase{"TornAfterEquals", "[Software\\Zelkova]\n\"CallShow\"=", 2, "after '='"},
        BadCase{"TornInsideKeyLine", "; c\n[Software\\Zel", 2, "must end with ']'"},
        BadCase{"ValueOutsideKey", "\"CallShow\"=dword:1\n", 1, "before the first [key]"},
        BadCase{"NineHexDigits", "[K]\n\"A\"=dword:123456789\n", 2, "1 to 8 hex"},
        BadCase{"NoHexDigits", "[K]\n\"A\"=dword:\n", 2, "1 to 8 hex"},
        BadCase{"DecimalIsNotADword", "[K]\n\"A\"=1\n", 2, "after '='"},
        BadCase{"TrailingText", "[K]\n\"A\"=dword:1 x\n", 2, "after the value"},
        BadCase{"UnknownEscape", "[K]\n\"A\"=\"c:\\q\"\n", 2, "unknown escape"},
        BadCase{"ShortUnicodeEscape", "[K]\n\"A\"=\"\\u12\"\n", 2, "four hex"},
        BadCase{"NulEscape", "[K]\n\"A\"=\"\\u0000\"\n", 2, "cannot be stored"},
        BadCase{"NotUtf8", "[K]\n\"A\"=\"\xff\xfe\"\n", 2, "not UTF-8"},
        // What a UTF-16 editor would leave behind.
        BadCase{"Utf16File", QByteArray("\xff\xfe[\0K\0]\0", 8), 1, "not UTF-8"},
        BadCase{"Utf16FileWithoutMark", QByteArray("[\0K\0]\0", 6), 1, "control character"},
        BadCase{"EmptyKeyName", "[\\]\n", 1, "empty key"},
        BadCase{"DeleteSyntax", "[-Software\\Zelkova]\n", 1, "not supported"},
        BadCase{"StrayLine", "[K]\nCallShow=1\n", 2, "expected [key]"}),
    ::zelkova::testing::RowName());

// Mixes what one file may contain: a byte order mark, CRLF and LF endings, spaces around a name
// and its value, and an upper-case DWORD prefix. None of these may leak into the names or values.
TEST(SettingsFileTest, ReadsKeysValuesCommentsAndBlankLines) {
  const QByteArray text =
      "\xEF\xBB\xBF; comment\r\n"
      "\r\n"
      "[Software\\Zelkova]\r\n"
      "  \"CallShow\" = DWORD:0000000A  \r\n"
      "\"SkinName\"=\"C:\\\\skins\\\\\\\"Blue\\\".cfg\"\n"
      "\"Label\"=\"来电\\n\\t\\u0001\"\n"
      "[Software\\Zelkova\\Key]\n";
  SettingsFileError error;
  auto tree = ParseSettingsFile(text, &error);
  ASSERT_TRUE(tree) << error.line << ": " << error.reason.toStdString();
  ASSERT_EQ(tree->keys().size(), 2u);
  // The file spells this key with capitals; finding it in lower case shows that lookup ignores
  // case.
  const RegistryKey* key = tree->FindKey(u"software\\zelkova");
  ASSERT_TRUE(key);
  ASSERT_EQ(key->values.size(), 3u);
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  // The digits 0000000A are hexadecimal, hence 10.
  EXPECT_EQ(key->values[0], (RegistryValue{"CallShow", ValueType::Dword, 10, {}}));
  // In the file each backslash is doubled and each quote has one in front, so three backslashes
  // and a quote before Blue read as one backslash and a quote.
  EXPECT_EQ(key->values[1].text, QStringLiteral("C:\\skins\\\"Blue\".cfg"));
  EXPECT_EQ(key->values[2].text, QStringLiteral("来电\n\t\x01"));
  // A key with no values still exists.
  EXPECT_TRUE(tree->FindKey(u"Software\\Zelkova\\Key"));
}

// Names match without regard to case for both values and keys. "a" replaces "A" in its old
// position, so values[0] becomes 2, and [k] reopens [K] instead of adding a second key, which
// leaves one key holding A and B.
TEST(SettingsFileTest, LaterValueOfTheSameNameWins) {
  auto tree = ParseSettingsFile("[K]\n\"A\"=dword:1\n\"a\"=dword:2\n[k]\n\"B\"=\"x\"\n", nullptr);
  ASSERT_TRUE(tree);
  ASSERT_EQ(tree->keys().size(), 1u);
  ASSERT_EQ(tree->keys()[0].values.size(), 2u);
  EXPECT_EQ(tree->keys()[0].values[0].dword, 2u);
}

// No text at all is a valid file, not a refusal: the result is a tree without keys.
TEST(SettingsFileTest, EmptyFileIsAnEmptyStore) {
  auto tree = ParseSettingsFile({}, nullptr);
  ASSERT_TRUE(tree);
  EXPECT_TRUE(tree->keys().empty());
}

// Comparing the end of the text leaves whatever stands before the first key open. The rest is
// exact: eight lower-case hex digits, a blank line between keys, and non-ASCII characters written
// as they are.
TEST(SettingsFileTest, WritesReadableText) {
  RegistryTree tree;
  tree.CreateKey(u"Software\\Zelkova")->SetValue({"CallShow", ValueType::Dword, 0xABCDEF01u, {}});
  tree.FindKey(u"Software\\Zelkova")
      ->SetValue({"SkinName", ValueType::String, 0, "/home/我/a \"b\"\\c.cfg"});
  tree.CreateKey(u"Software\\Zelkova\\Key");
  const QString text = QString::fromUtf8(FormatSettingsFile(tree));
  EXPECT_TRUE(
      text.endsWith(QStringLiteral("[Software\\Zelkova]\n"
                                   "\"CallShow\"=dword:abcdef01\n"
                                   "\"SkinName\"=\"/home/我/a \\\"b\\\"\\\\c.cfg\"\n"
                                   "\n"
                                   "[Software\\Zelkova\\Key]\n")))
      << text.toStdString();
}

TEST(SettingsFileTest, EveryTextSurvivesTheRoundTrip) {
  QString awkward;
  // Control characters, the two characters that need a backslash inside quotes, and punctuation
  // that has a meaning elsewhere in the format. Inside a string the punctuation must stay ordinary
  // text.
  for (char16_t u :
       {u'\x01', u'\x1f', u'\x7f', u'\\', u'"', u'\n', u'\r', u'\t', u';', u'[', u']', u'='}) {
    awkward += QChar(u);
  }
  awkward += QStringLiteral("😀");      // a surrogate pair stays a pair
  // A lone surrogate has no valid UTF-8 form, so it can survive only as an escape.
  awkward += QChar(char16_t(0xD800));  // a lone surrogate
  awkward += QStringLiteral("x");

  RegistryTree tree;
  RegistryKey* key = tree.CreateKey(u"Software\\Zelkova");
  key->SetValue({"Text", ValueType::String, 0, awkward});
  // The edges of both types: an empty string, the largest and smallest dword, and a name that
  // itself needs escaping.
  key->SetValue({"Empty", ValueType::String, 0, {}});
  key->SetValue({"Max", ValueType::Dword, 0xFFFFFFFFu, {}});
  key->SetValue({"Zero", ValueType::Dword, 0, {}});
  key->SetValue({"名字 \"q\"", ValueType::Dword, 7, {}});
  tree.CreateKey(u"Software\\Zelkova\\Key");

  const QByteArray bytes = FormatSettingsFile(tree);
  SettingsFileError error;
  auto back = ParseSettingsFile(bytes, &error);
  ASSERT_TRUE(back) << error.line << ": " << error.reason.toStdString();
  EXPECT_EQ(*back, tree);
  EXPECT_TRUE(bytes.contains("\"Text\"=\"\\u0001\\u001f\\u007f\\\\\\\"\\n\\r\\t;[]="));
  EXPECT_TRUE(bytes.contains("\\ud800x\""));
}

TEST(SettingsFileTest, KeyStartingWithADashReadsBack) {
  // "[\-x]" is the key "-x"; written bare it would read as a deletion.
  auto tree = ParseSettingsFile("[\\-x]\n\"A\"=dword:1\n", nullptr);
  ASSERT_TRUE(tree);
  ASSERT_TRUE(tree->FindKey(u"-x"));
  SettingsFileError error;
  // The writer has to put the backslash back. Without it the second parse would meet "[-x]" and
  // refuse it, as the DeleteSyntax row does.
  auto back = ParseSettingsFile(FormatSettingsFile(*tree), &error);
  ASSERT_TRUE(back) << error.line << ": " << error.reason.toStdString();
  EXPECT_EQ(*back, *tree);
}

// Whatever is left of a file, it either reads as a settings file that writes
// back to the same tree, or is refused at a line that exists.
void ExpectReadOrRefused(const QByteArray& bytes) {
  SettingsFileError error;
  auto tree = ParseSettingsFile(bytes, &error);
  if (!tree) {
    EXPECT_GE(error.line, 1);
    EXPECT_LE(error.line, bytes.count('\n') + 1);
    EXPECT_FALSE(error.reason.isEmpty());
    return;
  }
  // Damage may still leave a readable file with odd content, so the writer is tested on whatever
  // tree the parser accepted.
  auto again = ParseSettingsFile(FormatSettingsFile(*tree), nullptr);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *tree);
}

// The sample holds escapes, a multi-byte character, both value types and two keys, so cuts and
// damage can land inside each of them. The lambda runs once, and both tests below start from the
// same bytes.
const QByteArray kWritten = FormatSettingsFile([] {
  RegistryTree tree;
  RegistryKey* key = tree.CreateKey(u"Software\\Zelkova");
  key->SetValue({"CallShow", ValueType::Dword, 1, {}});
  key->SetValue({"SkinName", ValueType::String, 0, "/home/我/\"x\"\\y.cfg\n"});
  tree.CreateKey(u"Software\\Zelkova\\Key")->SetValue({"KeyCode0", ValueType::Dword, 0x75, {}});
  return tree;
}());

TEST(SettingsFileTest, EveryTruncationIsReadOrRefused) {
  // Runs from the empty file to the whole one, both included, so a cut falls at each byte, even in
  // the middle of a character.
  for (qsizetype n = 0; n <= kWritten.size(); ++n) {
    SCOPED_TRACE(n);
    ExpectReadOrRefused(kWritten.left(n));
  }
}

TEST(SettingsFileTest, DamagedBytesAreReadOrRefused) {
  std::mt19937 random(4);  // fixed: the same damage on every run
  for (int i = 0; i < 2000; ++i) {
    QByteArray bytes = kWritten;
    // Each round damages a fresh copy in at most three places. Fewer bytes may change, since
    // positions can repeat and a new byte can equal the old one.
    for (int k = 0; k < 3; ++k) {
      bytes[std::uniform_int_distribution<int>(0, int(bytes.size()) - 1)(random)] =
          char(std::uniform_int_distribution<int>(0, 255)(random));
    }
    SCOPED_TRACE(bytes.toStdString());
    ExpectReadOrRefused(bytes);
  }
}

}  // namespace
}  // namespace zelkova::platform
