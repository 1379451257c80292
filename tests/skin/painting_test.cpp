// Painting with skins, rendered into images and checked pixel by pixel.
#include <gtest/gtest.h>

#include <QPainter>
#include <functional>
#include <limits>

#include "skin/caller_popup.h"
#include "skin/skin_painting.h"
#include "skin_files.h"

namespace zelkova {
namespace {

using test::SkinFolder;
using test::SolidPicture;

// Anti-aliased text in a pure colour on white: the text's own channel stays
// high, the other two drop together.
enum class Ink { None, Red, Green, Blue, Other };
// Sorts a pixel by its strongest channel. For red, (255,120,120) counts, as green and blue have
// dropped equally; a faint edge such as (255,220,220) is neither white nor strong enough and
// becomes Other. Boxes built from this can thus be slightly tighter than the drawn glyphs, but
// they do not grow from faint fringes.
Ink InkAt(const QImage& image, int x, int y) {
  const QColor c = image.pixelColor(x, y);
  const int r = c.red(), g = c.green(), b = c.blue();
  if (r > 235 && g > 235 && b > 235) return Ink::None;
  if (r > 200 && g < 200 && b < 200 && std::abs(g - b) < 24) return Ink::Red;
  if (g > 200 && r < 200 && b < 200 && std::abs(r - b) < 24) return Ink::Green;
  if (b > 200 && r < 200 && g < 200 && std::abs(r - g) < 24) return Ink::Blue;
  return Ink::Other;
}

// The bounding box of every pixel of `ink`; empty when there is none.
QRect InkBox(const QImage& image, Ink ink, const QRect& within) {
  // A default QRect is null, and uniting a null rectangle with another gives the other one, so the
  // first hit needs no special case.
  QRect box;
  for (int y = within.top(); y <= within.bottom(); ++y) {
    for (int x = within.left(); x <= within.right(); ++x) {
      if (InkAt(image, x, y) == ink) box |= QRect(x, y, 1, 1);
    }
  }
  return box;
}

QImage Canvas(int width, int height, QColor fill) {
  // RGB32 has no alpha channel, so pixels can be compared with plain opaque colours.
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(fill);
  return image;
}

// Rectangles in a .cfg are left, top, right, bottom, while the QRects in the checks are left, top,
// width, height: 10,5,100,20 becomes QRect(10, 5, 90, 15). Each kind of text has a pure colour of
// its own, so that InkAt can tell them apart.
const char kTextSkin[] =
    "[Zelkova Skin SP]\n"
    "DialogWidth=200\n"
    "DialogHeight=80\n"
    "NumTextRect=10,5,100,20\n"
    "DesTextRect=10,30,190,60\n"
    "NumLableRect=110,5,190,20\n"
    "DesLabelRect=10,62,60,78\n"
    "ShowNumberLabel=1\n"
    "ShowDescriptionLabel=1\n"
    "NumColor=255,0,0\n"
    "DesColor=0,255,0\n"
    "LabelColor=0,0,255\n";

class PopupPaint : public ::testing::Test {
 protected:
  // Loads the skin, hands over the texts with ShowCall, and paints only after HideCall. The popup
  // has to keep its texts while hidden, or the image would come out without any. Both the picture
  // and the canvas are white, so whatever is not white is text.
  QImage PaintWith(const QString& cfgText, const QString& location, const QString& number) {
    popup_.LoadSkin(folder_.Write(QStringLiteral("T"), cfgText, SolidPicture(200, 80, Qt::white)));
    popup_.ShowCall(location, number);
    popup_.HideCall();
    QImage image = Canvas(200, 80, Qt::white);
    QPainter painter(&image);
    popup_.Paint(painter, image.rect());
    return image;
  }
  SkinFolder folder_;
  // Declared after the folder and so destroyed before it.
  CallerPopup popup_{kModernOs};
};

TEST_F(PopupPaint, EachTextInItsRectangleAndColourFromTheTop) {
  const QImage image =
      PaintWith(QString::fromUtf8(kTextSkin), QStringLiteral("北京市 移动"), "13800138000");
  const QRect all = image.rect();
  const QRect red = InkBox(image, Ink::Red, all);
  const QRect green = InkBox(image, Ink::Green, all);
  const QRect blue = InkBox(image, Ink::Blue, all);
  ASSERT_FALSE(red.isEmpty());
  ASSERT_FALSE(green.isEmpty());
  ASSERT_FALSE(blue.isEmpty());
  EXPECT_TRUE(QRect(10, 5, 90, 15).contains(red)) << red.x() << "," << red.y();
  EXPECT_TRUE(QRect(10, 30, 180, 30).contains(green));
  // Both labels, in the label colour, and nowhere else.
  EXPECT_FALSE(InkBox(image, Ink::Blue, QRect(110, 5, 80, 15)).isEmpty());
  EXPECT_FALSE(InkBox(image, Ink::Blue, QRect(10, 62, 50, 16)).isEmpty());
  EXPECT_TRUE(QRect(110, 5, 80, 15).united(QRect(10, 62, 50, 16)).contains(blue));
  // Left-aligned and from the rectangle's top: one line in a 30-pixel-high
  // rectangle stays in its upper half.
  EXPECT_LT(green.left(), 10 + 4);
  // The rectangle runs from 30 to 60, so a vertically centred line would have its middle at 45 and
  // reach past this limit of 46.
  EXPECT_LT(green.bottom(), 30 + 16);
}

TEST_F(PopupPaint, FlagsHideTexts) {
  const QImage image = PaintWith(QStringLiteral("[Zelkova Skin SP]\n"
                                                "NumTextRect=10,5,100,20\n"
                                                "DesTextRect=10,30,190,60\n"
                                                "NumLableRect=110,5,190,20\n"
                                                "DesLabelRect=10,62,60,78\n"
                                                "ShowNumber=0\n"
                                                "ShowDescription=0\n"
                                                "ShowNumberLabel=0\n"
                                                "ShowDescriptionLabel=1\n"
                                                "NumColor=255,0,0\n"
                                                "DesColor=0,255,0\n"
                                                "LabelColor=0,0,255\n"),
                                 QStringLiteral("北京市"), "13800138000");
  // All four texts have a rectangle and a colour here, so a missing one is due to its flag. The
  // one label left on shows that the painting took place.
  EXPECT_TRUE(InkBox(image, Ink::Red, image.rect()).isEmpty());
  EXPECT_TRUE(InkBox(image, Ink::Green, image.rect()).isEmpty());
  EXPECT_TRUE(InkBox(image, Ink::Blue, QRect(110, 5, 80, 15)).isEmpty());
  EXPECT_FALSE(InkBox(image, Ink::Blue, QRect(10, 62, 50, 16)).isEmpty());
}

TEST_F(PopupPaint, LabelsAreDrawnOverTheTexts) {
  // The number is a solid bar; the label on the same spot must show on it.
  const QImage image = PaintWith(QStringLiteral("[Zelkova Skin SP]\n"
                                                "NumTextRect=10,5,100,25\n"
                                                "NumLableRect=10,5,100,25\n"
                                                "ShowNumberLabel=1\n"
                                                "NumColor=255,0,0\n"
                                                "LabelColor=0,0,255\n"),
                                 QString(), QString(12, QChar(0x2588)));
  const QRect red = InkBox(image, Ink::Red, image.rect());
  ASSERT_FALSE(red.isEmpty());
  // The search is limited to the box of the number's solid blocks. Had the number been drawn after
  // the label, the blocks would have covered the blue.
  const QRect blueOnRed = InkBox(image, Ink::Blue, red);
  EXPECT_FALSE(blueOnRed.isEmpty());
}

TEST(PopupBuiltInPaint, OnlyTheLocationInBlueInItsRectangle) {
  CallerPopup popup(kModernOs);
  popup.LoadSkin(QString());
  // The built-in background is painted alone first and serves as the reference. InkAt expects text
  // on white, so here text is found as the difference between two images instead.
  QImage background = Canvas(170, 34, Qt::white);
  {
    QPainter painter(&background);
    PaintSkinBackground(painter, *popup.skin(), background.rect());
  }
  popup.ShowCall(QStringLiteral("广东省 广州市"), QStringLiteral("02012345678"));
  popup.HideCall();
  QImage image = Canvas(170, 34, Qt::white);
  {
    // The inner scope ends the painter before the image is read.
    QPainter painter(&image);
    popup.Paint(painter, image.rect());
  }
  QRect changed;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor now = image.pixelColor(x, y);
      const QColor before = background.pixelColor(x, y);
      if (now == before) continue;
      changed |= QRect(x, y, 1, 1);
      // Blue ink only ever takes red and green away.
      EXPECT_LE(now.red(), before.red()) << x << "," << y;
      EXPECT_LE(now.green(), before.green()) << x << "," << y;
      // The allowance of 2 is for rounding when anti-aliased text is blended with the background.
      EXPECT_GE(now.blue() + 2, before.blue()) << x << "," << y;
    }
  }
  ASSERT_FALSE(changed.isEmpty());
  // Changed pixels of whatever colour were gathered, so the number or a label drawn anywhere
  // outside this rectangle would fail as well.
  EXPECT_TRUE(QRect(8, 11, 154, 15).contains(changed));
}

