#include "read_only_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace zelkova::locdb {

std::optional<ReadOnlyFile> ReadOnlyFile::Open(const std::string& path) {
  if (path.empty()) return std::nullopt;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  return ReadOnlyFile(fd, static_cast<std::int64_t>(st.st_size));
}

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_) {}

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    size_ = other.size_;
  }
  return *this;
}

ReadOnlyFile::~ReadOnlyFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::int64_t ReadOnlyFile::ReadAt(std::int64_t offset, void* buffer, std::size_t length) const {
  if (fd_ < 0 || offset < 0) return -1;
  std::size_t got = 0;
  auto* out = static_cast<unsigned char*>(buffer);
  while (got < length) {
    ssize_t n = ::pread(fd_, out + got, length - got, static_cast<off_t>(offset + got));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return static_cast<std::int64_t>(got);
}

namespace {
constexpr std::size_t ReadChunk = 64 * 1024;
}

LineReader::LineReader(const ReadOnlyFile& file, std::int64_t startOffset)
    : file_(file), buffer_(ReadChunk), position_(startOffset), fileOffset_(startOffset) {}

bool LineReader::Fill() {
  if (done_) return false;
  // Keep an unconsumed odd byte at the front.
  std::size_t keep = end_ - begin_;
  for (std::size_t i = 0; i < keep; ++i) buffer_[i] = buffer_[begin_ + i];
  begin_ = 0;
  end_ = keep;
  std::int64_t n = file_.ReadAt(fileOffset_, buffer_.data() + end_, buffer_.size() - end_);
  if (n < 0) {
    failed_ = done_ = true;
    return false;
  }
  if (n == 0) return false;
  end_ += static_cast<std::size_t>(n);
  fileOffset_ += n;
  return true;
}

std::optional<std::u16string> LineReader::ReadLine(std::size_t capacity) {
  std::u16string line;
  while (line.size() < capacity) {
    if (end_ - begin_ < 2 && !Fill()) {
      if (failed_) return std::nullopt;
      // End of file: a lone last byte is a unit of its own.
      if (end_ - begin_ == 1) {
        line.push_back(static_cast<char16_t>(buffer_[begin_]));
        ++begin_;
        ++position_;
      }
      done_ = true;
      return line;
    }
    if (end_ - begin_ < 2) continue;  // got one more byte; try to complete the unit
    char16_t unit = static_cast<char16_t>(buffer_[begin_] | (buffer_[begin_ + 1] << 8));
    begin_ += 2;
    position_ += 2;
    if (unit == u'\n') return line;
    line.push_back(unit);
  }
  return line;
}

}  // namespace zelkova::locdb
