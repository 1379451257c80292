// The main window rendered offscreen: the stretched picture, the prompt and
// the matches where the skin puts them, in its colours.
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QTest>

#include "skin/skin_painting.h"
#include "window_fixture.h"

namespace zelkova::testing {
namespace {

// Failure output names the table row.
using testing::PrintTo;

constexpr QRgb kPicture = qRgb(200, 200, 255);
// The skin gives left, top, right and bottom with the last two exclusive, while QRect takes a
// width and a height: 200 - 10 = 190 and 25 - 5 = 20.
const QRect kLabelRect(10, 5, 190, 20);     // NumLableRect=10,5,200,25
const QRect kResultRect(10, 60, 220, 140);  // DesTextRect=10,60,230,200

// The limits leave room for smoothed glyph edges, yet the picture's colour passes neither test:
// its green of 200 is too high for Reddish and its red of 200 too high for Greenish.
bool Reddish(QRgb p) { return qRed(p) > 150 && qGreen(p) < 110 && qBlue(p) < 110; }
bool Greenish(QRgb p) { return qGreen(p) > 100 && qRed(p) < 110 && qBlue(p) < 110; }

// The pixels that pass `test` outside the number field (a widget of its
// own), and their bounding box.
struct Found {
  int pixels = 0;
  QRect box;
};
Found Scan(const QImage& image, bool (*test)(QRgb), const QRect& field,
           const QRect& within = QRect()) {
  Found found;
  // A null `within` means the whole image. Any other area is clipped to the image first, since
  // pixel() must not be asked for points outside it.
  const QRect area = within.isNull() ? image.rect() : within.intersected(image.rect());
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (field.contains(x, y) || !test(image.pixel(x, y))) continue;
      ++found.pixels;
      // Uniting with a null QRect gives the other one, so the first hit starts the box.
      found.box |= QRect(x, y, 1, 1);
    }
  }
  return found;
}

struct PaintRow {
  const char* name;
  bool showLabel;
  std::string typed;
  int resultLines;  // 0: no result text
};

class PaintTest : public WindowTest, public ::testing::WithParamInterface<PaintRow> {
 protected:
  // Writes the skin and stores its path before the test calls Make(), so the window finds them
  // when it is built. The cfg names no picture; the bitmap beside it shares its base name.
  void SetUp() override {
    QDir().mkpath(gAppDirectory + "skins");
    QImage picture(40, 40, QImage::Format_RGB32);
    // One flat colour stays the same under scaling, so the stretched picture can be compared pixel
    // for pixel.
    picture.fill(kPicture);
    ASSERT_TRUE(picture.save(gAppDirectory + "skins/PaintTest.bmp"));
    QFile cfg(gAppDirectory + "skins/PaintTest.cfg");
    ASSERT_TRUE(cfg.open(QIODevice::WriteOnly | QIODevice::Truncate));
    cfg.write(QStringLiteral("[Zelkova Skin SP]\n"
                             "NumLableRect=10,5,200,25\n"
                             "DesTextRect=10,60,230,200\n"
                             "ShowNumberLabel=%1\n"
                             "LabelColor=255,0,0\n"
                             "DesColor=0,160,0\n")
                  .arg(GetParam().showLabel ? 1 : 0)
                  .toUtf8());
    cfg.close();
    auto key = store.CreateKey(QString::fromUtf16(kSettingsKey));
    ASSERT_TRUE(key);
    key->SetString(QStringLiteral("SkinName"), gAppDirectory + "skins/PaintTest.cfg");
  }
};

TEST_P(PaintTest, DrawsWhereTheSkinSays) {
  Make();
  for (char c : GetParam().typed) QTest::keyClick(edit(), c);
  const QImage image = window->grab(window->ClientRect()).toImage();

  // The picture covers the whole client area, stretched.
  EXPECT_EQ(image.pixel(2, image.height() - 3), kPicture);
  // Tiny unscaled, the 40 by 40 picture would not reach the far corners.
  EXPECT_EQ(image.pixel(image.width() - 3, image.height() - 3), kPicture);
  EXPECT_EQ(image.pixel(image.width() - 3, 2), kPicture);

  const QRect field = edit()->geometry();
  const Found label = Scan(image, Reddish, field);
  if (GetParam().showLabel) {
    EXPECT_GT(label.pixels, 20);
    EXPECT_TRUE(kLabelRect.contains(label.box)) << label.box.x() << "," << label.box.y();
  } else {
    EXPECT_EQ(label.pixels, 0);
  }

  const Found result = Scan(image, Greenish, field);
  if (GetParam().resultLines == 0) {
    EXPECT_EQ(result.pixels, 0);
    return;
  }
  // contains() is false for a null box, so a result that was not drawn at all fails here too.
  EXPECT_TRUE(kResultRect.contains(result.box));
  // One match a line, from the rectangle's top.
  const int lineHeight = QFontMetrics(PopupFont()).lineSpacing();
  // Goes one band past the last match: with 3 lines, bands 0 to 2 must hold green pixels and band
  // 3 none. The bands fit only while PopupFont() is the font the matches are drawn in.
  for (int line = 0; line <= GetParam().resultLines; ++line) {
    const QRect band(kResultRect.left(), kResultRect.top() + line * lineHeight, kResultRect.width(),
                     lineHeight);
    EXPECT_EQ(Scan(image, Greenish, field, band).pixels > 0, line < GetParam().resultLines)
        << "line " << line;
  }
}

INSTANTIATE_TEST_SUITE_P(MainWindow, PaintTest,
                         ::testing::Values(PaintRow{"label_nothing_typed", true, "", 0},
                                           PaintRow{"label_and_three_matches", true, "0755", 3},
                                           PaintRow{"no_label_one_match", false, "075", 1}),
                         RowName());

}  // namespace
}  // namespace zelkova::testing
