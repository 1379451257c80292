#include "platform/linux/desktop_dialler.h"

#include <QDesktopServices>

namespace zelkova::platform {

bool DesktopDialler::Dial(const QString& number) {
  // The handler is started with the URI as one argument; no shell sees it.
  return QDesktopServices::openUrl(TelUri(number));
}

}  // namespace zelkova::platform
