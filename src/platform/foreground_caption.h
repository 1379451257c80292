// The title of whatever window the user is looking at.
#pragma once

class QString;

namespace zelkova::platform {

class ForegroundCaption {
 public:
  virtual ~ForegroundCaption() = default;
  // Sets the foreground window's title to `text` (plain text). False when
  // that cannot be done here: no window system that allows it, no window
  // manager, no active window.
  virtual bool SetForegroundCaption(const QString& text) = 0;
};

}  // namespace zelkova::platform
