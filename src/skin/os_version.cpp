#include "os_version.h"

#include <QString>
#include <QSysInfo>

namespace zelkova {

int ParseMajorVersion(QStringView release) {
  int value = 0;
  qsizetype i = 0;
  for (; i < release.size() && release[i].isDigit() && release[i].unicode() < 128; ++i) {
    if (value > 100000) return -1;  // nonsense, not a version
    value = value * 10 + (release[i].unicode() - '0');
  }
  return i == 0 ? -1 : value;
}

int GetOsMajorVersion() {
  // QSysInfo reads uname()'s release on Linux.
  static const int major = ParseMajorVersion(QSysInfo::kernelVersion());
  return major;
}

}  // namespace zelkova