TEST(PaintBackground, CopiesThePictureOneToOneUnderTheArea) {
  Skin skin(nullptr, kModernOs);
  SkinFolder folder;
  QImage picture = SolidPicture(50, 40, Qt::white);
  // The red block covers x 20 to 29 and y 10 to 19, off centre, so a shifted or scaled copy would
  // not show red at the probed point.
  for (int y = 10; y < 20; ++y) {
    for (int x = 20; x < 30; ++x) picture.setPixelColor(x, y, Qt::red);
  }
  skin.Load(folder.Write(QStringLiteral("B"), QStringLiteral("[Zelkova Skin SP]\n"), picture),
            false, SkinKind::PopupSkin);
  ASSERT_EQ(skin.bitmap().size(), QSize(50, 40));

  QImage whole = Canvas(200, 100, Qt::gray);
  QImage part = Canvas(200, 100, Qt::gray);
  {
    QPainter painter(&whole);
    PaintSkinBackground(painter, skin, whole.rect());
    QPainter partPainter(&part);
    // The area ends inside the red block: (21,11) is its last pixel, and (22,12) must keep the
    // canvas grey although the picture is red there.
    PaintSkinBackground(partPainter, skin, QRect(0, 0, 22, 12));
  }
  EXPECT_EQ(whole.pixelColor(25, 15), QColor(Qt::red));
  EXPECT_EQ(whole.pixelColor(49, 39), QColor(Qt::white));
  // The picture is 50 wide, so x = 50 is the first column beyond it. Stretched to the 200-wide
  // canvas, it would have covered this point.
  EXPECT_EQ(whole.pixelColor(50, 15), QColor(Qt::gray)) << "not stretched";
  EXPECT_EQ(whole.pixelColor(100, 50), QColor(Qt::gray));
  EXPECT_EQ(part.pixelColor(21, 11), QColor(Qt::red));
  EXPECT_EQ(part.pixelColor(22, 12), QColor(Qt::gray)) << "only the area asked for";
}

