// The skins shipped in skins/: each one loads as a file, not as a fallback,
// and draws inside its picture.
#include <gtest/gtest.h>

#include <QDir>
#include <QWidget>

#include "skin/skin.h"
#include "skin/skin_painting.h"
#include "skin_files.h"

namespace zelkova {
namespace {

// Sorted by name, so the skins are visited in the same order on every run.
QStringList ShippedSkins() {
  return QDir(QStringLiteral(ZELKOVA_SKINS_DIR))
      .entryList({QStringLiteral("*.cfg")}, QDir::Files, QDir::Name);
}

TEST(ShippedSkins, ThereIsAPopupSkinThatIsShapedAndAMainWindowSkin) {
  const QStringList names = ShippedSkins();
  EXPECT_TRUE(names.contains(QStringLiteral("Bubble.cfg")));
  EXPECT_TRUE(names.contains(QStringLiteral("Slate.cfg")));
  QWidget owner;
  Skin skin(&owner, kModernOs);
  skin.Load(QStringLiteral(ZELKOVA_SKINS_DIR "/Bubble.cfg"), true, SkinKind::PopupSkin);
  // The built-in popup picture is 170 x 34, so this size proves that the file's own picture was
  // used.
  ASSERT_EQ(skin.bitmap().size(), QSize(208, 70)) << "loaded as a fallback";
  // Checked first because an unset mask is empty too and would pass the next check.
  EXPECT_FALSE(owner.mask().isEmpty());
  EXPECT_FALSE(owner.mask().contains(QPoint(0, 0)));
  EXPECT_EQ(owner.size(), skin.bitmap().size());
}

TEST(ShippedSkins, EachLoadsFromItsFileWithTextsInsideThePicture) {
  // An empty list would pass unnoticed here, but the test above already demands two skins.
  for (const QString& name : ShippedSkins()) {
    SCOPED_TRACE(name.toStdString());
    Skin skin(nullptr, kModernOs);
    const QString cfg = QStringLiteral(ZELKOVA_SKINS_DIR "/") + name;
    // No owner and no applying: just the values and the picture matter here.
    skin.Load(cfg, false, SkinKind::WindowSkin);
    const QImage own(SkinPicturePath(cfg));
    // Fatal for the whole test, so the skins after a broken one are not checked in that run.
    ASSERT_FALSE(own.isNull());
    ASSERT_EQ(skin.bitmap().size(), own.size()) << "loaded as a fallback";
    const QRect picture = skin.bitmap().rect();
    // A text's rectangle has to fit when the skin shows that text.
    if (skin.ShowDescription) {
      EXPECT_TRUE(picture.contains(ToQRect(skin.DesTextRect)));
    }
    if (skin.ShowNumberLabel) {
      EXPECT_TRUE(picture.contains(ToQRect(skin.NumLableRect)));
    }
  }
}

}  // namespace
}  // namespace zelkova
