// The caller popup's states and the timed, modal skin preview.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <functional>

#include "platform/fake/fake_caller_overlay.h"
#include "skin/caller_popup.h"
#include "skin_files.h"
#include "table_rows.h"

namespace zelkova {
namespace {

using test::SkinFolder;
using test::SolidPicture;

// Delivered straight to the window, as the window system does once the
// popup has the focus; whether it gets the focus is a real X server's
// question (x11_popup_test.cpp).
void PressKey(QWidget* window, Qt::Key key) {
  // sendEvent runs the handlers before it returns and does not take ownership, so the event can
  // live on the stack and a caller can check the window on its next line.
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(window, &press);
}

// An empty path asks for the built-in popup skin; the size and the cut corner below are that
// skin's. Neither the constructor nor LoadSkin may show the window.
TEST(CallerPopup, StartsHiddenWithItsBuiltInPlaceAndShape) {
  CallerPopup popup(kModernOs);
  // Fatal, because the following lines dereference the window.
  ASSERT_NE(popup.window(), nullptr);
  EXPECT_FALSE(popup.window()->isVisible());
  popup.LoadSkin(QString());
  EXPECT_FALSE(popup.window()->isVisible());
  EXPECT_EQ(popup.window()->size(), QSize(170, 34));
  // QWidget::mask() is an empty region when no mask is set, and an empty region contains no point.
  // Without this check the next one would also pass on an unshaped window.
  EXPECT_FALSE(popup.window()->mask().isEmpty());
  EXPECT_FALSE(popup.window()->mask().contains(QPoint(0, 0)));
  EXPECT_EQ(popup.numberLabel(), QStringLiteral("来电:"));
  EXPECT_EQ(popup.descriptionLabel(), QStringLiteral("信息:"));
}

TEST(CallerPopup, ShowCallIsTopmostAndAKeyReachingItHidesIt) {
  CallerPopup popup(kModernOs);
  popup.LoadSkin(QString());
  QString number = QStringLiteral("13800138000");
  popup.ShowCall(QStringLiteral("北京市 移动"), number);
  // Changed after the call, so the check on numberText() fails if the popup refers to the caller's
  // string instead of keeping its own value.
  number = QStringLiteral("changed");
  PopupWindow* window = popup.window();
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  // The popup must appear without taking the focus from the window the user is working in.
  EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_EQ(popup.numberText(), QStringLiteral("13800138000"));
  EXPECT_EQ(popup.descriptionText(), QStringLiteral("北京市 移动"));

  // A digit first and Escape later: hiding is not tied to one special key. The ShowCall in between
  // proves that a popup hidden by a key can be shown again with new texts.
  PressKey(window, Qt::Key_5);
  EXPECT_FALSE(window->isVisible());
  popup.ShowCall(QStringLiteral("上海市"), QStringLiteral("02112345678"));
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(popup.descriptionText(), QStringLiteral("上海市"));
  PressKey(window, Qt::Key_Escape);
  EXPECT_FALSE(window->isVisible());
}

// On Wayland the popup goes to the compositor's overlay: the skin's picture
// and place, transparent outside its shape (the built-in pill's magenta never
// shows), the window never mapped; a tap hides it as a click does.
struct OverlayRow {
  const char* name;
  const char* skin;  // shipped skin file; empty: the built-in pill
  // Size at scale 1; the test renders at scale 2 and expects twice this.
  QSize size;
  int topMargin;
  // Whether pixel (0, 0) must have alpha 0. False also checks something: that corner must then not
  // be fully transparent.
  bool cornerTransparent;
};

// googletest finds this by argument-dependent lookup and prints the row's name in messages instead
// of its raw bytes.
void PrintTo(const OverlayRow& row, std::ostream* os) { *os << row.name; }

class CallerPopupOverlay : public ::testing::TestWithParam<OverlayRow> {};

// Follows one call through the overlay: load the skin, show the call, inspect what the fake
// recorded, then tap. The popup's own window is checked before and after the tap, since it must
// stay hidden throughout.
TEST_P(CallerPopupOverlay, GetsTheSkinsShapedPictureAndPlace) {
  // Declared before the popup and so destroyed after it, which keeps the pointer handed to the
  // popup valid for the popup's whole life.
  platform::FakeCallerOverlay overlay;
  CallerPopup popup(kModernOs, &overlay, /*windowOnTop=*/false);
  // The test is on the first character: "" gives a null QString, which makes LoadSkin take the
  // built-in pill.
  const QString skin = *GetParam().skin
                           ? QStringLiteral(ZELKOVA_SKINS_DIR "/") + QLatin1String(GetParam().skin)
                           : QString();
  popup.LoadSkin(skin);
  EXPECT_TRUE(popup.ShowCall(QStringLiteral("北京市"), QStringLiteral("13800138000")));
  EXPECT_FALSE(popup.window()->isVisible());
  ASSERT_TRUE(overlay.shown);
  EXPECT_EQ(overlay.last.size, GetParam().size);
  EXPECT_EQ(overlay.last.topMargin, GetParam().topMargin);

  // At scale 2 the pill's 170 x 34 becomes 340 x 68.
  const QImage picture = overlay.Rendered(2);
  ASSERT_EQ(picture.size(), GetParam().size * 2);
  EXPECT_EQ(qAlpha(picture.pixel(0, 0)) == 0, GetParam().cornerTransparent);
  int magenta = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      // qRgb sets alpha 255, so this counts opaque magenta. A pixel that was cut away does not
      // count, even if its colour bits are still magenta underneath its zero alpha.
      magenta += picture.pixel(x, y) == qRgb(255, 0, 255);
    }
  }
  EXPECT_EQ(magenta, 0);

