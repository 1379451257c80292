// Window shapes cut out of a skin's picture.
#pragma once

#include <QImage>
#include <QRegion>
#include <optional>

class QWidget;

namespace zelkova {

// Rectangles handed to one QRegion at a time; larger lists are split and the
// partial regions united, which keeps each region build small.
inline constexpr int kRegionBatchRects = 2000;

// The shape made of the picture's pixels that differ from the colour of its
// top-left pixel: one one-pixel-high rectangle per horizontal run. Empty when
// every pixel has that colour; none when there is no picture.
std::optional<QRegion> CreateRegionFromBitmap(const QImage& picture);

// Makes `shape` the window's shape, or removes the shape when there is none.
// An empty shape hides the whole window (QWidget::setMask would read an
// empty region as "no mask").
void ApplyWindowShape(QWidget* window, const std::optional<QRegion>& shape);

}  // namespace zelkova
