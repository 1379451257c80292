// The text form of the settings file, modelled on the registry's export
// syntax so that a person opening it sees keys and typed values:
//
//   [Software\Zelkova]
//   "CallShow"=dword:00000001
//   "SkinName"="/home/me/.local/share/zelkova/skins/Blue.cfg"
//
// UTF-8; lines starting with ';' are comments. A string escapes '\' and '"'
// with a backslash and writes control characters as \n, \r, \t or \uXXXX.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "platform/registry_tree.h"

namespace zelkova::platform {

struct SettingsFileError {
  int line = 0;  // 1-based
  QString reason;
};

// Null with `error` filled when the text is not a settings file.
std::optional<RegistryTree> ParseSettingsFile(const QByteArray& bytes, SettingsFileError* error);
QByteArray FormatSettingsFile(const RegistryTree& tree);

}  // namespace zelkova::platform
