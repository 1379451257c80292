#include "platform/kernel_version.h"

#include <QString>
#include <QSysInfo>

namespace zelkova::platform {

int ParseMajorVersion(QStringView release) {
  int value = 0;
  qsizetype i = 0;
  for (; i < release.size() && release[i].isDigit() && release[i].unicode() < 128; ++i) {
    if (value > 100000) return -1;  // nonsense, not a version
    value = value * 10 + (release[i].unicode() - '0');
  }
  return i == 0 ? -1 : value;
}

// QSysInfo reads uname()'s release on Linux.
int KernelMajorVersion() { return ParseMajorVersion(QSysInfo::kernelVersion()); }

}  // namespace zelkova::platform