  // The tap has to reach the popup through the overlay; no popup method is called here.
  overlay.Tap();
  EXPECT_FALSE(overlay.shown);
  EXPECT_FALSE(popup.window()->isVisible());
}

// The pill's top margin of 60 is the built-in placement for systems of version 5 and later.
// Ribbon's numbers must agree with the shipped skin, so a change to its size or place needs a
// change here too.
INSTANTIATE_TEST_SUITE_P(Skins, CallerPopupOverlay,
                         ::testing::Values(OverlayRow{"BuiltInPill", "", {170, 34}, 60, true},
                                           OverlayRow{
                                               "Ribbon", "Ribbon.cfg", {240, 40}, 24, false}),
                         ::zelkova::testing::RowName());

// Where neither an overlay nor a window on top can show the caller, the
// caller of ShowCall must announce it otherwise.
TEST(CallerPopup, WithoutAnOverlayOnWaylandShowsNothing) {
  platform::FakeCallerOverlay overlay;
  // With the overlay unavailable and windowOnTop false, both ways to show the call are closed.
  // ShowCall reports that by returning false, and it must not map the window as a last resort.
  overlay.available = false;
  CallerPopup popup(kModernOs, &overlay, /*windowOnTop=*/false);
  EXPECT_FALSE(popup.ShowCall(QStringLiteral("北京市"), QStringLiteral("13800138000")));
  EXPECT_FALSE(popup.window()->isVisible());
  EXPECT_FALSE(overlay.shown);
}

// Painted texts reach screen readers through invisible plain-text labels
// (a label announces its own name changes to an active reader).
TEST(CallerPopup, ScreenReadersGetTheNumberAndThePlaceAsPlainText) {
  CallerPopup popup(kModernOs);
  // The tags are there on purpose: read as rich text, this number would come out as 138. It has to
  // reach the screen reader unchanged.
  popup.ShowCall(QStringLiteral("北京市"), QStringLiteral("<b>138</b>"));
  // The labels are found by object name, so renaming them in the popup breaks this lookup.
  auto* number = popup.window()->findChild<QLabel*>(QStringLiteral("popupNumber"));
  auto* place = popup.window()->findChild<QLabel*>(QStringLiteral("popupDescription"));
  ASSERT_TRUE(number && place);
  EXPECT_EQ(number->textFormat(), Qt::PlainText);
  QAccessibleInterface* numberAccess = QAccessible::queryAccessibleInterface(number);
  QAccessibleInterface* placeAccess = QAccessible::queryAccessibleInterface(place);
  ASSERT_TRUE(numberAccess && placeAccess);
  EXPECT_EQ(numberAccess->role(), QAccessible::StaticText);
  EXPECT_EQ(numberAccess->text(QAccessible::Name), QStringLiteral("<b>138</b>"));
  EXPECT_EQ(placeAccess->text(QAccessible::Name), QStringLiteral("北京市"));
  // The labels cannot be seen on the popup, yet they must not be reported as invisible, or readers
  // may pass over them.
  EXPECT_FALSE(numberAccess->state().invisible);

  // The interface fetched for the first call is used again, so the second call has to update the
  // existing label rather than replace it.
  popup.ShowCall(QStringLiteral("上海市"), QStringLiteral("02112345678"));
  EXPECT_EQ(placeAccess->text(QAccessible::Name), QStringLiteral("上海市"));
}

