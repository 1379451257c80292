// Calls from abroad are the main route of telephone fraud in China, so
// wherever an incoming call is shown its place says so first. The database
// answers such numbers with the country alone; the mark belongs to the call,
// not to the number, and is added where calls are shown.
#pragma once

#include <string>
#include <string_view>

#include "locdb/location_database.h"

namespace zelkova::locdb {

inline constexpr std::u16string_view kFromAbroadMark = u"境外来电";

// Whether `number` is written as from abroad: + or 00 and a country code
// other than China's 86 (the lookup drops +86 and 0086).
inline bool IsFromAbroad(std::u16string_view number) {
  const LocationDatabase::Normalised normalised = LocationDatabase::Normalise(number);
  const std::u16string_view key = normalised.key();
  return key.size() > 2 && key[0] == u'0' && key[1] == u'0' && key[2] >= u'1' && key[2] <= u'9' &&
         key.substr(0, 4) != u"0086";
}

// The place shown for an incoming call: the database's answer, after the mark
// when the number is from abroad ("境外来电 英国", or the mark alone).
inline std::u16string IncomingCallPlace(const LocationDatabase& database,
                                        std::u16string_view number) {
  std::u16string place = database.LookupFirst(number);
  if (!IsFromAbroad(number)) return place;
  std::u16string marked(kFromAbroadMark);
  if (!place.empty()) marked.append(u" ").append(place);
  return marked;
}

}  // namespace zelkova::locdb
