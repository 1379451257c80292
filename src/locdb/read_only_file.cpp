#include "locdb/read_only_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <utility>

namespace zelkova::locdb {
namespace {

// A mapped file that someone truncates in place (a copy over it while the
// program runs) raises SIGBUS when the lost pages are touched. During a read
// of a mapping (a copy, or a check of bytes in place) the handler puts a
// page of zeros where the lost one was, so that the read can finish, and
// counts the loss: the read then reports failure, and every later read goes
// to the file itself, which tells what it still holds. Nothing is saved or
// restored around a read, so a guarded read costs two stores and a load, and
// the same code serves every architecture.
using mapped_reads::gLostPages;
using mapped_reads::tReading;
static_assert(std::atomic<std::uint64_t>::is_always_lock_free, "counted in a signal handler");
std::uintptr_t gPageSize = 4096;
struct sigaction gPreviousBus;

void OnBusError(int signal, siginfo_t* info, void* context) {
  if (tReading) {
    // Counted first: a thread that reads the new zeros without a fault of
    // its own sees the count when its read ends.
    gLostPages.fetch_add(1, std::memory_order_seq_cst);
    // mmap is a plain system call on Linux, safe here.
    void* page =
        reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(info->si_addr) & ~(gPageSize - 1));
    if (::mmap(page, gPageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) !=
        MAP_FAILED) {
      return;
    }
  }
  // Not ours, or no page to put there: hand it on as if we were never there.
  if (gPreviousBus.sa_flags & SA_SIGINFO) {
    gPreviousBus.sa_sigaction(signal, info, context);
  } else if (gPreviousBus.sa_handler != SIG_IGN && gPreviousBus.sa_handler != SIG_DFL) {
    gPreviousBus.sa_handler(signal);
  } else {
    ::signal(signal, SIG_DFL);
    ::raise(signal);
  }
}

void InstallBusGuard() {
  static std::once_flag once;
  std::call_once(once, [] {
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pageSize > 0) gPageSize = static_cast<std::uintptr_t>(pageSize);
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &gPreviousBus);
  });
}

}  // namespace

ReadOnlyFile::ReadOnlyFile(int fd, std::int64_t size) : fd_(fd), size_(size) {
  if (size_ <= 0) return;
  void* map = ::mmap(nullptr, static_cast<std::size_t>(size_), PROT_READ, MAP_SHARED, fd_, 0);
  if (map == MAP_FAILED) return;
  InstallBusGuard();
  map_ = static_cast<const unsigned char*>(map);
}

void ReadOnlyFile::Release() {
  if (map_) ::munmap(const_cast<unsigned char*>(map_), static_cast<std::size_t>(size_));
  if (fd_ >= 0) ::close(fd_);
  map_ = nullptr;
  fd_ = -1;
}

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
    : fd_(std::exchange(other.fd_, -1)),
      size_(other.size_),
      map_(std::exchange(other.map_, nullptr)) {}

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = std::exchange(other.fd_, -1);
    size_ = other.size_;
    map_ = std::exchange(other.map_, nullptr);
  }
  return *this;
}

ReadOnlyFile::~ReadOnlyFile() { Release(); }

bool ReadOnlyFile::CopyMapped(void* to, const unsigned char* from, std::size_t length) {
  return ReadMapped([&] {
    // A record is one load, not a call.
    if (length == 4) {
      std::memcpy(to, from, 4);
    } else {
      std::memcpy(to, from, length);
    }
  });
}

std::int64_t ReadOnlyFile::ReadLost(std::int64_t offset, void* buffer, std::size_t length) const {
  // The file as it is now: a part it no longer holds is an error, as the
  // mapping's lost pages were.
  const std::int64_t got = ReadUnmapped(offset, buffer, length);
  return got == static_cast<std::int64_t>(length) ? got : -1;
}

std::int64_t ReadOnlyFile::ReadUnmapped(std::int64_t offset, void* buffer,
                                        std::size_t length) const {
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
