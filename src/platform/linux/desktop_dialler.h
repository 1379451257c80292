// Dialling through the desktop's default handler of tel: URIs.
#pragma once

#include "platform/dialler.h"

namespace zelkova::platform {

class DesktopDialler : public Dialler {
 public:
  bool Dial(const QString& number) override;
};

}  // namespace zelkova::platform
