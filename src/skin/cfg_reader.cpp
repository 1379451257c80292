/*
 * Turns skin settings text into strings, integers, colours and rectangles. A CfgFile holds the
 * decoded text and a read position, which ReadCfgString rewinds before it looks for the section
 * and then the key. ReadCfgInt checks and converts what that finds. ParseCfgColor and ParseCfgRect
 * take a value already read, scan it into a local array and write the result only after every
 * number has passed.
 */
#include "skin/cfg_reader.h"

#include <QFile>
#include <QStringConverter>
#include <QStringDecoder>
#include <array>
#include <limits>
#include <optional>

namespace zelkova {

namespace {

constexpr int kMaxIntChars = 10;

bool IsScanSpace(QChar c) {
  // The blanks that "%d" skips: the C locale's isspace().
  const char16_t u = c.unicode();
  return u == ' ' || u == '\t' || u == '\n' || u == '\v' || u == '\f' || u == '\r';
}

bool IsDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// One "%d" conversion at `pos`: blanks skipped, an optional sign, at least one
// digit. Numbers beyond 32 bits do not convert.
std::optional<std::int32_t> ScanInt(QStringView text, qsizetype& pos) {
  while (pos < text.size() && IsScanSpace(text[pos])) ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == u'-' || text[pos] == u'+')) {
    negative = text[pos] == u'-';
    ++pos;
  }
  if (pos >= text.size() || !IsDigit(text[pos])) return std::nullopt;
  std::int64_t value = 0;
  while (pos < text.size() && IsDigit(text[pos])) {
    value = value * 10 + (text[pos].unicode() - '0');
    // The bound is one above the 32-bit maximum so that -2147483648 still converts. A positive
    // 2147483648 gets past it and is refused after the sign is applied. Checking at each digit
    // also keeps the 64-bit sum from overflowing on a long run of digits.
    if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return std::nullopt;
    ++pos;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

// Reads up to N comma-separated numbers the way "%d,%d,...". Returns how many
// were read; text after the last one is ignored.
template <std::size_t N>
std::size_t ScanInts(QStringView text, std::array<std::int32_t, N>& values) {
  qsizetype pos = 0;
  for (std::size_t i = 0; i < N; ++i) {
    if (i > 0) {
      // The comma must follow the number directly, while blanks after it are skipped by ScanInt:
      // "1, 2" gives two numbers, "1 ,2" only one.
      if (pos >= text.size() || text[pos] != u',') return i;
      ++pos;
    }
    const auto v = ScanInt(text, pos);
    if (!v) return i;
    values[i] = *v;
  }
  return N;
}

QString Decode(const QByteArray& bytes) {
  const auto encoding = QStringConverter::encodingForData(bytes);
  QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
  return decoder.decode(bytes);
}

}  // namespace

CfgFile::CfgFile(QString text) : text_(std::move(text)) {
  text_.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

std::unique_ptr<CfgFile> CfgFile::Open(const QString& path) {
  QFile file(path);
  if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) return nullptr;
  return std::unique_ptr<CfgFile>(new CfgFile(Decode(file.readAll())));
}

std::unique_ptr<CfgFile> CfgFile::FromText(QString text) {
  return std::unique_ptr<CfgFile>(new CfgFile(std::move(text)));
}

bool CfgFile::ReadLine(QString& line) {
  if (pos_ >= text_.size()) return false;
  const qsizetype limit = std::min<qsizetype>(text_.size(), pos_ + kMaxCfgLineChars);
  qsizetype end = pos_;
  while (end < limit && text_[end] != u'\n') ++end;
  if (end < limit) ++end;  // keep the line feed, as a line read does
  line = text_.mid(pos_, end - pos_);
  pos_ = end;
  return true;
}

bool ReadCfgString(CfgFile* file, QStringView section, QStringView key, QString& out) {
  out.clear();
  if (!file) return false;
  file->Rewind();
  QString line;
  for (;;) {
    if (!file->ReadLine(line)) return false;
    if (!line.startsWith(u'[')) continue;
    const qsizetype close = line.indexOf(u']');
    // For "[ab]" the bracket is at 3 and the length 2 gives "ab". With no ']' the length -1 takes
    // the rest of the line, line feed included.
    const QStringView name = QStringView(line).mid(1, close < 0 ? -1 : close - 1);
    if (name == section) break;
  }
  while (file->ReadLine(line)) {
    if (line.startsWith(u'[')) return false;
    if (line.startsWith(u';')) continue;
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) continue;
    // The match is exact, case and blanks included: "Key =5" does not answer to "Key". The first
    // matching line wins.
    if (QStringView(line).left(eq) != key) continue;
    out = line.mid(eq + 1);
    if (out.endsWith(u'\n')) out.chop(1);
    while (out.endsWith(u' ')) out.chop(1);
    return true;
  }
  return false;
}

bool ReadCfgInt(CfgFile* file, QStringView section, QStringView key, std::int32_t& out) {
  QString value;
  if (!ReadCfgString(file, section, key, value)) return false;
  // The sign counts as a character, so a negative number has at most nine digits.
  if (value.size() > kMaxIntChars) return false;
  for (qsizetype i = 0; i < value.size(); ++i) {
    if (!IsDigit(value[i]) && !(i == 0 && value[i] == u'-')) return false;
  }
  if (value.isEmpty() || value == u"-") {
    out = 0;
    return true;
  }
  bool ok = false;
  // Ten digits can still be too large, such as 9999999999; toInt reports that through ok.
  const int converted = value.toInt(&ok, 10);
  if (!ok) return false;
  out = converted;
  return true;
}

bool ParseCfgColor(QStringView text, CfgColor& out) {
  std::array<std::int32_t, 3> rgb{};
  if (ScanInts(text, rgb) < rgb.size()) return false;
  for (const std::int32_t c : rgb) {
    if (c < 0 || c > 255) return false;
  }
  out = MakeCfgColor(rgb[0], rgb[1], rgb[2]);
  return true;
}

bool ParseCfgRect(QStringView text, CfgRect& out) {
  std::array<std::int32_t, 4> v{};
  if (ScanInts(text, v) < v.size()) return false;
  if (v[2] < v[0] || v[3] < v[1]) return false;
  for (std::int32_t edge : v) {
    // With both edges in range, a width or height is at most 32767 + 32767 = 65534.
    if (edge < -kMaxCfgCoordinate || edge > kMaxCfgCoordinate) return false;
  }
  out = CfgRect{v[0], v[1], v[2], v[3]};
  return true;
}

}  // namespace zelkova
