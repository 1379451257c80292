#include "skin/skin_region.h"

#include <QWidget>
#include <vector>

namespace zelkova {

namespace {

// Pixels are compared as 24-bit RGB: the picture is first brought to one
// 32-bit layout, and the unused byte is ignored.
constexpr QRgb kRgbMask = 0x00FFFFFF;

void Flush(std::vector<QRect>& runs, std::optional<QRegion>& result) {
  QRegion part;
  part.setRects(runs.data(), static_cast<int>(runs.size()));
  result = result ? result->united(part) : part;
  runs.clear();
}

}  // namespace

std::optional<QRegion> CreateRegionFromBitmap(const QImage& picture) {
  if (picture.isNull()) return std::nullopt;
  const QImage image = picture.convertToFormat(QImage::Format_RGB32);
  if (image.isNull()) return std::nullopt;
  const int width = image.width();
  const int height = image.height();
  const QRgb key = image.pixel(0, 0) & kRgbMask;

  std::vector<QRect> runs;
  runs.reserve(kRegionBatchRects);
  std::optional<QRegion> result;
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    int x = 0;
    while (x < width) {
      const int x0 = x;
      while (x < width && (row[x] & kRgbMask) != key) ++x;
      if (x > x0) {
        runs.emplace_back(x0, y, x - x0, 1);
        if (static_cast<int>(runs.size()) == kRegionBatchRects) Flush(runs, result);
      }
      ++x;
    }
  }
  Flush(runs, result);
  return result;
}

void ApplyWindowShape(QWidget* window, const std::optional<QRegion>& shape) {
  if (!window) return;
  if (!shape) {
    window->clearMask();
  } else if (shape->isEmpty()) {
    // A one-pixel mask outside the window leaves nothing of it visible.
    window->setMask(QRegion(-1, -1, 1, 1));
  } else {
    window->setMask(*shape);
  }
}

}  // namespace zelkova