TEST(PaintStretched, FillsTheClientAreaWithTheWholePicture) {
  // Four coloured quadrants stretched onto a larger client area.
  QImage picture(2, 2, QImage::Format_RGB32);
  picture.setPixelColor(0, 0, Qt::red);
  picture.setPixelColor(1, 0, Qt::green);
  picture.setPixelColor(0, 1, Qt::blue);
  picture.setPixelColor(1, 1, Qt::yellow);
  SkinFolder folder;
  Skin skin(nullptr, kModernOs);
  skin.Load(folder.Write(QStringLiteral("M"), QStringLiteral("[Zelkova Skin SP]\n"), picture),
            false, SkinKind::WindowSkin);
  // Checked first, so that a picture that failed to load stops the test here instead of showing up
  // as wrong colours below.
  ASSERT_EQ(skin.bitmap().size(), QSize(2, 2));

  QImage image = Canvas(200, 100, Qt::white);
  {
    QPainter painter(&image);
    PaintSkinStretched(painter, skin, image.rect());
  }
  EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::red));
  // Each picture pixel becomes a block of 100 by 50. Pure red at x = 98 and pure green at 101 mean
  // the edge is sharp; smooth scaling would blend the colours near it.
  EXPECT_EQ(image.pixelColor(98, 48), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(101, 48), QColor(Qt::green));
  EXPECT_EQ(image.pixelColor(199, 0), QColor(Qt::green));
  EXPECT_EQ(image.pixelColor(1, 51), QColor(Qt::blue));
  EXPECT_EQ(image.pixelColor(199, 99), QColor(Qt::yellow));
}

