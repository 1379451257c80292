// The display name of a skin or database file: its name without folder and
// extension.
#pragma once

#include <QFileInfo>
#include <QString>

namespace zelkova {

// "/app/skins/Blue.cfg" → "Blue". The extension is looked for in the file's
// own name only, so a dotted folder ("~/.local") never cuts the text short.
inline QString StripDirAndExtension(const QString& path) {
  return QFileInfo(path).completeBaseName();
}

}  // namespace zelkova
