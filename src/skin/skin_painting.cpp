#include "skin/skin_painting.h"

#include <QPainter>
#include <algorithm>
#include <limits>

#include "skin/skin.h"

namespace zelkova {

namespace {
// A 9-point dialog font on the 96-dpi screens these skins were drawn for.
constexpr int kPopupFontPixels = 12;
}  // namespace

QColor ToQColor(CfgColor color) {
  return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

QRect ToQRect(const CfgRect& rect) {
  // A rectangle made some other way than by ParseCfgRect may lie anywhere:
  // its edges are brought within a range where QRect's sums cannot overflow.
  auto edge = [](std::int32_t v) {
    constexpr std::int32_t kFar = std::numeric_limits<int>::max() / 4;
    return v < -kFar ? -kFar : (v > kFar ? kFar : v);
  };
  const int left = edge(rect.left);
  const int top = edge(rect.top);
  return QRect(left, top, std::max(0, edge(rect.right) - left),
               std::max(0, edge(rect.bottom) - top));
}

QFont PopupFont() {
  QFont font;
  font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"),
                    QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")});
  font.setPixelSize(kPopupFontPixels);
  return font;
}

void DrawSkinText(QPainter& painter, const QFont& font, const QString& text, const CfgRect& rect,
                  CfgColor color) {
  const QRect box = ToQRect(rect);
  if (box.isEmpty() || text.isEmpty()) return;
  painter.save();
  painter.setFont(font);
  painter.setPen(ToQColor(color));
  painter.setBackgroundMode(Qt::TransparentMode);
  painter.setClipRect(box, Qt::IntersectClip);
  painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
  painter.restore();
}

void PaintSkinBackground(QPainter& painter, const Skin& skin, const QRect& area) {
  if (!skin.HasBitmap()) return;
  const QRect source = area.intersected(skin.bitmap().rect());
  if (source.isEmpty()) return;
  painter.drawImage(source.topLeft(), skin.bitmap(), source);
}

void PaintSkinStretched(QPainter& painter, const Skin& skin, const QRect& client) {
  if (!skin.HasBitmap() || client.isEmpty()) return;
  painter.save();
  // A plain stretch, pixel for pixel, as the pictures are drawn for it.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(client, skin.bitmap());
  painter.restore();
}

}  // namespace zelkova
