// A caller's number from the network, made fit to show and look up.
#pragma once

#include <QString>

namespace zelkova {

// The longest number shown or looked up; longer ones are cut.
inline constexpr qsizetype kMaxCallNumberUnits = 259;

// `raw` as the number to show and look up: cut at a NUL, with control
// characters, line breaks and bidirectional embeddings, overrides and
// isolates removed (a number must read as it is, left to right, on one line),
// and cut to kMaxCallNumberUnits without splitting a character.
QString PlainCallNumber(const QString& raw);

}  // namespace zelkova