// Hiding is tried before the first call and twice in a row after one; neither may show the window
// or fail.
TEST(CallerPopup, HideCallOnAHiddenPopupKeepsItHidden) {
  CallerPopup popup(kModernOs);
  popup.HideCall();
  EXPECT_FALSE(popup.window()->isVisible());
  popup.ShowCall(QStringLiteral("x"), QStringLiteral("1"));
  popup.HideCall();
  popup.HideCall();
  EXPECT_FALSE(popup.window()->isVisible());
}

TEST(CallerPopup, LoadSkinChangesPlaceAndShapeWhileShown) {
  SkinFolder folder;
  // Magenta all over, then a white body over x 5 to 54 and y 5 to 24, which is the region (5, 5,
  // 50, 20) expected below.
  QImage picture = SolidPicture(60, 30, Qt::magenta);
  for (int y = 5; y < 25; ++y) {
    for (int x = 5; x < 55; ++x) picture.setPixelColor(x, y, Qt::white);
  }
  // No pixel has the colour 9,9,9. A TransparentColor other than black turns shaping on, while the
  // colour cut away is the one of the picture's top-left pixel, here magenta.
  const QString cfg = folder.Write(QStringLiteral("Shaped"),
                                   QStringLiteral("[Zelkova Skin SP]\nDialogLeft=7\nDialogTop=8\n"
                                                  "DialogWidth=60\nDialogHeight=30\n"
                                                  "TransparentColor=9,9,9\n"),
                                   picture);
  CallerPopup popup(kModernOs);
  popup.LoadSkin(QString());
  popup.ShowCall(QStringLiteral("x"), QStringLiteral("1"));
  // Loaded while the popup is up: place and mask must change at once, without hiding the window.
  popup.LoadSkin(cfg);
  EXPECT_TRUE(popup.window()->isVisible());
  EXPECT_EQ(popup.window()->geometry(), QRect(7, 8, 60, 30));
  // An empty symmetric difference means that the two regions cover the same points.
  EXPECT_TRUE(popup.window()->mask().xored(QRegion(5, 5, 50, 20)).isEmpty());
  popup.HideCall();
}

TEST(CallerPopup, LongTextsAreCutWithoutSplittingACharacter) {
  CallerPopup popup(kModernOs);
  // The emoji takes two UTF-16 units, so the text is one unit over the limit. A plain cut at the
  // limit would keep half of the surrogate pair; the popup must drop the whole character and end
  // one unit short. The digits of the number have no such pair and fill the limit exactly.
  QString location = QString(kMaxPopupTextUnits - 1, u'a') + QStringLiteral("\U0001F600");
  popup.ShowCall(location, QString(300, u'1'));
  // Hidden before the texts are read, so they have to survive hiding.
  popup.HideCall();
  EXPECT_EQ(popup.numberText().size(), kMaxPopupTextUnits);
  EXPECT_EQ(popup.descriptionText(), QString(kMaxPopupTextUnits - 1, u'a'));
}

// After Close the window pointer is null, so each later call has to cope with that and must not
// create a new window.
TEST(CallerPopup, CloseDestroysTheWindowAndLaterCallsDoNothing) {
  CallerPopup popup(kModernOs);
  popup.Close();
  EXPECT_EQ(popup.window(), nullptr);
  popup.HideCall();
  popup.ShowCall(QStringLiteral("x"), QStringLiteral("1"));
  popup.LoadSkin(QString());
  EXPECT_EQ(popup.window(), nullptr);
}

