// Qt texts measured and cut in UTF-16 units, as the engine, the settings and
// the skins count them.
#pragma once

#include <QString>
#include <QStringView>
#include <cstddef>
#include <string_view>

namespace zelkova {

// A Qt text as the units the engine reads, without a copy.
inline std::u16string_view Units(QStringView text) {
  return {text.utf16(), std::size_t(text.size())};
}

// `text` cut to `maxUnits` units, one fewer where the cut would split a
// surrogate pair: never half a character.
inline QString LeftUnits(const QString& text, qsizetype maxUnits) {
  if (text.size() <= maxUnits) return text;
  qsizetype n = maxUnits;
  if (n > 0 && text[n - 1].isHighSurrogate()) --n;
  return text.left(n);
}

}  // namespace zelkova
