// A foreground window for tests: keeps the last caption, or refuses.
#pragma once

#include <QString>
#include <QStringList>

#include "platform/foreground_caption.h"

namespace zelkova::platform {

class FakeForegroundCaption : public ForegroundCaption {
 public:
  bool SetForegroundCaption(const QString& text) override {
    attempts.append(text);
    if (possible) caption = text;
    return possible;
  }

  bool possible = true;  // false: as on a desktop where no caption can be set
  QString caption;       // the foreground window's title
  QStringList attempts;  // every text asked for, whether it was set or not
};

}  // namespace zelkova::platform
