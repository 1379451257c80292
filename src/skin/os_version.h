#pragma once

#include <QString>
#include <QStringView>

namespace zelkova {

// The operating system's major version: the running kernel's major number.
// Asked once and kept for the rest of the run; -1 when it cannot be read.
int GetOsMajorVersion();

// The leading decimal number of a kernel release text such as
// "6.1.0-18-amd64"; -1 when it does not start with a digit.
int ParseMajorVersion(QStringView release);

}  // namespace zelkova
