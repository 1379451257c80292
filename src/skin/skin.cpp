/*
 * Fills a skin's public fields and picture, either from a .cfg file and the bitmap beside it or
 * from built-in values, and fits the owner window to them. Load tries LoadFromFile and turns to
 * LoadBuiltIn when that fails. Fields outlive a load, so what one load does not set still holds
 * the value of an earlier load or of the constructor. The picture and the placement must be in
 * place before the owner is moved and shaped.
 */
#include "skin/skin.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "skin/skin_region.h"

// Outside the namespace: rcc's initialiser must be reached from the global
// one, and a static library would otherwise drop the pictures.
static void InitSkinResources() { Q_INIT_RESOURCE(skin); }

namespace zelkova {

namespace {

constexpr int kNewPopupTopVersion = 5;
constexpr int kOldSystemPopupTop = 244;
constexpr int kNewSystemPopupTop = 60;

int ScreenWidth(const QWidget* owner) {
  const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
  // With no screen the popup's own width is used, so centring gives a left edge of 0.
  return screen ? screen->geometry().width() : kBuiltInPopupWidth;
}

}  // namespace

PopupPlacement BuiltInPopupPlacement(int screenWidth, int osMajorVersion) {
  // On a screen 1080 pixels wide the left edge is (1080 - 170) / 2 = 455.
  return PopupPlacement{
      (screenWidth - kBuiltInPopupWidth) / 2,
      osMajorVersion < kNewPopupTopVersion ? kOldSystemPopupTop : kNewSystemPopupTop,
      kBuiltInPopupWidth, kBuiltInPopupHeight};
}

QImage LoadBuiltInPicture(SkinKind kind) {
  // The static runs the resource initialiser once, before the first picture is opened by its
  // resource path.
  static const bool initialised = (InitSkinResources(), true);
  (void)initialised;
  return QImage(kind == SkinKind::PopupSkin ? QStringLiteral(":/zelkova/skin/107.png")
                                            : QStringLiteral(":/zelkova/skin/134.png"));
}

QString SkinPicturePath(const QString& cfgPath) {
  if (cfgPath.size() < 3) return {};
  // The dot stays: "skins/a.cfg" becomes "skins/a.bmp". The old ending is not checked.
  return cfgPath.left(cfgPath.size() - 3) + QStringLiteral("bmp");
}

QString SkinCfgPath(const QString& appDirectory, const QString& name) {
  return appDirectory + QStringLiteral("skins/") + name + QStringLiteral(".cfg");
}

Skin::Skin(QWidget* owner, int osMajorVersion) : owner_(owner), osMajorVersion_(osMajorVersion) {
  const PopupPlacement p = BuiltInPopupPlacement(ScreenWidth(owner), osMajorVersion_);
  DialogLeft = p.left;
  DialogTop = p.top;
  DialogWidth = p.width;
  DialogHeight = p.height;
}

Skin::~Skin() { FreeBitmap(); }

bool Skin::Load(const QString& cfgPath, bool apply, SkinKind fallbackKind) {
  cfgPath_ = cfgPath;
  if (cfgPath_.isEmpty() || !LoadFromFile(apply)) LoadBuiltIn(fallbackKind);
  return true;
}

bool Skin::LoadFromFile(bool apply) {
  if (cfgPath_.isEmpty()) return false;
  FreeBitmap();
  const QString picturePath = SkinPicturePath(cfgPath_);
  if (!picturePath.isEmpty()) bitmap_ = QImage(picturePath, "BMP");
  if (bitmap_.isNull()) return false;
  const std::unique_ptr<CfgFile> file = CfgFile::Open(cfgPath_);
  // The new picture is already loaded here but no field has changed; Load then replaces the
  // picture with the built-in one.
  if (!file) return false;
  ReadKeys(file.get());
  if (apply) {
    ApplyWindowShape(owner_, std::nullopt);
    MoveOwner();
    QString value;
    // A region is made only when the key is present, valid and not black, since "0,0,0" packs to
    // 0. The colour itself is not passed on; it only decides whether the picture gives the shape.
    if (ReadCfgString(file.get(), kSkinSection, u"TransparentColor", value) &&
        ParseCfgColor(value, TransparentColor) && TransparentColor != 0) {
      ApplyWindowShape(owner_, CreateRegionFromBitmap(bitmap_));
    }
  }
  return true;
}

void Skin::ReadKeys(CfgFile* file) {
  const QStringView s = kSkinSection;
  // ReadCfgInt leaves its field alone on failure, so a missing placement key keeps the previous
  // value.
  ReadCfgInt(file, s, u"DialogLeft", DialogLeft);
  ReadCfgInt(file, s, u"DialogWidth", DialogWidth);
  ReadCfgInt(file, s, u"DialogTop", DialogTop);
  ReadCfgInt(file, s, u"DialogHeight", DialogHeight);

  QString value;
  const auto readRect = [&](QStringView key, CfgRect& field, CfgRect fallback) {
    // A missing key resets the rectangle, so the layout of an earlier skin does not carry over.
    if (!ReadCfgString(file, s, key, value)) {
      field = fallback;
    } else {
      ParseCfgRect(value, field);  // an invalid value keeps the field
    }
  };
  readRect(u"NumTextRect", NumTextRect, CfgRect{40, 32, 140, 42});
  readRect(u"DesTextRect", DesTextRect, CfgRect{40, 42, 140, 72});
  readRect(u"DesLabelRect", DesLabelRect, CfgRect{5, 42, 35, 52});
  readRect(u"NumLableRect", NumLableRect, CfgRect{5, 32, 35, 42});

  // Set before reading, because a missing or malformed flag leaves its field untouched and would
  // otherwise keep the last skin's choice.
  ShowNumberLabel = 0;
  ShowDescriptionLabel = 0;
  ShowNumber = 1;
  ShowDescription = 1;
  ReadCfgInt(file, s, u"ShowNumberLabel", ShowNumberLabel);
  ReadCfgInt(file, s, u"ShowDescriptionLabel", ShowDescriptionLabel);
  ReadCfgInt(file, s, u"ShowNumber", ShowNumber);
  ReadCfgInt(file, s, u"ShowDescription", ShowDescription);

  const auto readColor = [&](QStringView key, CfgColor& field) {
    // A missing colour becomes black, while an invalid one keeps the value the field already had.
    if (!ReadCfgString(file, s, key, value)) {
      field = MakeCfgColor(0, 0, 0);
    } else {
      ParseCfgColor(value, field);
    }
  };
  readColor(u"NumColor", NumColor);
  readColor(u"DesColor", DesColor);
  readColor(u"LabelColor", LabelColor);
}

void Skin::MoveOwner() {
  // The QPointer also turns null when the window has been destroyed, not just when none was given.
  if (!owner_) return;
  // The file may hold negative numbers: a width of -5 becomes 0, while left and top pass through
  // unchanged.
  owner_->setGeometry(DialogLeft, DialogTop, std::max(DialogWidth, 0), std::max(DialogHeight, 0));
}

void Skin::LoadBuiltIn(SkinKind kind) {
  FreeBitmap();
  bitmap_ = LoadBuiltInPicture(kind);
  if (kind == SkinKind::PopupSkin) {
    // Worked out afresh, because a skin file may have overwritten the Dialog fields since
    // construction.
    const PopupPlacement p = BuiltInPopupPlacement(ScreenWidth(owner_), osMajorVersion_);
    DialogTop = p.top;
    DialogWidth = p.width;
    DialogHeight = p.height;
    DialogLeft = p.left;
    NumTextRect = {40, 32, 140, 45};
    NumLableRect = {5, 32, 35, 45};
    DesTextRect = {8, 11, 162, 26};
    DesLabelRect = {5, 45, 35, 58};
    TransparentColor = MakeCfgColor(255, 0, 255);
    DesColor = MakeCfgColor(0, 0, 255);
    LabelColor = MakeCfgColor(0, 0, 0);
    NumColor = MakeCfgColor(0, 0, 0);
    ShowNumberLabel = 0;
    ShowDescriptionLabel = 0;
    ShowNumber = 0;
    ShowDescription = 1;
    const std::optional<QRegion> shape = CreateRegionFromBitmap(bitmap_);
    MoveOwner();
    ApplyWindowShape(owner_, shape);
  } else {
    // NumColor, DesLabelRect, TransparentColor and the Dialog fields are left as they were in this
    // branch.
    NumTextRect = {3, 30, 83, 48};
    NumLableRect = {3, 8, 150, 23};
    DesTextRect = {20, 55, 220, 100};
    DesColor = MakeCfgColor(0, 0, 192);
    LabelColor = MakeCfgColor(0, 0, 192);
    ShowNumberLabel = 1;
    ShowDescriptionLabel = 0;
    ShowNumber = 1;
    ShowDescription = 1;
  }
}

// A null image makes HasBitmap false until the next load.
void Skin::FreeBitmap() { bitmap_ = QImage(); }

}  // namespace zelkova
