// Window shapes cut out of pictures.
#include <gtest/gtest.h>

#include <QWidget>
#include <string>
#include <vector>

#include "skin/skin_region.h"
#include "table_rows.h"

namespace zelkova {
namespace {

// Pictures drawn in text: every character is one pixel, each character its
// own colour. The top-left character's colour is the one cut away.
QImage Picture(const std::vector<const char*>& rows) {
  // The first row sets the width for the whole picture, so there must be at least one row and the
  // rows must be equally long.
  const int width = static_cast<int>(std::strlen(rows.front()));
  QImage image(width, static_cast<int>(rows.size()), QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < width; ++x) {
      // Through unsigned char the code is 0 to 255, as QColor needs, even where char is signed.
      const int c = static_cast<unsigned char>(rows[y][x]);
      // Red is the character code itself, so different characters cannot share a colour. For
      // example '.' is 46 and gives (46, 209, 66).
      image.setPixelColor(x, y, QColor(c, 255 - c, (c * 7) % 256));
    }
  }
  return image;
}

struct ShapeRow {
  const char* name;
  std::vector<const char*> picture;
};

class RegionFromPicture : public ::testing::TestWithParam<ShapeRow> {};

// Checks the region pixel by pixel against the text, then that nothing of it lies outside the
// picture.
TEST_P(RegionFromPicture, HoldsExactlyThePixelsNotOfTheTopLeftColour) {
  const auto& rows = GetParam().picture;
  const auto region = CreateRegionFromBitmap(Picture(rows));
  ASSERT_TRUE(region.has_value());
  for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
    // The string's terminator ends the row.
    for (int x = 0; rows[y][x] != '\0'; ++x) {
      EXPECT_EQ(region->contains(QPoint(x, y)), rows[y][x] != rows[0][0]) << x << "," << y;
    }
  }
  // Nothing outside the picture.
  const QRect frame(0, 0, static_cast<int>(std::strlen(rows[0])), static_cast<int>(rows.size()));
  EXPECT_TRUE(region->subtracted(QRegion(frame)).isEmpty());
}

// The rows aim at where runs start and end. ".##.#." has two runs in one row, and ".##" has a run
// that no key pixel closes, so the picture's edge must end it. "key_is_whatever_top_left_is" keeps
// the dots and cuts the '#', and the single pixel is its own key, which leaves an empty region.
INSTANTIATE_TEST_SUITE_P(
    Rows, RegionFromPicture,
    ::testing::Values(ShapeRow{"plus", {".....", "..#..", ".###.", "..#..", "....."}},
                      ShapeRow{"two_runs_in_a_row", {"......", ".##.#.", "......"}},
                      ShapeRow{"run_to_the_right_edge", {"...", ".##", "###"}},
                      ShapeRow{"many_colours_all_kept", {"..ab", "cd.e", "...."}},
                      ShapeRow{"key_is_whatever_top_left_is", {"#..#", "#...", "####"}},
                      ShapeRow{"single_pixel_picture", {"."}},
                      ShapeRow{"one_wide_column", {".", "#", ".", "#"}}),
    ::zelkova::testing::RowName());

// An empty shape still has a value. It differs from no shape at all: ApplyWindowShape hides the
// whole window for the first and removes the mask for the second.
TEST(RegionFromPicture, AllKeyColourGivesAnEmptyShape) {
  QImage image(30, 12, QImage::Format_RGB32);
  image.fill(QColor(1, 2, 3));
  const auto region = CreateRegionFromBitmap(image);
  ASSERT_TRUE(region.has_value());
  EXPECT_TRUE(region->isEmpty());
}

TEST(RegionFromPicture, NoPictureGivesNoShape) {
  EXPECT_FALSE(CreateRegionFromBitmap(QImage()).has_value());
}

