// Record files: flat arrays of packed province, city and card indices that
// [binfile] lines point into. One record is read as 4 little-endian bytes at
// base offset + (value - start value) x record size; from bit 0 upward it
// holds the province, city and card index, each as wide as its line says.
// The lookup decodes records, the builder encodes them and the statistics
// count them, all through this file.
#pragma once

#include <cstdint>
#include <optional>

namespace zelkova::locdb {

// Bytes read for every record, whatever the record size: narrower records
// overlap the next one, whose bytes are ignored.
inline constexpr std::int64_t RecordReadBytes = 4;

// Record values, base offsets and offsets are held in 31 bits.
inline constexpr std::int64_t MaxRecordValue = 0x7FFFFFFF;

struct RecordWidths {
  unsigned province = 0;
  unsigned city = 0;
  unsigned card = 0;
};

// Index 0 means no name.
struct RecordIndices {
  std::uint64_t province = 0;
  std::uint64_t city = 0;
  std::uint64_t card = 0;
  bool operator==(const RecordIndices&) const = default;
};

// Where the record of `value` starts in the file; negative when it lies
// before the file.
inline std::int64_t RecordOffset(std::int64_t baseOffset, std::int64_t value,
                                 std::int64_t startValue, std::int64_t recordSize) {
  return baseOffset + (value - startValue) * recordSize;
}

// The indices held in the 4 bytes read at a record's offset. The value is
// taken as signed and shifted arithmetically from field to field; a width
// of 0 gives index 0. Widths of 32 or more have no meaning of their own:
// they take the whole remaining value, the sign filling the upper bits (so
// a negative record names nothing).
// Inline: every mobile lookup decodes one.
inline RecordIndices DecodeRecord(const unsigned char (&bytes)[RecordReadBytes],
                                  const RecordWidths& widths) {
  // The next index field of `width` bits from a value shifted arithmetically
  // from field to field.
  // A width of 0 masks nothing in and shifts nothing out: no branch needed.
  auto takeField = [](std::int64_t& value, unsigned width) -> std::uint64_t {
    width = width < 63u ? width : 63u;
    const std::uint64_t field =
        static_cast<std::uint64_t>(value) & ((std::uint64_t{1} << width) - 1);
    value >>= width;
    return field;
  };
  std::int64_t value = static_cast<std::int32_t>(
      static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
      (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24));
  RecordIndices out;
  out.province = takeField(value, widths.province);
  out.city = takeField(value, widths.city);
  out.card = takeField(value, widths.card);
  return out;
}

// The 4 bytes that DecodeRecord reads back as `indices`; nothing when an
// index does not fit its width or the widths add up to more than 32 bits.
// `badField` (0 province, 1 city, 2 card) says which index does not fit.
std::optional<std::uint32_t> EncodeRecord(const RecordIndices& indices, const RecordWidths& widths,
                                          int* badField = nullptr);

}  // namespace zelkova::locdb
