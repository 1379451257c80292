// An overlay for tests: remembers what it shows; Tap() plays the user.
#pragma once

#include <QImage>
#include <QPainter>

#include "platform/caller_overlay.h"

namespace zelkova::platform {

class FakeCallerOverlay : public CallerOverlay {
 public:
  bool Available() const override { return available; }
  bool Show(const OverlayPicture& picture) override {
    ++showCalls;
    if (!available) return false;
    shown = true;
    last = picture;
    return true;
  }
  void Hide() override { shown = false; }
  bool Shown() const override { return shown; }
  void Tap() { Tapped(); }
  // The last picture as the compositor would get it, transparent outside
  // its shape.
  QImage Rendered() const {
    QImage image(last.size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setClipRegion(last.shape);
    if (last.paint) last.paint(painter);
    return image;
  }

  bool available = true;
  bool shown = false;
  int showCalls = 0;
  OverlayPicture last;
};

}  // namespace zelkova::platform
