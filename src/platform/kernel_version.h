// The operating system's major version, which decides where the built-in
// popup sits. On Linux it is the running kernel's major number.
#pragma once

#include <QStringView>

namespace zelkova::platform {

// The leading decimal number of a kernel release text such as
// "6.1.0-18-amd64"; -1 when it does not start with a digit.
int ParseMajorVersion(QStringView release);

// The running kernel's major version (uname); -1 when it cannot be read.
// Asked once by the program at start and passed to whoever needs it.
int KernelMajorVersion();

}  // namespace zelkova::platform
