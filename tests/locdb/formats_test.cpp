// The file formats' shared rules: record packing, section headers, the
// checks that the compiler and the record-file builder both apply, written
// numbers and the XDG base directories.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "fixture.h"
#include "locdb/database_lines.h"
#include "locdb/number_punctuation.h"
#include "locdb/record_file_builder.h"
#include "locdb/record_layout.h"
#include "locdb/xdg_dirs.h"
#include "table_rows.h"

namespace zelkova::locdb::testing {
namespace {
using testing::PrintTo;

// One row of the packing table: the same value is checked as the result of encoding and as the
// input of decoding, so a mistake made alike in both directions still fails.
struct RecordCase {
  const char* name;
  RecordWidths widths;
  RecordIndices indices;
  std::uint32_t value;  // the 4 bytes, little-endian
};

class RecordLayoutRoundTrip : public ::testing::TestWithParam<RecordCase> {};

// Checks each direction against the written value instead of feeding the encoder's result to the
// decoder. The size of the result is asserted first because an empty optional must not be
// dereferenced.
TEST_P(RecordLayoutRoundTrip, EncodesAndDecodesTheSameIndices) {
  const RecordCase& c = GetParam();
  const std::optional<std::uint32_t> value = EncodeRecord(c.indices, c.widths);
  ASSERT_TRUE(value);
  EXPECT_EQ(*value, c.value);
  // Splits the value lowest byte first, as it lies in a record file: 0x80010201 becomes 01 02 01
  // 80. Shifting keeps this independent of the byte order of the machine.
  const unsigned char bytes[RecordReadBytes] = {
      static_cast<unsigned char>(c.value), static_cast<unsigned char>(c.value >> 8),
      static_cast<unsigned char>(c.value >> 16), static_cast<unsigned char>(c.value >> 24)};
  EXPECT_EQ(DecodeRecord(bytes, c.widths), c.indices);
}

// Fields are packed from bit 0 upward, each starting where the one before ends. With widths 6, 9
// and 3 they start at bits 0, 6 and 15, so 34, 400 and 4 give 34 + 25600 + 131072 = 156706. A
// field of zero width takes no bits and reads back as index 0.
INSTANTIATE_TEST_SUITE_P(
    Records, RecordLayoutRoundTrip,
    ::testing::Values(
        RecordCase{"ProvinceFromBitZero", {6, 9, 3}, {34, 400, 4}, 34 | 400 << 6 | 4 << 15},
        RecordCase{"ZeroWidthFieldIsNoName", {8, 0, 8}, {5, 0, 7}, 5 | 7 << 8},
        RecordCase{"AllThirtyTwoBitsWithTheSignSet", {8, 8, 16}, {1, 2, 0x8001}, 0x80010201u},
        RecordCase{"OneFieldOfThirtyTwoBits", {32, 0, 0}, {0x7FFFFFFF, 0, 0}, 0x7FFFFFFFu},
        RecordCase{"NoNameAtAll", {8, 8, 8}, {0, 0, 0}, 0}),
    ::zelkova::testing::RowName());

// badField counts from 0 in the order of the widths, so 2 is the third field.
struct RefusedRecord {
  const char* name;
  RecordWidths widths;
  RecordIndices indices;
  int badField;
};

class RecordLayoutRefusals : public ::testing::TestWithParam<RefusedRecord> {};

TEST_P(RecordLayoutRefusals, NameTheFieldThatDoesNotFit) {
  const RefusedRecord& c = GetParam();
  // Starts at -1, which is no field's number, so a refusal that leaves it unset fails the
  // comparison below.
  int bad = -1;
  EXPECT_FALSE(EncodeRecord(c.indices, c.widths, &bad));
  EXPECT_EQ(bad, c.badField);
}

// Index 4 needs three bits and its field has two. Widths 16 and 16 use up the 32 bits, so a third
// field would start at bit 32. An index other than 0 in a field of no bits is refused too, since
// it would be lost.
INSTANTIATE_TEST_SUITE_P(
    Records, RecordLayoutRefusals,
    ::testing::Values(RefusedRecord{"IndexWiderThanItsField", {2, 2, 2}, {1, 4, 1}, 1},
                      RefusedRecord{"FieldBeyondTheFourBytes", {16, 16, 8}, {1, 1, 1}, 2},
                      // Bits 24 to 39: the sign of the 4 bytes would read back in it.
                      RefusedRecord{"FieldAcrossTheSign", {8, 16, 16}, {0, 0, 0x80}, 2},
                      RefusedRecord{"NameWithoutBits", {8, 0, 8}, {1, 1, 0}, 1}),
    ::zelkova::testing::RowName());

// Decoding accepts widths that encoding refuses, and these are the results it must give for them.
TEST(RecordLayout, SignFillsTheLaterFieldsAndWideFieldsTakeTheRest) {
  const unsigned char negative[RecordReadBytes] = {0x01, 0x00, 0x00, 0x80};
  // The bytes make 0x80000001. The low 31 bits give 1; the next field starts at bit 31, and its
  // seven bits past the end are copies of the set sign bit, hence 0xFF.
  EXPECT_EQ(DecodeRecord(negative, {31, 8, 0}), (RecordIndices{1, 0xFF, 0}));
  const unsigned char small[RecordReadBytes] = {0x01, 0x02, 0x00, 0x00};
  // A width of 40 takes the whole value, 0x201, and leaves nothing for the fields after it; the
  // sign is clear, so they read 0.
  EXPECT_EQ(DecodeRecord(small, {40, 8, 8}), (RecordIndices{0x201, 0, 0}));
  // The number's distance from the range start is multiplied by the record size and added to the
  // base: 91234 * 4 + 4 = 364940. A number below the start gives a negative offset, here (5 - 10)
  // * 4 = -20, not a wrapped large one.
  EXPECT_EQ(RecordOffset(4, 1391234, 1300000, 4), 4 + 91234 * 4);
  EXPECT_LT(RecordOffset(0, 5, 10, 4), 0);
}

struct HeaderCase {
  const char* name;
  std::string line;
  // Empty when the line is no header.
  std::optional<Section> section;
};

class SectionHeaders : public ::testing::TestWithParam<HeaderCase> {};

// The UTF-8 and UTF-16 overloads must agree on each line, so both are held to the same expected
// section.
TEST_P(SectionHeaders, AreWholeAndCaseSensitiveInBothForms) {
  const HeaderCase& c = GetParam();
  EXPECT_EQ(SectionHeader(std::string_view(c.line)), c.section);
  EXPECT_EQ(SectionHeader(std::u16string_view(U(c.line))), c.section);
}

INSTANTIATE_TEST_SUITE_P(Lines, SectionHeaders,
                         ::testing::Values(HeaderCase{"BinFile", "[binfile]", Section::BinFile},
                                           HeaderCase{"Content", "[content]", Section::Content},
                                           HeaderCase{"City", "[city]", Section::City},
                                           HeaderCase{"Province", "[province]", Section::Province},
                                           HeaderCase{"Card", "[card]", Section::Card},
                                           HeaderCase{"Capitalised", "[Content]", std::nullopt},
                                           HeaderCase{"TrailingBlank", "[content] ", std::nullopt},
                                           HeaderCase{"CarriageReturn", "[city]\r", std::nullopt},
                                           HeaderCase{"Unknown", "[names]", std::nullopt}),
                         ::zelkova::testing::RowName());

struct BadRecordLine {
  const char* name;
  std::string line;
};

class RecordLineRules : public ::testing::TestWithParam<BadRecordLine> {};

// A record-file line the compiler refuses is refused by the record-file
// builder too, in the same words, on the same line.
TEST_P(RecordLineRules, CompilerAndBuilderRefuseAlike) {
  // The title and the section header come first, which puts the tested line third. It names m.bin,
  // the file the builder is asked for below.
  const std::string source = ";t\n[binfile]\n" + GetParam().line + "\n";
  const ConvertResult compiled = CompileSource(source);
  ASSERT_TRUE(compiled.error);
  const RecordSource layout = ReadRecordSource(source, "m.bin");
  ASSERT_TRUE(layout.error);
  EXPECT_EQ(layout.error->line, compiled.error->line);
  EXPECT_EQ(layout.error->reason, compiled.error->reason);
}

// A valid line has eight fields. Most rows break one rule at its edge: 2147483648 is 2^31, one
// past the largest 31-bit number, 256 is one past 255, and 16 + 16 + 1 is 33 bits.
INSTANTIATE_TEST_SUITE_P(
    Lines, RecordLineRules,
    ::testing::Values(BadRecordLine{"SevenFields", "130-139:11:m.bin:0:4:8:8"},
                      BadRecordLine{"NineFields", "130-139:11:m.bin:0:4:8:8:8:1"},
                      BadRecordLine{"LetterInTheStart", "13a-139:11:m.bin:0:4:8:8:8"},
                      BadRecordLine{"StartBeyond31Bits", "2147483648:11:m.bin:0:4:8:8:8"},
                      BadRecordLine{"SignedNumber", "130-139:11:m.bin:-4:4:8:8:8"},
                      BadRecordLine{"RecordSizeOver255", "130-139:11:m.bin:0:256:8:8:8"},
                      BadRecordLine{"BitsOver32", "130-139:11:m.bin:0:4:16:16:1"},
                      BadRecordLine{"TotalLengthOutsideTheIndex", "130-139:20:m.bin:0:4:8:8:8"},
                      BadRecordLine{"BackwardRange", "139-130:11:m.bin:0:4:8:8:8"}),
    ::zelkova::testing::RowName());

struct StripCase {
  const char* name;
  std::string written;
  std::string stripped;
};

class NumberPunctuation : public ::testing::TestWithParam<StripCase> {};

// Stripping works in place and returns the new length in UTF-16 units, so the text is compared
// after the call.
TEST_P(NumberPunctuation, IsStrippedKeepingEverythingElseInOrder) {
  std::u16string text = U(GetParam().written);
  EXPECT_EQ(StripNumberPunctuation(text), U(GetParam().stripped).size());
  EXPECT_EQ(S(text), GetParam().stripped);
}

// "(010) 1234-5678" loses two parentheses, a blank and a dash, leaving 11 digits. Full-width
// parentheses and digits stay as they are.
INSTANTIATE_TEST_SUITE_P(
    Numbers, NumberPunctuation,
    ::testing::Values(StripCase{"Blanks", "138 0013 8000", "13800138000"},
                      StripCase{"Dashes", "138-0013-8000", "13800138000"},
                      StripCase{"AreaCodeInParentheses", "(010) 1234-5678", "01012345678"},
                      StripCase{"LeadingBlankAndTab", " \t+86 139 1234 5678", "+8613912345678"},
                      StripCase{"OtherPunctuationStays", "010.1234/5678#", "010.1234/5678#"},
                      StripCase{"WideCharactersStay", "１３８（0）", "１３８（0）"},
                      StripCase{"NothingLeft", " (-) ", ""}, StripCase{"Empty", "", ""}),
    ::zelkova::testing::RowName());

struct XdgCase {
  const char* name;
  std::string value, home, underHome;
  std::string directory;
};

class XdgBase : public ::testing::TestWithParam<XdgCase> {};

// The environment is passed in as plain strings, so these rows neither read nor change the
// process's own.
TEST_P(XdgBase, IsTheAbsoluteValueElseUnderHome) {
  const XdgCase& c = GetParam();
  EXPECT_EQ(XdgBaseDirectory(c.value, c.home, c.underHome), c.directory);
}

// Slashes at the end of the value or the home are dropped before joining, so "/home/u/" gives no
// double slash. The home "/" therefore becomes empty and gives the same "/.config" as no home.
INSTANTIATE_TEST_SUITE_P(
    Directories, XdgBase,
    ::testing::Values(XdgCase{"AbsoluteValue", "/data", "/home/u", ".local/share", "/data"},
                      XdgCase{"TrailingSlashesGo", "/data//", "/home/u", ".local/share", "/data"},
                      XdgCase{"RelativeValueIgnored", "data", "/home/u", ".config",
                              "/home/u/.config"},
                      XdgCase{"UnsetValue", "", "/home/u/", ".local/share", "/home/u/.local/share"},
                      XdgCase{"RootHome", "", "/", ".config", "/.config"},
                      XdgCase{"NoHomeAtAll", "", "", ".config", "/.config"}),
    ::zelkova::testing::RowName());

// Restores an environment variable when the test ends.
class EnvGuard {
 public:
  // Copies the value, because the pointer from getenv may not outlive a later setenv or unsetenv.
  // The name is kept as a pointer and must outlive the guard.
  explicit EnvGuard(const char* name) : name_(name) {
    if (const char* v = std::getenv(name)) saved_ = v;
  }
  ~EnvGuard() {
    // A variable that was set but empty is put back as empty; one that was not set is removed
    // again.
    if (saved_) {
      ::setenv(name_, saved_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

TEST(XdgBase, WithoutHomeTheAccountsFolderServes) {
  // Both guards are made before the first change, so the variables are restored even when an
  // assertion returns early.
  EnvGuard home("HOME"), config("XDG_CONFIG_HOME");
  ::unsetenv("XDG_CONFIG_HOME");
  ::setenv("HOME", "/srv/somebody", 1);
  EXPECT_EQ(XdgConfigHome(), "/srv/somebody/.config");
  ::unsetenv("HOME");
  const passwd* account = ::getpwuid(::getuid());
  // The account lookup gives null for a user id without an entry, and pw_dir is read next.
  ASSERT_NE(account, nullptr);
  EXPECT_EQ(HomeDirectory(), account->pw_dir);
  ::setenv("XDG_CONFIG_HOME", "/etc/xdg-test", 1);
  // HOME is still unset here, so an absolute XDG value is enough by itself.
  EXPECT_EQ(XdgConfigHome(), "/etc/xdg-test");
}

}  // namespace
}  // namespace zelkova::locdb::testing