// Runs `during` once the preview's modal loop is up, with the preview window.
void WhilePreviewShows(const std::function<void(QWidget*)>& during) {
  // The zero timer fires in the next event loop to run, which is the one inside ShowPreview, so
  // this must be called before ShowPreview. `during` is captured by value because the caller's
  // temporary is gone by then.
  QTimer::singleShot(0, [during] {
    QWidget* window = QApplication::activeModalWidget();
    // A fatal failure here leaves the lambda, not the test that queued it.
    ASSERT_NE(window, nullptr);
    during(window);
  });
}

struct PreviewRow {
  const char* name;
  bool byKey;  // false: the timer runs out
};

class SkinPreview : public ::testing::TestWithParam<PreviewRow> {};

// ShowPreview blocks until the preview closes, so the queued lambda does the looking and the
// closing from inside it. It copies what it sees into locals, because the window no longer exists
// when the checks run.
TEST_P(SkinPreview, ClosesAndReturns) {
  SkinFolder folder;
  const QString cfg = folder.Write(QStringLiteral("P"),
                                   QStringLiteral("[Zelkova Skin SP]\nDialogLeft=11\nDialogTop=12\n"
                                                  "DialogWidth=80\nDialogHeight=40\n"),
                                   SolidPicture(80, 40, Qt::white));
  QWidget owner;
  SkinnedPopup preview(kModernOs);
  QRect seen;
  int interval = 0;
  bool visible = false;
  const bool byKey = GetParam().byKey;
  WhilePreviewShows([&](QWidget* window) {
    seen = window->geometry();
    visible = window->isVisible();
    auto* timer = window->findChild<QTimer*>(QStringLiteral("previewTimer"));
    ASSERT_NE(timer, nullptr);
    // -1 stands for a timer that was never started, so that case fails the comparison with
    // kPreviewMillis.
    interval = timer->isActive() ? timer->interval() : -1;
    if (byKey) {
      PressKey(window, Qt::Key_Down);
    } else {
      // Raises the timer's signal by name, which runs the timeout path at once instead of waiting
      // kPreviewMillis.
      QMetaObject::invokeMethod(timer, "timeout");
    }
  });
  preview.ShowPreview(QStringLiteral("This is only for test"), QStringLiteral("1234567890"), cfg,
                      &owner);
  EXPECT_TRUE(visible);
  EXPECT_EQ(seen, QRect(11, 12, 80, 40));
  EXPECT_EQ(interval, kPreviewMillis);
  EXPECT_EQ(preview.window(), nullptr) << "the window is gone when ShowPreview returns";
  EXPECT_EQ(preview.numberText(), QStringLiteral("1234567890"));
  EXPECT_EQ(preview.descriptionText(), QStringLiteral("This is only for test"));
}

// The Rows/ prefix keeps these tests apart from the plain SkinPreview suite that the TEST below
// belongs to.
INSTANTIATE_TEST_SUITE_P(Rows, SkinPreview,
                         ::testing::Values(PreviewRow{"first_key", true},
                                           PreviewRow{"timer_runs_out", false}),
                         ::zelkova::testing::RowName());

TEST(SkinPreview, UnusableSkinShowsTheBuiltInPopupSkin) {
  // A main window skin without its picture still previews as a popup.
  SkinFolder folder;
  // A null image makes Write leave out the .bmp, which is what makes the skin unusable.
  const QString cfg =
      folder.Write(QStringLiteral("W"), QStringLiteral("[Zelkova Skin SP]\n"), QImage());
  QWidget owner;
  SkinnedPopup preview(kModernOs);
  QSize seen;
  WhilePreviewShows([&](QWidget* window) {
    seen = window->size();
    // Ends the modal loop; without a key the test would sit here until the preview timer runs out.
    PressKey(window, Qt::Key_A);
  });
  preview.ShowPreview(QStringLiteral("This is only for test"), QStringLiteral("1234567890"), cfg,
                      &owner);
  EXPECT_EQ(seen, QSize(170, 34));
  // The skin must outlive the window, which ShowPreview has already destroyed.
  ASSERT_NE(preview.skin(), nullptr);
  EXPECT_EQ(preview.skin()->bitmap().size(), QSize(170, 34));
  // This blue tells the two fallbacks apart: the built-in popup skin has 0,0,255, the built-in
  // window skin 0,0,192.
  EXPECT_EQ(preview.skin()->DesColor, MakeCfgColor(0, 0, 255));
}

}  // namespace
}  // namespace zelkova
