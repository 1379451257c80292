// Calls of a history as the call log reads them, in May 2024, and a small
// database that places some of their numbers. No Qt: the row tests use it too.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "platform/call_history.h"

namespace zelkova::testing {

inline constexpr char kCallLogDatabase[] =
    ";Call log test database\n"
    "[content]\n"
    "010:11:北京\n"
    "0512:12:江苏苏州\n"
    "138:11:移动\n";

// Times are microseconds since 1970 UTC.
inline constexpr std::int64_t kSecond = 1000000;
inline constexpr std::int64_t kMay1 = 1714521600LL * kSecond;  // 2024-05-01T00:00:00Z

inline platform::CallHistoryEntry Call(std::int64_t id, int direction, std::u16string number,
                                       int startMinute, int seconds, std::u16string name = {},
                                       std::u16string nameType = {}) {
  platform::CallHistoryEntry e;
  e.id = id;
  e.direction = direction;
  e.number = std::move(number);
  e.startUtc = kMay1 + startMinute * 60 * kSecond;
  e.endUtc = e.startUtc + seconds * kSecond;
  e.name = std::move(name);
  e.nameType = std::move(nameType);
  return e;
}

}  // namespace zelkova::testing
