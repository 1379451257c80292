// A Qt text as the UTF-16 units the engine reads, without a copy.
#pragma once

#include <QStringView>
#include <cstddef>
#include <string_view>

namespace zelkova {

inline std::u16string_view Units(QStringView text) {
  return {text.utf16(), std::size_t(text.size())};
}

}  // namespace zelkova
