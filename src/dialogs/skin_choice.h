// What the skin dialog decides without a window: its list entries, the
// entry it opens on and the path OK stores.
#pragma once

#include <QString>
#include <QStringList>

namespace zelkova {

// "默认" (the built-in skin), then the name of every "skins/*.cfg" of
// `appDirectory` (ending with '/') in the directory's order.
QStringList SkinListEntries(const QString& appDirectory);

// The entry a list opens on for the configured .cfg path: the first entry
// after "默认" (wrapping round to it last) whose text begins with the
// path's skin name, whatever the case; "默认" when none does or when no skin
// is configured.
int SelectSkinEntry(const QStringList& entries, const QString& configuredPath);

// The path OK stores for entry `index`: the skin's .cfg path, or empty (the
// built-in skin) for "默认" or no entry.
QString SkinChoicePath(const QString& appDirectory, const QStringList& entries, int index);

}  // namespace zelkova
