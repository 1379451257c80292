// A surface the compositor keeps above every window, the lock screen and a
// phone's call page included: where the caller popup goes on Wayland, where a
// window cannot place itself above the others.
#pragma once

#include <QPainter>
#include <QRegion>
#include <QSize>
#include <functional>

namespace zelkova::platform {

// What the overlay shows: a picture of `size` logical pixels, painted by
// `paint` clipped to `shape` (transparent outside it; taps outside it reach
// whatever lies below), `topMargin` below the screen's top edge and
// horizontally at `left`, moved or scaled down to fit the screen's width.
struct OverlayPicture {
  QSize size;
  QRegion shape;
  int topMargin = 0;
  int left = 0;
  std::function<void(QPainter&)> paint;
};

// Draws `picture` at the painter's origin: only inside its shape.
inline void PaintOverlayPicture(QPainter& painter, const OverlayPicture& picture) {
  painter.setClipRegion(picture.shape);
  if (picture.paint) picture.paint(painter);
}

class CallerOverlay {
 public:
  virtual ~CallerOverlay() = default;
  // Whether the compositor offers such a surface (known shortly after start).
  virtual bool Available() const = 0;
  // Shows `picture`, or replaces the one shown; false when it cannot be shown.
  virtual bool Show(const OverlayPicture& picture) = 0;
  // Removes the picture; nothing when none is shown.
  virtual void Hide() = 0;
  virtual bool Shown() const = 0;
  // Called when the user taps or clicks the picture.
  void SetTapHandler(std::function<void()> onTap) { onTap_ = std::move(onTap); }

 protected:
  void Tapped() {
    if (onTap_) onTap_();
  }

 private:
  std::function<void()> onTap_;
};

}  // namespace zelkova::platform
