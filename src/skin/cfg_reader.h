// Readers for skin settings files (NAME.cfg): an initialisation-file shape
// where every key of a skin lives in the first "[Zelkova Skin SP]" section.
#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>

namespace zelkova {

// The section that holds every key of a skin.
inline constexpr char16_t kSkinSection[] = u"Zelkova Skin SP";

// One read takes at most this many characters (line feed included); the rest
// of a longer line comes back from the next read as a line of its own.
inline constexpr int kMaxCfgLineChars = 259;

// A colour as stored in skins and settings: red in bits 0-7, green in 8-15,
// blue in 16-23, upper byte zero.
using CfgColor = std::uint32_t;

constexpr CfgColor MakeCfgColor(int red, int green, int blue) {
  return static_cast<CfgColor>(red) | (static_cast<CfgColor>(green) << 8) |
         (static_cast<CfgColor>(blue) << 16);
}

// A rectangle in window client pixels; right and bottom are exclusive, so
// left == right is an empty rectangle.
struct CfgRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  friend bool operator==(const CfgRect&, const CfgRect&) = default;
};

// An opened .cfg file, read line by line. The text is decoded once when the
// file is opened (UTF-8 unless a byte-order mark says UTF-16; CR LF reads as
// LF, as a text-mode stream would give it); every lookup rewinds and scans
// from the start.
class CfgFile {
 public:
  // Null when the file cannot be opened for reading.
  static std::unique_ptr<CfgFile> Open(const QString& path);
  // The same reading over text already in memory.
  static std::unique_ptr<CfgFile> FromText(QString text);

  void Rewind() { pos_ = 0; }
  // The next line, line feed included when it had one within the read limit.
  // False at the end of the file.
  bool ReadLine(QString& line);

 private:
  explicit CfgFile(QString text);
  QString text_;
  qsizetype pos_ = 0;
};

// `out` is emptied first. False when `file` is null or `key` is not found in
// the first section named `section`; true with the value otherwise (one final
// line feed and then trailing blanks removed).
bool ReadCfgString(CfgFile* file, QStringView section, QStringView key, QString& out);

// The value of ReadCfgString as a decimal integer: at most 10 characters, each
// a digit except a leading '-'; empty and "-" give 0. A value outside the
// signed 32-bit range is refused. On false `out` is unchanged.
bool ReadCfgInt(CfgFile* file, QStringView section, QStringView key, std::int32_t& out);

// "red,green,blue", each in 0..255, scanned like "%d,%d,%d". On false `out`
// is unchanged.
bool ParseCfgColor(QStringView text, CfgColor& out);

// The furthest a rectangle's edge may lie from the window's corner, either
// way: what a window system's 16-bit coordinates hold, and far enough that
// width and height never overflow.
inline constexpr std::int32_t kMaxCfgCoordinate = 32767;

// "left,top,right,bottom", scanned like "%d,%d,%d,%d", with right >= left,
// bottom >= top and every edge within ±kMaxCfgCoordinate. On false `out` is
// unchanged.
bool ParseCfgRect(QStringView text, CfgRect& out);

}  // namespace zelkova
