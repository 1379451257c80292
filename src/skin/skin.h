// A skin: the look of one window (picture, text rectangles, colours, which
// texts show) and, for popups, its place, size and shape.
#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>

#include "skin/cfg_reader.h"

namespace zelkova {

// The built-in skin that a load falls back to.
enum class SkinKind : int {
  WindowSkin = 0,  // the main window: picture 134, never moved or shaped
  PopupSkin = 1,   // the caller popup and the skin preview: picture 107
};

// Size of the built-in popup picture, and so of the built-in popup.
inline constexpr int kBuiltInPopupWidth = 170;
inline constexpr int kBuiltInPopupHeight = 34;

// Where the built-in popup skin puts its window: centred across a screen of
// `screenWidth` pixels, lower down on systems older than major version 5.
struct PopupPlacement {
  int left, top, width, height;
};
PopupPlacement BuiltInPopupPlacement(int screenWidth, int osMajorVersion);

// The built-in pictures (magenta-backed pill, main window illustration).
QImage LoadBuiltInPicture(SkinKind kind);

// The picture that goes with a .cfg file: its last three characters
// replaced by "bmp". Empty when the path is too short to have them.
QString SkinPicturePath(const QString& cfgPath);

// The .cfg path of the skin called `name` in the application directory
// `appDirectory` (which ends in '/').
QString SkinCfgPath(const QString& appDirectory, const QString& name);

class Skin {
 public:
  // `owner` may be null (nothing is moved or shaped then). `osMajorVersion`
  // places the built-in popup (see BuiltInPopupPlacement). Fields that a
  // load may leave alone start from the key defaults, and the placement from
  // the built-in popup's, so a first popup skin without placement keys still
  // gets a popup-sized window instead of a default-sized dialog.
  Skin(QWidget* owner, int osMajorVersion);
  virtual ~Skin();
  Skin(const Skin&) = delete;
  Skin& operator=(const Skin&) = delete;

  // Loads the skin file `cfgPath` (empty: the built-in skin of
  // `fallbackKind`); a file that cannot be used falls back to the built-in
  // skin as well. With `apply`, the owner is moved, sized and shaped by the
  // file. Always true: the caller is never told which skin was loaded.
  bool Load(const QString& cfgPath, bool apply, SkinKind fallbackKind);
  // Loads the skin named by `cfgPath`. False when the path is empty, the
  // picture cannot be loaded or the .cfg file cannot be opened.
  bool LoadFromFile(bool apply);
  // Sets the built-in skin of `kind`. The popup kind always moves, sizes and
  // shapes the owner; the window kind never touches it.
  void LoadBuiltIn(SkinKind kind);
  // Releases the picture.
  void FreeBitmap();

  QWidget* owner() const { return owner_; }
  const QImage& bitmap() const { return bitmap_; }
  bool HasBitmap() const { return !bitmap_.isNull(); }
  const QString& cfgPath() const { return cfgPath_; }

  CfgRect NumTextRect{40, 32, 140, 42};
  CfgRect DesTextRect{40, 42, 140, 72};
  CfgRect NumLableRect{5, 32, 35, 42};
  CfgRect DesLabelRect{5, 42, 35, 52};
  CfgColor LabelColor = 0;
  CfgColor NumColor = 0;
  CfgColor DesColor = 0;
  CfgColor TransparentColor = 0;
  std::int32_t ShowNumberLabel = 0;
  std::int32_t ShowDescriptionLabel = 0;
  std::int32_t ShowNumber = 1;
  std::int32_t ShowDescription = 1;
  std::int32_t DialogLeft = 0;
  std::int32_t DialogTop = 0;
  std::int32_t DialogWidth = 0;
  std::int32_t DialogHeight = 0;

 private:
  void ReadKeys(CfgFile* file);
  void MoveOwner();

  QString cfgPath_;
  const QPointer<QWidget> owner_;
  const int osMajorVersion_;
  QImage bitmap_;
};

}  // namespace zelkova
