#include "locdb/record_layout.h"

#include <algorithm>

namespace zelkova::locdb {
namespace {

// Takes the next index field of `width` bits from a value that is shifted
// arithmetically from field to field.
std::uint64_t TakeField(std::int64_t& value, unsigned width) {
  if (width == 0) return 0;
  width = std::min(width, 63u);
  const std::uint64_t field = static_cast<std::uint64_t>(value) & ((std::uint64_t{1} << width) - 1);
  value >>= width;
  return field;
}

}  // namespace

RecordIndices DecodeRecord(const unsigned char (&bytes)[RecordReadBytes],
                           const RecordWidths& widths) {
  std::int64_t value = static_cast<std::int32_t>(
      static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
      (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24));
  RecordIndices out;
  out.province = TakeField(value, widths.province);
  out.city = TakeField(value, widths.city);
  out.card = TakeField(value, widths.card);
  return out;
}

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
