// Cleans arbitrary UTF-16 as a caller's number from the network. Whatever
// comes in, what comes out is at most 259 units, holds no NUL, control
// character, line break or bidirectional control, is the start of the input
// without those, is never cut inside a surrogate pair nor shorter than
// needed, and cleaning it again changes nothing.
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "callmon/plain_call_number.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "plain_call_number_fuzz: %s\n", what);
  std::abort();
}

bool Forbidden(QChar c) {
  const char16_t u = c.unicode();
  return u == 0 || c.category() == QChar::Other_Control || u == 0x2028 || u == 0x2029 ||
         (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QString raw(static_cast<qsizetype>(size / 2), Qt::Uninitialized);
  std::memcpy(raw.data(), data, size / 2 * 2);
  const QString plain = zelkova::PlainCallNumber(raw);
  if (plain.size() > zelkova::kMaxCallNumberUnits) Fail("longer than the limit");
  for (QChar c : plain) {
    if (Forbidden(c)) Fail("a character that disguises the number");
  }
  // The same cleaning without the cut: the cut must not split a pair.
  QString whole;
  for (QChar c : raw) {
    if (c.isNull()) break;
    if (!Forbidden(c)) whole.append(c);
  }
  if (whole.left(plain.size()) != plain) Fail("not the start of the cleaned number");
  if (plain.size() < whole.size() && !plain.isEmpty() && plain.back().isHighSurrogate() &&
      whole[plain.size()].isLowSurrogate()) {
    Fail("half a character at the cut");
  }
  if (plain.size() < whole.size() && plain.size() < zelkova::kMaxCallNumberUnits - 1) {
    Fail("cut shorter than needed");
  }
  if (zelkova::PlainCallNumber(plain) != plain) Fail("cleaning twice changes it");
  return 0;
}
