// An open regular file read by position, and a buffered line reader over it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelkova::locdb {

namespace mapped_reads {
// Set while this thread reads a mapping, so that the SIGBUS handler knows
// the fault for one of ours.
inline constinit thread_local bool tReading = false;
// Pages lost to truncations since the program started, in any mapping.
inline std::atomic<std::uint64_t> gLostPages{0};
}  // namespace mapped_reads

class ReadOnlyFile {
 public:
  // Opens an existing regular file for reading; anything else (a directory,
  // a FIFO, a device) is refused so that it can never block or mislead us.
  static std::optional<ReadOnlyFile> Open(const std::string& path);

  ReadOnlyFile(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  ~ReadOnlyFile();

  // Size when opened.
  std::int64_t size() const { return size_; }
  // Reads up to `length` bytes at `offset`; returns the count read (short at
  // the end of the file) or -1 on error. Never moves a shared file position.
  std::int64_t ReadAt(std::int64_t offset, void* buffer, std::size_t length) const {
    // Inline for a mapped file: lookups read a few bytes at a time.
    if (map_ && offset >= 0) {
      if (offset >= size_) return 0;
      const std::size_t count = static_cast<std::uint64_t>(size_ - offset) < length
                                    ? static_cast<std::size_t>(size_ - offset)
                                    : length;
      return CopyMapped(buffer, map_ + offset, count) ? static_cast<std::int64_t>(count)
                                                      : ReadLost(offset, buffer, count);
    }
    return ReadUnmapped(offset, buffer, length);
  }
  // A check's word on bytes of the file, or that they cannot be read: one
  // small value, tested without unpacking.
  enum class Checked : std::int8_t { Unreadable = -1, No = 0, Yes = 1 };
  // What check(bytes, count) says of up to `Length` bytes at `offset`
  // (count as ReadAt returns it), or that they cannot be read. In a
  // mapped file the bytes are looked at where they are, without a copy, so
  // `check` only reads them; when the mapping lost a page meanwhile, its
  // word is not taken and it looks at a copy read from the file instead.
  template <std::size_t Length, typename Check>
  [[gnu::always_inline]] Checked CheckAt(std::int64_t offset, Check check) const {
    if (map_ && offset >= 0 && offset < size_) {
      const std::size_t count = static_cast<std::uint64_t>(size_ - offset) < Length
                                    ? static_cast<std::size_t>(size_ - offset)
                                    : Length;
      bool holds = false;
      if (ReadMapped([&] { holds = check(map_ + offset, static_cast<std::int64_t>(count)); })) {
        return holds ? Checked::Yes : Checked::No;
      }
    }
    return CheckCopy<Length>(offset, check);
  }

 private:
  ReadOnlyFile(int fd, std::int64_t size);
  // CheckAt on a copy: out of line, so that the frame of the check in place
  // stays light.
  template <std::size_t Length, typename Check>
  [[gnu::noinline]] Checked CheckCopy(std::int64_t offset, Check check) const {
    unsigned char bytes[Length];
    const std::int64_t got = ReadAt(offset, bytes, Length);
    if (got < 0) return Checked::Unreadable;
    return check(static_cast<const unsigned char*>(bytes), got) ? Checked::Yes : Checked::No;
  }
  // Runs `read`, which reads the mapping, where the SIGBUS handler knows its
  // fault for one of ours; false when a page of a mapping was lost, before
  // or meanwhile: then what it read is not to be used.
  template <typename Read>
  [[gnu::always_inline]] static bool ReadMapped(Read read) {
    // Once any page was lost, what a mapping shows can be zeros in its place.
    if (mapped_reads::gLostPages.load(std::memory_order_acquire) != 0) return false;
    mapped_reads::tReading = true;
    // The reads stay between the two stores, where the handler sees the flag.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    read();
    std::atomic_signal_fence(std::memory_order_seq_cst);
    mapped_reads::tReading = false;
    return mapped_reads::gLostPages.load(std::memory_order_acquire) == 0;
  }
  // Copies from the mapping; false when the file lost pages of it, this
  // one or another, since the program started: then `to` is not to be used.
  static bool CopyMapped(void* to, const unsigned char* from, std::size_t length);
  // A mapped read after lost pages: read from the file, or -1.
  std::int64_t ReadLost(std::int64_t offset, void* buffer, std::size_t length) const;
  std::int64_t ReadUnmapped(std::int64_t offset, void* buffer, std::size_t length) const;
  void Release();
  int fd_ = -1;
  std::int64_t size_ = 0;
  // The whole file mapped read-only, so that a read costs a copy instead of a
  // system call; null where mapping failed, and then pread serves.
  const unsigned char* map_ = nullptr;
};

// Reads UTF-16LE units sequentially, two bytes to a unit, through a buffer.
class LineReader {
 public:
  LineReader(const ReadOnlyFile& file, std::int64_t startOffset);

  // Byte offset of the next unit to be read.
  std::int64_t position() const { return position_; }
  // True once the end of the file was reached or a read failed.
  bool done() const { return done_; }
  bool failed() const { return failed_; }

  // Reads one line: stops at a line feed (consumed, not stored), at the end
  // of the file, or when `capacity` units have been stored. A lone last byte
  // becomes a unit of its own. Returns nothing when a read fails.
  std::optional<std::u16string> ReadLine(std::size_t capacity);

 private:
  bool Fill();
  const ReadOnlyFile& file_;
  std::vector<unsigned char> buffer_;
  std::size_t begin_ = 0, end_ = 0;
  std::int64_t position_;
  std::int64_t fileOffset_;  // offset of buffer_[end_]
  bool done_ = false;
  bool failed_ = false;
};

}  // namespace zelkova::locdb
