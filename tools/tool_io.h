// File helpers shared by the command-line tools.
#pragma once

#include <cerrno>
#include <string>

namespace zelkova::tools {

bool ReadWholeFile(const std::string& path, std::string& out);
// Writes to a temporary file beside `path`, then renames it over `path`, so a
// failed run never leaves a half-written file under the real name.
bool WriteFileAtomically(const std::string& path, const std::string& bytes);

}  // namespace zelkova::tools