TEST(RegionFromPicture, AlphaDoesNotSplitAColour) {
  // Colours are compared without their alpha: the key colour at any alpha is
  // cut away, and another colour stays even where it is fully transparent.
  QImage image(6, 1, QImage::Format_ARGB32);
  image.setPixel(0, 0, qRgba(9, 9, 9, 255));
  image.setPixel(1, 0, qRgba(50, 60, 70, 255));
  image.setPixel(2, 0, qRgba(9, 9, 9, 128));
  // ARGB32 is not premultiplied, so the pixel keeps its 50,60,70 at alpha 0 and can still be told
  // from the key.
  image.setPixel(3, 0, qRgba(50, 60, 70, 0));
  image.setPixel(4, 0, qRgba(9, 9, 9, 0));
  // One step of blue away from the key: the comparison is exact, with no tolerance.
  image.setPixel(5, 0, qRgba(9, 9, 10, 255));
  const auto region = CreateRegionFromBitmap(image);
  ASSERT_TRUE(region.has_value());
  // Gathered into one string so that a failure shows the whole row at once.
  std::string shape;
  for (int x = 0; x < image.width(); ++x) shape += region->contains(QPoint(x, 0)) ? '#' : '.';
  EXPECT_EQ(shape, ".#.#.#");
  EXPECT_TRUE(region->subtracted(QRegion(image.rect())).isEmpty());
}

TEST(RegionFromPicture, ManyRunsGiveTheSameShapeAsOneUnion) {
  // Three runs per row over 1000 rows: 3000 runs, so the batches end in the
  // middle of a row.
  const int width = 9;
  const int height = 1000;
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  std::vector<QRect> runs;
  for (int y = 0; y < height; ++y) {
    const int shift = y % 2;
    for (int x = 0; x < width; ++x) {
      // Even rows get black at x 1, 4 and 7. Odd rows also get the pixel after each, so their last
      // run, 7 to 8, touches the right edge.
      if (x % 3 == 1 || (x % 3 == 2 && shift)) image.setPixelColor(x, y, Qt::black);
    }
    // The same runs as rectangles, two wide on odd rows and one wide on even ones.
    for (int x0 = 1; x0 < width; x0 += 3) runs.emplace_back(x0, y, shift ? 2 : 1, 1);
  }
  // Guards the test itself: with a batch size of 3000 or more, one batch would hold every run and
  // no seam would be tested.
  ASSERT_GT(static_cast<int>(runs.size()), kRegionBatchRects);
  QRegion all;
  // setRects expects rectangles sorted by y, then x, without overlap and of equal height within a
  // row; the loops above produce them that way.
  all.setRects(runs.data(), static_cast<int>(runs.size()));

  const auto region = CreateRegionFromBitmap(image);
  ASSERT_TRUE(region.has_value());
  EXPECT_TRUE(region->xored(all).isEmpty());
  // Spot checks that do not rely on `all`: x 2 is black on odd rows and white on even ones.
  EXPECT_TRUE(region->contains(QPoint(2, 1)));
  EXPECT_FALSE(region->contains(QPoint(2, 0)));
  EXPECT_TRUE(region->contains(QPoint(7, height - 1)));
}

TEST(ApplyWindowShape, EmptyShapeHidesEverythingAndNoneRemovesTheShape) {
  QWidget window;
  window.setGeometry(0, 0, 20, 10);
  // An empty region given to QWidget::setMask would remove the mask and show the whole window. The
  // shape set here must therefore be non-empty and lie outside the window.
  ApplyWindowShape(&window, QRegion());
  EXPECT_FALSE(window.mask().isEmpty()) << "an empty shape must not read as no shape";
  EXPECT_TRUE(window.mask().intersected(window.rect()).isEmpty());
  ApplyWindowShape(&window, QRegion(2, 2, 3, 3));
  EXPECT_EQ(window.mask(), QRegion(2, 2, 3, 3));
  ApplyWindowShape(&window, std::nullopt);
  EXPECT_TRUE(window.mask().isEmpty());
}

}  // namespace
}  // namespace zelkova
