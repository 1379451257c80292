// A dialler for tests: keeps every number it was asked to call and the URI
// the desktop handler would have been given.
#pragma once

#include <QList>
#include <QUrl>

#include "platform/dialler.h"

namespace zelkova::platform {

class FakeDialler : public Dialler {
 public:
  bool Dial(const QString& number) override {
    numbers.append(number);
    uris.append(TelUri(number));
    return accept;
  }

  QStringList numbers;
  QList<QUrl> uris;
  bool accept = true;
};

}  // namespace zelkova::platform
