#include "callmon/plain_call_number.h"

#include <algorithm>

#include "skin/text_units.h"

namespace zelkova {

namespace {

// Characters that would move, hide or break the digits around them.
bool Disguises(QChar c) {
  const char16_t u = c.unicode();
  return c.category() == QChar::Other_Control  // C0, DEL, C1: tabs, line feeds
         || u == 0x2028 || u == 0x2029         // line and paragraph separators
         || (u >= 0x202A && u <= 0x202E)       // embeddings and overrides
         || (u >= 0x2066 && u <= 0x2069);      // isolates
}

}  // namespace

QString PlainCallNumber(const QString& raw) {
  QString number;
  number.reserve(std::min(raw.size(), kMaxCallNumberUnits + 1));
  for (QChar c : raw) {
    if (c.isNull()) break;  // the number ends at its NUL, as in a C string
    if (Disguises(c)) continue;
    number.append(c);
    if (number.size() > kMaxCallNumberUnits) break;
  }
  return LeftUnits(number, kMaxCallNumberUnits);
}

}  // namespace zelkova