TEST(PaintStretched, MainWindowSkinTextsWhereTheSkinSays) {
  // The main window draws its prompt and result over the stretched picture.
  SkinFolder folder;
  Skin skin(nullptr, kModernOs);
  skin.Load(folder.Write(QStringLiteral("W"),
                         QStringLiteral("[Zelkova Skin SP]\nNumLableRect=4,6,236,24\n"
                                        "DesTextRect=14,60,226,256\nLabelColor=0,0,255\n"
                                        "DesColor=255,0,0\nShowNumberLabel=1\n"),
                         SolidPicture(24, 26, Qt::white)),
            false, SkinKind::WindowSkin);
  // The two axes scale separately: 240 / 24 is 10 but 268 / 26 is about 10.3. Grey left at the far
  // corner would mean that the picture had kept its proportions or its size.
  QImage image = Canvas(240, 268, Qt::gray);
  {
    QPainter painter(&image);
    PaintSkinStretched(painter, skin, image.rect());
    // The test passes the skin's own rectangles and colours to DrawSkinText, which takes all it
    // needs as arguments.
    DrawSkinText(painter, PopupFont(), QStringLiteral("手机号/区号/身份证/邮编:"),
                 skin.NumLableRect, skin.LabelColor);
    DrawSkinText(painter, PopupFont(), QStringLiteral("北京市\n上海市\n"), skin.DesTextRect,
                 skin.DesColor);
  }
  EXPECT_EQ(image.pixelColor(239, 267), QColor(Qt::white)) << "picture covers the client area";
  const QRect blue = InkBox(image, Ink::Blue, image.rect());
  const QRect red = InkBox(image, Ink::Red, image.rect());
  ASSERT_FALSE(blue.isEmpty());
  ASSERT_FALSE(red.isEmpty());
  EXPECT_TRUE(QRect(4, 6, 232, 18).contains(blue));
  // 14,60,226,256 in the .cfg is 212 wide and 196 high.
  EXPECT_TRUE(QRect(14, 60, 212, 196).contains(red));
  // Two lines: the line feed breaks the result.
  EXPECT_GT(red.height(), 20);
}

