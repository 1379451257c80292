// Call-log rows drawn offscreen: the background by direction, the selection
// colours, the separator, the row height, and on the first line the contact
// with its number where that fits and the contact alone where it does not.
#include <QImage>
#include <QPainter>

#include "calllog/call_log_delegate.h"
#include "resources/command_ids.h"
#include "table_rows.h"
#include "window_fixture.h"

namespace zelkova::testing {
namespace {

constexpr QRgb kPaper = 0xFFFF00FF;  // magenta: whatever the row leaves unpainted

class DrawingTest : public CallLogWindowTest {
 protected:
  void SetUp() override {
    // The base fixture comes first; Open() then provides the window whose list the helpers below
    // use.
    CallLogWindowTest::SetUp();
    Open();
  }
  QStyleOptionViewItem Option(int width, bool selected) {
    QStyleOptionViewItem option;
    option.initFrom(window->List());
    option.font = window->List()->font();
    // Replaces the state flags that initFrom copied from the widget, so the drawing does not
    // depend on whether the list happens to have the focus.
    option.state =
        selected ? QStyle::State_Selected | QStyle::State_Enabled : QStyle::State_Enabled;
    option.rect = QRect(0, 0, width, RowHeight());
    return option;
  }
  // Two lines of text in the list's font plus three pixels, worked out here without asking the
  // delegate.
  int RowHeight() {
    const QFontMetrics m(window->List()->font());
    return m.boundingRect(QRect(0, 0, 1000, 1000), Qt::AlignLeft | Qt::AlignTop, "1\n1").height() +
           3;
  }
  // Paints one row directly through the delegate, with no view involved. The image has exactly the
  // size of the option's rectangle, so image coordinates are row coordinates.
  QImage Draw(int row, int width, bool selected) {
    QImage image(width, RowHeight(), QImage::Format_ARGB32);
    // A new QImage has undefined contents, so it is filled before anything is drawn.
    image.fill(kPaper);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    window->List()->itemDelegate()->paint(&painter, Option(width, selected), Model().index(row, 0));
    return image;
  }
  // Columns holding text-coloured pixels in the first line, left of `limit`.
  int InkRight(const QImage& image, QRgb background, int limit) {
    // The upper half holds the first line. Any pixel that differs from the background counts as
    // ink, smoothed glyph edges included; -1 means there was none.
    const int firstLineBottom = image.height() / 2;
    int right = -1;
    for (int y = 1; y < firstLineBottom; ++y) {
      for (int x = 0; x < limit; ++x) {
        if (image.pixel(x, y) != background) right = std::max(right, x);
      }
    }
    return right;
  }
  const CallLogDelegate& Delegate() {
    // The cast is unchecked and relies on the list using a CallLogDelegate.
    return *static_cast<CallLogDelegate*>(window->List()->itemDelegate());
  }
};

struct BackgroundRow {
  const char* name;
  int row;  // of SixCalls()
  // With full alpha, as pixel() returns it for an opaque image; otherwise the comparison would
  // fail.
  QRgb colour;
};

// DrawingTest is already a test fixture, so only the parameter interface is added here.
class BackgroundTest : public DrawingTest, public ::testing::WithParamInterface<BackgroundRow> {};

TEST_P(BackgroundTest, ColourByDirection) {
  const QImage image = Draw(GetParam().row, 240, false);
  // The corner is outside every text.
  EXPECT_EQ(image.pixel(0, 0), GetParam().colour);
  EXPECT_EQ(image.pixel(1, image.height() / 2), GetParam().colour);
  // The separator under the row, across the whole width.
  for (int x : {0, 120, 239}) EXPECT_EQ(image.pixel(x, image.height() - 1), 0xFF000000) << x;
}

INSTANTIATE_TEST_SUITE_P(Directions, BackgroundTest,
                         ::testing::Values(BackgroundRow{"missed", 1, 0xFFFFFFFF},
                                           BackgroundRow{"received", 2, 0xFFFFFF7A},
                                           BackgroundRow{"dialled", 0, 0xFFB4C8FA}),
                         ::zelkova::testing::RowName());

TEST_F(DrawingTest, SelectedRowInHighlightColours) {
  const QPalette palette = window->List()->palette();
  const QRgb highlight = palette.color(QPalette::Active, QPalette::Highlight).rgb();
  const QRgb highlightText = palette.color(QPalette::Active, QPalette::HighlightedText).rgb();
  // One row of each direction: the selection has to replace all three background colours.
  for (int row : {0, 1, 2}) {
    const QImage image = Draw(row, 240, true);
    EXPECT_EQ(image.pixel(0, 0), highlight) << row;
    // Its texts are drawn in the highlight text colour.
    bool textColour = false;
    // Leaves out the bottom pixel line, so the separator cannot be mistaken for text.
    for (int y = 0; y < image.height() - 1 && !textColour; ++y) {
      for (int x = 0; x < image.width(); ++x) textColour |= image.pixel(x, y) == highlightText;
    }
    EXPECT_TRUE(textColour) << row;
  }
}

TEST_F(DrawingTest, RowHeightIsTwoLinesAndThree) {
  EXPECT_EQ(window->List()->visualRect(Model().index(0, 0)).height(), RowHeight());
  // QRect::bottom() is the last line inside the rectangle, so adding 1 means the rows touch
  // without a gap.
  EXPECT_EQ(window->List()->visualRect(Model().index(1, 0)).top(),
            window->List()->visualRect(Model().index(0, 0)).bottom() + 1);
}

struct FirstLineRow {
  const char* name;
  int width;
  bool showNumber;
  const char16_t* expected;
};

class FirstLineTest : public DrawingTest, public ::testing::WithParamInterface<FirstLineRow> {};

// Row 2 is the contact 张三, 13800138000, tagged "M", received (yellow).
TEST_P(FirstLineTest, ContactNumberOrName) {
  // Sent before the text is asked for, since it changes what the first line shows.
  if (GetParam().showNumber) window->OnCommand(kCmdShowNumber);
  const QString expected = QString::fromUtf16(GetParam().expected);
  // The delegate decides by the width of the option's rectangle, which is why the same contact
  // gives different texts in the table.
  EXPECT_EQ(Delegate().FirstLineText(Option(GetParam().width, false), Model().index(2, 0)),
            expected);
  // What is drawn is that text: its ink ends where the text's width says.
  const QImage image = Draw(2, GetParam().width, false);
  const QFontMetrics metrics(window->List()->font());
  // The call's time stands at the right end of the first line. Measuring stops where it begins, so
  // its ink is not taken for the contact's.
  const int timeLeft =
      GetParam().width - metrics.horizontalAdvance(QStringLiteral("05-01 15:40")) - 4;
  const int ink = InkRight(image, 0xFFFFFF7A, timeLeft);
  // The text starts 2 pixels from the left. The tolerance of 3 is needed because a glyph's ink
  // seldom ends exactly at its advance width.
  EXPECT_NEAR(ink, 2 + metrics.horizontalAdvance(expected), 3);
}

INSTANTIATE_TEST_SUITE_P(Widths, FirstLineTest,
                         ::testing::Values(FirstLineRow{"fits", 320, false, u"张三(13800138000 M)"},
                                           FirstLineRow{"too_narrow", 150, false, u"张三"},
                                           FirstLineRow{"show_number", 320, true, u"13800138000"}),
                         ::zelkova::testing::RowName());

TEST_F(DrawingTest, CallWithoutNameShowsItsNumber) {
  // With no contact to show, the number appears both before and after the command.
  EXPECT_EQ(Delegate().FirstLineText(Option(240, false), Model().index(4, 0)),
            QStringLiteral("(010) 1234-5678"));
  window->OnCommand(kCmdShowNumber);
  EXPECT_EQ(Delegate().FirstLineText(Option(240, false), Model().index(4, 0)),
            QStringLiteral("(010) 1234-5678"));
}

TEST_F(DrawingTest, WholeWindowPaintsRowsOverTheirColours) {
  window->resize(240, 320);
  // Lets the list lay itself out for the new size before its rectangles are used.
  QApplication::processEvents();
  // Unlike Draw(), this goes through the view itself. The grabbed viewport and visualRect share
  // their coordinates, so a row's top left corner can be looked up directly.
  const QImage shot = window->List()->viewport()->grab().toImage();
  const QRect second = window->List()->visualRect(Model().index(1, 0));
  EXPECT_EQ(shot.pixelColor(second.left(), second.top()), QColor(255, 255, 255));
  const QRect third = window->List()->visualRect(Model().index(2, 0));
  EXPECT_EQ(shot.pixelColor(third.left(), third.top()), QColor(255, 255, 122));
  const QRect first = window->List()->visualRect(Model().index(0, 0));
  // The first row is the selected one here, so it has the highlight colour instead of its
  // direction's.
  EXPECT_EQ(shot.pixelColor(first.left(), first.top()),
            window->List()->palette().color(QPalette::Active, QPalette::Highlight));
}

}  // namespace
}  // namespace zelkova::testing
