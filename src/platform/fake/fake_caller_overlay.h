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
  // The last picture as the compositor gets it from an output of `scale`,
  // transparent outside its shape.
  QImage Rendered(int scale = 1) const {
    QImage image(last.size * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    PaintOverlayPicture(painter, last);
    return image;
  }

  bool available = true;
  bool shown = false;
  int showCalls = 0;
  OverlayPicture last;
};

}  // namespace zelkova::platform