TEST(DrawSkinText, WrapsAtWordsAndClipsToTheRectangle) {
  const QString text = QStringLiteral("aaaa bbbb cccc dddd eeee ffff gggg");
  QImage tall = Canvas(200, 120, Qt::white);
  QImage low = Canvas(200, 120, Qt::white);
  {
    QPainter painter(&tall);
    DrawSkinText(painter, PopupFont(), text, CfgRect{10, 10, 70, 110}, MakeCfgColor(255, 0, 0));
    QPainter lowPainter(&low);
    // The same text and width as the first call, so the lines break alike; only the bottom edge
    // moves, from 110 to 20, and what differs is due to clipping.
    DrawSkinText(lowPainter, PopupFont(), text, CfgRect{10, 10, 70, 20}, MakeCfgColor(255, 0, 0));
  }
  const QRect wrapped = InkBox(tall, Ink::Red, tall.rect());
  ASSERT_FALSE(wrapped.isEmpty());
  EXPECT_TRUE(QRect(10, 10, 60, 100).contains(wrapped));
  // The rectangle is 60 pixels wide, too narrow for the seven words on one line.
  EXPECT_GT(wrapped.height(), 30) << "several lines";
  const QRect clipped = InkBox(low, Ink::Red, low.rect());
  ASSERT_FALSE(clipped.isEmpty());
  // The clipped box must end within 10 rows, yet some ink must remain: text that does not fit is
  // cut off, not left out.
  EXPECT_TRUE(QRect(10, 10, 60, 10).contains(clipped));
}

// A rectangle made by hand (not read from a .cfg) may span the whole int
// range: it still gives a sane box, and drawing into it stays within the
// picture.
TEST(DrawSkinText, ARectangleAcrossTheWholeIntRangeIsSafe) {
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  // From kMin to kMax the width would be 4294967295, which does not fit an int; subtracting the
  // edges directly would overflow. The other rectangles try both axes at once, an empty one at the
  // far corner, and one that starts at the origin.
  for (const CfgRect& rect : {CfgRect{kMin, 0, kMax, 1}, CfgRect{kMin, kMin, kMax, kMax},
                              CfgRect{kMax, kMax, kMax, kMax}, CfgRect{0, 0, kMax, kMax}}) {
    const QRect box = ToQRect(rect);
    EXPECT_GE(box.width(), 0);
    EXPECT_GE(box.height(), 0);
    // An empty QRect has its right edge one less than its left, so that is the lowest value
    // allowed; an edge that had wrapped round would fall far below.
    EXPECT_GE(box.right(), box.left() - 1);
    QImage image = Canvas(40, 20, Qt::white);
    QPainter painter(&image);
    DrawSkinText(painter, PopupFont(), QStringLiteral("x"), rect, MakeCfgColor(255, 0, 0));
  }
  // An ordinary rectangle must come through unchanged: 10 - (-5) = 15 wide and 20 - (-6) = 26
  // high.
  EXPECT_EQ(ToQRect(CfgRect{-5, -6, 10, 20}), QRect(-5, -6, 15, 26));
}

TEST(PopupWindowPaint, PaintEventDrawsThroughThePopup) {
  SkinFolder folder;
  CallerPopup popup(kModernOs);
  popup.LoadSkin(folder.Write(QStringLiteral("T"), QString::fromUtf8(kTextSkin),
                              SolidPicture(200, 80, Qt::white)));
  popup.ShowCall(QStringLiteral("北京市"), QStringLiteral("13800138000"));
  // The window is dereferenced next, so a null one has to end the test here.
  ASSERT_NE(popup.window(), nullptr);
  // grab() renders the widget by way of its paint event, so this covers the path from the event to
  // the popup's drawing, which the tests calling Paint directly pass by.
  const QImage image = popup.window()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // The size comes from DialogWidth and DialogHeight in the skin. A grabbed picture is measured in
  // device pixels, so this also expects a pixel ratio of 1.
  ASSERT_EQ(image.size(), QSize(200, 80));
  const QRect red = InkBox(image, Ink::Red, image.rect());
  ASSERT_FALSE(red.isEmpty());
  EXPECT_TRUE(QRect(10, 5, 90, 15).contains(red));
  popup.Close();
}

}  // namespace
}  // namespace zelkova
