// The per-user base directories of the XDG rules, for everything that keeps
// files per user: the application directory, the settings file, the phone
// app's call history. No Qt, so the command-line tools share it.
#pragma once

#include <string>
#include <string_view>

namespace zelkova {

// The user's home folder: $HOME, or the password database's entry when it is
// unset or empty (as a service started without a login environment sees it).
std::string HomeDirectory();

// `value` (the variable's text) when it is an absolute path, since the XDG
// rules ignore relative values; else `home` followed by `underHome`. Never
// ends with '/', unless it is the root.
std::string XdgBaseDirectory(std::string_view value, std::string_view home,
                             std::string_view underHome);

// $XDG_DATA_HOME, else ~/.local/share.
std::string XdgDataHome();
// $XDG_CONFIG_HOME, else ~/.config.
std::string XdgConfigHome();

}  // namespace zelkova
