// Loading skins: key defaults, values kept across loads, built-in fallbacks,
// and what a load does to its window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QStringEncoder>
#include <QWidget>
#include <functional>

#include "skin/skin.h"
#include "skin/skin_region.h"
#include "skin_files.h"
#include "table_rows.h"

namespace zelkova {
namespace {

using test::SkinFolder;
using test::SolidPicture;

// The section line matters: keys outside the section are not read, as the row
// "b_without_section_gives_defaults" shows.
QString InSection(const char* body) {
  return QStringLiteral("[Zelkova Skin SP]\n") + QString::fromUtf8(body);
}

// Red is in the lowest byte, then green, then blue: 0xC00000 reads "0,0,192". Blue is not masked,
// so stray bits above the 24 would show up as a number over 255.
QString ColorText(CfgColor c) {
  return QStringLiteral("%1,%2,%3").arg(c & 0xFF).arg((c >> 8) & 0xFF).arg(c >> 16);
}
// Right and bottom are edges, not a width and a height.
QString RectText(const CfgRect& r) {
  return QStringLiteral("%1,%2,%3,%4").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom);
}

using Field = std::function<QString(const Skin&)>;
// These three wrap a pointer to a member as a function that returns text, so one row type can
// check a colour, a rectangle or a number by comparing strings.
Field ColorOf(CfgColor Skin::*field) {
  return [field](const Skin& s) { return ColorText(s.*field); };
}
Field RectOf(CfgRect Skin::*field) {
  return [field](const Skin& s) { return RectText(s.*field); };
}
Field IntOf(std::int32_t Skin::*field) {
  return [field](const Skin& s) { return QString::number(s.*field); };
}

// Skin A, then skin B, loaded into the same Skin.
struct SequenceRow {
  const char* name;
  QString cfgA;
  QString cfgB;
  bool pictureB;  // false: B's .bmp is missing, so B falls back
  Field field;
  QString expected;
};

class LoadSequence : public ::testing::TestWithParam<SequenceRow> {};

// Both files go into the same Skin, so what the second load leaves alone still holds the first
// one's value.
TEST_P(LoadSequence, LaterLoadKeepsOrResetsAsTheKeySays) {
  const SequenceRow& row = GetParam();
  SkinFolder folder;
  const QImage picture = SolidPicture(20, 10, Qt::white);
  const QString a = folder.Write(QStringLiteral("A"), row.cfgA, picture);
  const QString b = folder.Write(QStringLiteral("B"), row.cfgB, row.pictureB ? picture : QImage());
  // Without an owner there is no window to move or shape; these rows are about the values.
  Skin skin(nullptr, kModernOs);
  skin.Load(a, false, SkinKind::WindowSkin);
  skin.Load(b, false, SkinKind::WindowSkin);
  EXPECT_EQ(row.field(skin), row.expected);
}

// An absent colour or rectangle goes back to its default, while an invalid one (256 in a colour, a
// right edge left of the left one) keeps A's value. Placement keeps A's value in both cases. A
// flag goes back to its default in both cases, but an empty value counts as 0. In the last two
// rows B has no picture, so its .cfg has no effect: DesColor becomes the built-in 0,0,192 instead
// of 4,5,6, and DialogLeft stays 12 instead of 99.
INSTANTIATE_TEST_SUITE_P(
    Rows, LoadSequence,
    ::testing::Values(
        SequenceRow{"color_absent_in_b_gives_default", InSection("NumColor=255,0,0\n"),
                    InSection(""), true, ColorOf(&Skin::NumColor), "0,0,0"},
        SequenceRow{"color_invalid_in_b_keeps_a", InSection("NumColor=255,0,0\n"),
                    InSection("NumColor=256,0,0\n"), true, ColorOf(&Skin::NumColor), "255,0,0"},
        SequenceRow{"color_valid_in_b", InSection("NumColor=255,0,0\n"),
                    InSection("NumColor=0,9,0\n"), true, ColorOf(&Skin::NumColor), "0,9,0"},
        SequenceRow{"b_without_section_gives_defaults", InSection("LabelColor=1,2,3\n"),
                    QStringLiteral("LabelColor=4,5,6\n"), true, ColorOf(&Skin::LabelColor),
                    "0,0,0"},
        SequenceRow{"rect_absent_in_b_gives_default", InSection("NumTextRect=1,2,3,4\n"),
                    InSection(""), true, RectOf(&Skin::NumTextRect), "40,32,140,42"},
        SequenceRow{"rect_invalid_in_b_keeps_a", InSection("NumTextRect=1,2,3,4\n"),
                    InSection("NumTextRect=9,9,1,1\n"), true, RectOf(&Skin::NumTextRect),
                    "1,2,3,4"},
        SequenceRow{"label_rect_absent_gives_default", InSection("DesLabelRect=1,2,3,4\n"),
                    InSection(""), true, RectOf(&Skin::DesLabelRect), "5,42,35,52"},
        SequenceRow{"placement_absent_in_b_keeps_a", InSection("DialogLeft=12\n"), InSection(""),
                    true, IntOf(&Skin::DialogLeft), "12"},
        SequenceRow{"placement_invalid_in_b_keeps_a", InSection("DialogHeight=12\n"),
                    InSection("DialogHeight=1 2\n"), true, IntOf(&Skin::DialogHeight), "12"},
        SequenceRow{"flag_invalid_in_b_gives_default", InSection("ShowNumber=0\n"),
                    InSection("ShowNumber=x\n"), true, IntOf(&Skin::ShowNumber), "1"},
        SequenceRow{"flag_absent_in_b_gives_default", InSection("ShowNumberLabel=1\n"),
                    InSection(""), true, IntOf(&Skin::ShowNumberLabel), "0"},
        SequenceRow{"flag_empty_value_is_zero", InSection(""), InSection("ShowDescription=\n"),
                    true, IntOf(&Skin::ShowDescription), "0"},
        SequenceRow{"b_without_picture_falls_back", InSection("DesColor=1,2,3\n"),
                    InSection("DesColor=4,5,6\n"), false, ColorOf(&Skin::DesColor), "0,0,192"},
        SequenceRow{"fallback_keeps_a_placement", InSection("DialogLeft=12\n"),
                    InSection("DialogLeft=99\n"), false, IntOf(&Skin::DialogLeft), "12"}),
    ::zelkova::testing::RowName());

// How a skin path can fail to give a usable skin file.
enum class Broken { EmptyPath, NoPicture, NoCfg, BadPicture, NoSuchFile };

struct FallbackRow {
  const char* name;
  Broken broken;
  SkinKind kind;
};

// Prepares the failure in `folder` and returns the path to load. The .cfg text has values no
// fallback uses, so a load that reads it before giving up shows in the checks.
QString BrokenPath(SkinFolder& folder, Broken broken) {
  const QString cfg = InSection("DesColor=1,2,3\nDesTextRect=1,1,2,2\n");
  switch (broken) {
    case Broken::EmptyPath:
      return {};
    case Broken::NoPicture:
      return folder.Write(QStringLiteral("NoPicture"), cfg, QImage());
    case Broken::NoCfg: {
      const QString path = folder.Write(QStringLiteral("NoCfg"), cfg, SolidPicture(4, 4, Qt::red));
      // Write always makes the .cfg, so it is removed again to leave the picture alone.
      QFile::remove(path);
      return path;
    }
    case Broken::BadPicture: {
      // The null image keeps Write from making a picture; the broken one goes under the same base
      // name, where the load looks for it.
      const QString path = folder.Write(QStringLiteral("Bad"), cfg, QImage());
      QFile bmp(folder.Path(QStringLiteral("Bad.bmp")));
      // Begins with the BMP signature, so the file looks like a bitmap until it is decoded.
      if (bmp.open(QIODevice::WriteOnly)) bmp.write("BM not really a picture");
      return path;
    }
    case Broken::NoSuchFile:
      return folder.Path(QStringLiteral("Missing.cfg"));
  }
  // Each enumerator returns above; this is here because a switch over an enum does not count as
  // covering every possible value.
  return {};
}

class BuiltInFallback : public ::testing::TestWithParam<FallbackRow> {};

// The popup fallback replaces the values checked here, whatever was loaded before. The window
// fallback sets its own and leaves the rest as the first load made them.
TEST_P(BuiltInFallback, GivesTheBuiltInSkinOfTheKind) {
  const FallbackRow& row = GetParam();
  SkinFolder folder;
  // A first load whose values the window fallback must keep.
  const QString first = folder.Write(
      QStringLiteral("First"), InSection("DialogLeft=12\nNumColor=1,2,3\nDesLabelRect=1,1,2,2\n"),
      SolidPicture(8, 8, Qt::white));
  Skin skin(nullptr, kModernOs);
  skin.Load(first, false, SkinKind::WindowSkin);
  // Applying is asked for, but the Skin has no owner, so this test covers the values; the
  // WindowShape tests cover the window.
  skin.Load(BrokenPath(folder, row.broken), true, row.kind);

  if (row.kind == SkinKind::PopupSkin) {
    EXPECT_EQ(skin.bitmap().size(), QSize(170, 34));
    EXPECT_EQ(RectText(skin.DesTextRect), "8,11,162,26");
    // The fallback's rectangles are not the defaults for absent keys: this one ends at 45, while a
    // file without NumTextRect gives 42.
    EXPECT_EQ(RectText(skin.NumTextRect), "40,32,140,45");
    EXPECT_EQ(RectText(skin.NumLableRect), "5,32,35,45");
    EXPECT_EQ(RectText(skin.DesLabelRect), "5,45,35,58");
    EXPECT_EQ(ColorText(skin.DesColor), "0,0,255");
    // The first load set 1,2,3, so black here shows that the popup fallback resets this colour;
    // the window fallback below keeps it.
    EXPECT_EQ(ColorText(skin.NumColor), "0,0,0");
    EXPECT_EQ(ColorText(skin.TransparentColor), "255,0,255");
    EXPECT_EQ(skin.ShowNumber, 0);
    EXPECT_EQ(skin.ShowDescription, 1);
    EXPECT_EQ(skin.ShowNumberLabel, 0);
    EXPECT_EQ(skin.DialogWidth, 170);
    EXPECT_EQ(skin.DialogHeight, 34);
  } else {
    EXPECT_EQ(skin.bitmap().size(), QSize(176, 181));
    EXPECT_EQ(RectText(skin.DesTextRect), "20,55,220,100");
    EXPECT_EQ(RectText(skin.NumTextRect), "3,30,83,48");
    EXPECT_EQ(RectText(skin.NumLableRect), "3,8,150,23");
    EXPECT_EQ(ColorText(skin.DesColor), "0,0,192");
    EXPECT_EQ(ColorText(skin.LabelColor), "0,0,192");
    EXPECT_EQ(skin.ShowNumberLabel, 1);
    EXPECT_EQ(skin.ShowNumber, 1);
    // Kept from the first load.
    EXPECT_EQ(skin.DialogLeft, 12);
    EXPECT_EQ(ColorText(skin.NumColor), "1,2,3");
    EXPECT_EQ(RectText(skin.DesLabelRect), "1,1,2,2");
  }
}

// Each way to fail is paired with both kinds, so a new Broken value needs two rows.
INSTANTIATE_TEST_SUITE_P(
    Rows, BuiltInFallback,
    ::testing::Values(FallbackRow{"popup_empty_path", Broken::EmptyPath, SkinKind::PopupSkin},
                      FallbackRow{"popup_no_picture", Broken::NoPicture, SkinKind::PopupSkin},
                      FallbackRow{"popup_no_cfg", Broken::NoCfg, SkinKind::PopupSkin},
                      FallbackRow{"popup_bad_picture", Broken::BadPicture, SkinKind::PopupSkin},
                      FallbackRow{"popup_no_such_file", Broken::NoSuchFile, SkinKind::PopupSkin},
                      FallbackRow{"window_empty_path", Broken::EmptyPath, SkinKind::WindowSkin},
                      FallbackRow{"window_no_picture", Broken::NoPicture, SkinKind::WindowSkin},
                      FallbackRow{"window_no_cfg", Broken::NoCfg, SkinKind::WindowSkin},
                      FallbackRow{"window_bad_picture", Broken::BadPicture, SkinKind::WindowSkin},
                      FallbackRow{"window_no_such_file", Broken::NoSuchFile, SkinKind::WindowSkin}),
    ::zelkova::testing::RowName());

TEST(BuiltInPopupPlacement, CentresAndDependsOnTheSystemVersion) {
  // Version 5 is the first that puts the popup at 60. The left edge is (176 - 170) / 2 = 3.
  const PopupPlacement newer = BuiltInPopupPlacement(176, 5);
  EXPECT_EQ(newer.left, 3);
  EXPECT_EQ(newer.top, 60);
  EXPECT_EQ(newer.width, 170);
  EXPECT_EQ(newer.height, 34);
  EXPECT_EQ(BuiltInPopupPlacement(176, 4).top, 244);
  // A negative version counts as older than 5.
  EXPECT_EQ(BuiltInPopupPlacement(176, -1).top, 244);
  // Integer division toward zero, also on a screen narrower than the popup.
  EXPECT_EQ(BuiltInPopupPlacement(240, 6).left, 35);
  // (167 - 170) / 2 is -1 when rounded toward zero; rounding down would give -2.
  EXPECT_EQ(BuiltInPopupPlacement(167, 6).left, -1);
}

TEST(BuiltInPictures, HaveTheirSizesAndKeyColour) {
  const QImage popup = LoadBuiltInPicture(SkinKind::PopupSkin);
  ASSERT_EQ(popup.size(), QSize(170, 34));
  // CreateRegionFromBitmap takes the colour to cut from the top-left pixel, so this pixel decides
  // the pill's shape. The opposite corner has to match it to be cut as well.
  EXPECT_EQ(popup.pixelColor(0, 0), QColor(255, 0, 255));
  EXPECT_EQ(popup.pixelColor(169, 33), QColor(255, 0, 255));
  // The middle must differ from the key, or the shape would have a hole there.
  EXPECT_NE(popup.pixelColor(85, 17), QColor(255, 0, 255));
  const QImage window = LoadBuiltInPicture(SkinKind::WindowSkin);
  ASSERT_EQ(window.size(), QSize(176, 181));
  EXPECT_EQ(window.pixelColor(88, 80), QColor(Qt::white));
}

TEST(SkinPaths, PictureBesideCfgAndCfgInSkinsFolder) {
  EXPECT_EQ(SkinPicturePath(QStringLiteral("/a/skins/Blue.cfg")), "/a/skins/Blue.bmp");
  // Too short to hold an extension to replace, so the result is empty.
  EXPECT_EQ(SkinPicturePath(QStringLiteral("cf")), QString());
  // The folder is passed with its trailing slash.
  EXPECT_EQ(SkinCfgPath(QStringLiteral("/home/u/.local/share/zelkova/"), QStringLiteral("Blue")),
            "/home/u/.local/share/zelkova/skins/Blue.cfg");
}

// --- what a load does to the owner window ---------------------------------

// A 40 x 20 picture whose top-left colour surrounds a 30 x 14 body.
QImage FramedPicture() {
  // The body covers x 5 to 34 and y 3 to 16, which is kFramedBody; change the two together.
  QImage image = SolidPicture(40, 20, QColor(10, 20, 30));
  for (int y = 3; y < 17; ++y) {
    for (int x = 5; x < 35; ++x) image.setPixelColor(x, y, QColor(200, 200, 200));
  }
  return image;
}
const QRegion kFramedBody(5, 3, 30, 14);

// True when no point lies in just one of the two regions.
bool SameRegion(const QRegion& a, const QRegion& b) { return a.xored(b).isEmpty(); }

// Width and height equal FramedPicture's, and all four numbers differ from the geometry the owner
// starts with in WindowShape.
const char kPlacement[] = "DialogLeft=21\nDialogTop=22\nDialogWidth=40\nDialogHeight=20\n";

struct ShapeRow {
  const char* name;
  // Added after kPlacement in the .cfg; empty leaves the key out.
  const char* transparentLine;
  bool apply;
  // Whether the mask must end up as kFramedBody; not looked at when `apply` is false.
  bool shaped;
};

class WindowShape : public ::testing::TestWithParam<ShapeRow> {};

// Loads a framed picture into a window that already has another place and a one-pixel mask, so a
// load that does too little shows as clearly as one that does too much.
TEST_P(WindowShape, FollowsTransparentColorOnlyWhenApplied) {
  const ShapeRow& row = GetParam();
  SkinFolder folder;
  QWidget owner;
  owner.setGeometry(100, 110, 50, 60);
  // Start from a shaped window: a later load must replace or remove that.
  owner.setMask(QRegion(0, 0, 1, 1));
  const QString cfg =
      folder.Write(QStringLiteral("S"),
                   InSection(kPlacement) + QString::fromUtf8(row.transparentLine), FramedPicture());
  Skin skin(&owner, kModernOs);
  skin.Load(cfg, row.apply, SkinKind::PopupSkin);
  // Without applying, both the old geometry and the old mask must survive.
  if (!row.apply) {
    EXPECT_EQ(owner.geometry(), QRect(100, 110, 50, 60));
    EXPECT_TRUE(SameRegion(owner.mask(), QRegion(0, 0, 1, 1)));
    return;
  }
  EXPECT_EQ(owner.geometry(), QRect(21, 22, 40, 20));
  if (row.shaped) {
    EXPECT_TRUE(SameRegion(owner.mask(), kFramedBody));
  } else {
    // An empty mask() means that no mask is set, so the one-pixel mask from the start is gone.
    EXPECT_TRUE(owner.mask().isEmpty());
  }
}

// The key's value decides whether to shape, not what to cut: 1,2,3 is nowhere in the picture, and
// the frame of 10,20,30 is cut all the same. Black, an absent key and an invalid one each give no
// shape.
INSTANTIATE_TEST_SUITE_P(
    Rows, WindowShape,
    ::testing::Values(ShapeRow{"any_colour_shapes", "TransparentColor=1,2,3\n", true, true},
                      ShapeRow{"black_means_no_shape", "TransparentColor=0,0,0\n", true, false},
                      ShapeRow{"absent_means_no_shape", "", true, false},
                      ShapeRow{"invalid_means_no_shape", "TransparentColor=1,2\n", true, false},
                      ShapeRow{"not_applied_touches_nothing", "TransparentColor=1,2,3\n", false,
                               false}),
    ::zelkova::testing::RowName());

// For a popup, falling back to the built-in skin places and shapes the owner even when `apply` is
// false. Compare "not_applied_touches_nothing", where a usable file leaves the window alone.
TEST(WindowShape, BuiltInPopupMovesAndShapesEvenWithoutApply) {
  QWidget owner;
  owner.setGeometry(100, 110, 50, 60);
  Skin skin(&owner, kModernOs);
  skin.Load(QString(), false, SkinKind::PopupSkin);
  const QScreen* screen = owner.screen();
  ASSERT_NE(screen, nullptr);
  // The left edge depends on the width of the screen the test runs on, so it is computed rather
  // than written down.
  const PopupPlacement p = BuiltInPopupPlacement(screen->geometry().width(), kModernOs);
  EXPECT_EQ(owner.geometry(), QRect(p.left, p.top, 170, 34));
  const auto shape = CreateRegionFromBitmap(LoadBuiltInPicture(SkinKind::PopupSkin));
  ASSERT_TRUE(shape.has_value());
  EXPECT_TRUE(SameRegion(owner.mask(), *shape));
  EXPECT_FALSE(owner.mask().contains(QPoint(0, 0)));
  EXPECT_TRUE(owner.mask().contains(QPoint(85, 17)));
}

// The reverse of the popup fallback: even with `apply` true, the built-in window skin neither
// moves nor masks its owner.
TEST(WindowShape, BuiltInWindowSkinLeavesTheWindowAlone) {
  QWidget owner;
  owner.setGeometry(100, 110, 50, 60);
  Skin skin(&owner, kModernOs);
  skin.Load(QString(), true, SkinKind::WindowSkin);
  EXPECT_EQ(owner.geometry(), QRect(100, 110, 50, 60));
  EXPECT_TRUE(owner.mask().isEmpty());
}

// With no placement in the file and none from an earlier load, the built-in one is used. The
// window becomes 170 x 34 although the picture is 40 x 20, so the size comes from the placement,
// not from the picture.
TEST(WindowShape, FirstLoadWithoutPlacementGivesThePopupItsBuiltInPlace) {
  SkinFolder folder;
  QWidget owner;
  owner.setGeometry(100, 110, 50, 60);
  Skin skin(&owner, kModernOs);
  skin.Load(folder.Write(QStringLiteral("P"), InSection(""), FramedPicture()), true,
            SkinKind::PopupSkin);
  const PopupPlacement p = BuiltInPopupPlacement(owner.screen()->geometry().width(), kModernOs);
  EXPECT_EQ(owner.geometry(), QRect(p.left, p.top, p.width, p.height));
}

TEST(SkinFileText, Utf16WithByteOrderMarkReadsLikeUtf8) {
  SkinFolder folder;
  // Write is used for the picture and the path; the empty .cfg it makes is overwritten below.
  const QString path = folder.Write(QStringLiteral("U"), QString(), SolidPicture(4, 4, Qt::white));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The encoder does not write a byte order mark unless asked to, and this test needs one.
  QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
  // The lines end in CR LF, so the reader also has to keep the CR out of the values.
  file.write(encoder.encode(InSection("NumColor=1,2,3\r\nDialogLeft=7\r\n")));
  // Closed before loading, so the text is flushed from QFile's buffer when the Skin opens the same
  // path.
  file.close();
  Skin skin(nullptr, kModernOs);
  skin.Load(path, false, SkinKind::WindowSkin);
  EXPECT_EQ(ColorText(skin.NumColor), "1,2,3");
  EXPECT_EQ(skin.DialogLeft, 7);
}

}  // namespace
}  // namespace zelkova
