// Reads arbitrary bytes as a skin .cfg file the way the skin loader does
// (from a file, decoded by its byte-order mark) and as text already in
// memory. Nothing may crash or read out of bounds; lines cover the text
// exactly, and every value comes back in the shape its reader promises.

#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "skin/cfg_reader.h"
#include "skin/skin_painting.h"
#include "work_dir.h"

namespace {

using namespace zelkova;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "cfg_reader_fuzz: %s\n", what);
  std::abort();
}

const std::string& CfgPath() {
  static const std::string path = FuzzWorkDir() + "skin.cfg";
  return path;
}

// One key of each kind the skin loader reads: a number, a rectangle, colours.
const char16_t* const kSkinKeys[] = {u"DialogLeft", u"NumTextRect", u"NumColor",
                                     u"TransparentColor"};

void CheckColor(QStringView text) {
  CfgColor color = 0xDEADBEEF;
  if (ParseCfgColor(text, color)) {
    if (color > 0xFFFFFF) Fail("a colour with its upper byte set");
  } else if (color != 0xDEADBEEF) {
    Fail("a refused colour changed its output");
  }
}

// Paints a number into `rect` as the popup does, on a small picture: the
// rectangle may lie anywhere, the painter must stay within the picture.
void Paint(const CfgRect& rect, CfgColor color) {
  const QRect box = ToQRect(rect);
  if (box.width() < 0 || box.height() < 0) Fail("a painted box of negative size");
  static QImage picture = [] {
    QImage image(48, 24, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
  }();
  QPainter painter(&picture);
  DrawSkinText(painter, PopupFont(), QStringLiteral("13912345678 江苏南京"), rect, color);
}

void CheckRect(QStringView text) {
  const CfgRect untouched{-7, -7, -7, -7};
  CfgRect rect = untouched;
  if (ParseCfgRect(text, rect)) {
    if (rect.right < rect.left || rect.bottom < rect.top) Fail("a rectangle turned inside out");
    for (std::int32_t edge : {rect.left, rect.top, rect.right, rect.bottom}) {
      if (edge < -kMaxCfgCoordinate || edge > kMaxCfgCoordinate) Fail("an edge out of bounds");
    }
    Paint(rect, MakeCfgColor(0, 0, 255));
  } else if (rect != untouched) {
    Fail("a refused rectangle changed its output");
  }
}

void CheckKey(CfgFile* file, QStringView section, QStringView key) {
  QString value;
  if (ReadCfgString(file, section, key, value)) {
    if (value.contains(u'\n')) Fail("a value holding a line feed");
    if (value.endsWith(u' ')) Fail("a value ending in a blank");
    CheckColor(value);
    CheckRect(value);
  } else if (!value.isEmpty()) {
    Fail("a missing key left text behind");
  }
  std::int32_t number = 12345;
  if (ReadCfgInt(file, section, key, number)) {
    // Only a value of at most ten characters, digits after an optional '-'.
    if (value.size() > 10) Fail("a long value read as a number");
    bool ok = false;
    const qlonglong expected = value.isEmpty() || value == u"-" ? 0 : value.toLongLong(&ok);
    if ((!value.isEmpty() && value != u"-" && !ok) || expected != number)
      Fail("a number that is not its text's value");
  } else if (number != 12345) {
    Fail("a refused number changed its output");
  }
}

void ReadEverything(CfgFile* file, const QString& text) {
  // Sections and keys the input names itself, so that found values are
  // checked too; a few of each, as every read scans the whole file.
  std::vector<QString> sections;
  std::vector<QString> keys;
  for (QStringView line : QStringView(text).split(u'\n')) {
    if (line.startsWith(u'[') && sections.size() < 3) {
      const qsizetype close = line.indexOf(u']');
      sections.push_back(line.mid(1, close < 0 ? -1 : close - 1).toString());
    } else if (const qsizetype eq = line.indexOf(u'='); eq >= 0 && keys.size() < 8) {
      keys.push_back(line.left(eq).toString());
    }
  }
  const QString skinSection = QString::fromUtf16(kSkinSection);
  for (const char16_t* key : kSkinKeys) CheckKey(file, skinSection, QStringView(key));
  for (const QString& key : keys) CheckKey(file, skinSection, key);
  for (const QString& section : sections) {
    for (const QString& key : keys) CheckKey(file, section, key);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // Text is drawn as on screen, without a screen.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // As a skin file on disk.
  std::ofstream(CfgPath(), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const std::unique_ptr<CfgFile> file = CfgFile::Open(QString::fromStdString(CfgPath()));
  if (!file) Fail("an existing file did not open");
  QString decoded;
  for (QString line; file->ReadLine(line);) decoded += line;
  ReadEverything(file.get(), decoded);

  // As UTF-16 text in memory: every line is 1 to 259 units with a line feed
  // only at its end, and together they are the text with CR LF read as LF.
  QString text(static_cast<qsizetype>(size / 2), Qt::Uninitialized);
  std::memcpy(text.data(), data, size / 2 * 2);
  const std::unique_ptr<CfgFile> memory = CfgFile::FromText(text);
  QString joined;
  for (QString line; memory->ReadLine(line);) {
    if (line.isEmpty() || line.size() > kMaxCfgLineChars) Fail("a line of a wrong length");
    if (line.indexOf(u'\n') >= 0 && line.indexOf(u'\n') != line.size() - 1)
      Fail("a line feed inside a line");
    joined += line;
  }
  if (joined != QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")))
    Fail("the lines are not the text");
  ReadEverything(memory.get(), text);

  // The value parsers on the raw text as well.
  CheckColor(QStringView(text).left(64));
  CheckRect(QStringView(text).left(64));
  // And any four numbers as a rectangle made by hand, which ToQRect and the
  // painting take as well.
  if (size >= 16) {
    std::int32_t edges[4];
    std::memcpy(edges, data, sizeof edges);
    Paint(CfgRect{edges[0], edges[1], edges[2], edges[3]}, MakeCfgColor(255, 0, 0));
  }
  return 0;
}
