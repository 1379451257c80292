// Calls of a history as the call log reads them, in May 2024, and a small
// database that places some of their numbers. No Qt: the row tests use it too.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/call_history.h"

namespace zelkova::testing {

inline constexpr char kCallLogDatabase[] =
    ";Call log test database\n"
    "[content]\n"
    "010:11:北京\n"
    "0512:12:江苏苏州\n"
    "138:11:移动\n"
    "0044:17:英国\n";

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

// Newest first, two calls of each direction.
inline std::vector<platform::CallHistoryEntry> SixCalls() {
  return {
      Call(6, 2, u"0512 6666 7777", 600, 3900),
      Call(5, 0, u"", 500, 0),
      Call(4, 1, u"13800138000", 400, 3600, u"张三", u"M"),
      Call(3, 2, u"075512345678", 300, 3599),
      Call(2, 1, u"(010) 1234-5678", 200, 7 * 60 + 10),
      Call(1, 0, u"13912345678", 100, 0),
  };
}

}  // namespace zelkova::testing
