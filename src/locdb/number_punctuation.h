// Numbers as people write them: "138 0013 8000", "138-0013-8000",
// "(010) 1234-5678". The lookup takes a number as given, so callers that
// read written numbers (the call log, the lookup tool) strip them first.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

namespace zelkova::locdb {

// Removes every blank (space or tab), '(', ')' and '-' from `text` in place,
// keeping the order of the other characters; returns how many were kept.
inline std::size_t StripNumberPunctuation(std::u16string& text) {
  text.erase(std::remove_if(text.begin(), text.end(),
                            [](char16_t c) {
                              return c == u' ' || c == u'\t' || c == u'(' || c == u')' || c == u'-';
                            }),
             text.end());
  return text.size();
}

}  // namespace zelkova::locdb
