#include "locdb/record_layout.h"

#include <algorithm>

namespace zelkova::locdb {

std::optional<std::uint32_t> EncodeRecord(const RecordIndices& indices, const RecordWidths& widths,
                                          int* badField) {
  const std::uint64_t fields[3] = {indices.province, indices.city, indices.card};
  const unsigned width[3] = {widths.province, widths.city, widths.card};
  std::uint64_t value = 0;
  unsigned shift = 0;
  for (int k = 0; k < 3; ++k) {
    // The index must fit its field, and its field must lie in the 4 bytes.
    const bool fits = width[k] >= 64 || fields[k] >> width[k] == 0;
    if (!fits || (fields[k] != 0 && (shift >= 32 || fields[k] >> (32 - shift) != 0))) {
      if (badField) *badField = k;
      return std::nullopt;
    }
    if (fields[k] != 0) value |= fields[k] << shift;
    shift += width[k];
  }
  // A field that reaches past bit 31 would read back with the sign in it.
  const unsigned char bytes[RecordReadBytes] = {
      static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
      static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
  const RecordIndices back = DecodeRecord(bytes, widths);
  const std::uint64_t read[3] = {back.province, back.city, back.card};
  for (int k = 0; k < 3; ++k) {
    if (read[k] != fields[k]) {
      if (badField) *badField = k;
      return std::nullopt;
    }
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace zelkova::locdb
