// Appending the user's own entries to their plain UTF-16LE file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "locdb/location_database.h"

namespace zelkova::locdb {
namespace {

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

void PutUnits(std::string& bytes, std::u16string_view text) {
  for (char16_t u : text) {
    bytes.push_back(static_cast<char>(u & 0xFF));
    bytes.push_back(static_cast<char>(u >> 8));
  }
}

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool AppendUserEntry(const std::string& path, std::u16string_view prefix, int totalLength,
                     std::u16string_view description) {
  int raw = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
  bool created = false;
  if (raw < 0 && errno == ENOENT) {
    raw = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    created = raw >= 0;
  }
  Fd fd(raw);
  const int out = fd.get();
  if (out < 0) return false;

  struct stat st {};
  if (::fstat(out, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::string bytes;
  if (st.st_size == 0) {
    PutUnits(bytes, u"\uFEFF");
  } else {
    // Appending to a file the loader refuses (no byte-order mark) or to one
    // torn in the middle of a unit would store an entry that never comes
    // back; refuse instead so the caller can tell the user.
    unsigned char mark[2] = {};
    if (st.st_size % 2 != 0 || ::pread(out, mark, 2, 0) != 2 || mark[0] != 0xFF ||
        mark[1] != 0xFE) {
      return false;
    }
  }
  PutUnits(bytes, u"\r\n");
  PutUnits(bytes, prefix);
  PutUnits(bytes, u":");
  const std::string length = std::to_string(totalLength);
  PutUnits(bytes, std::u16string(length.begin(), length.end()));
  PutUnits(bytes, u":");
  PutUnits(bytes, description);

  if (::lseek(out, 0, SEEK_END) < 0) return false;
  if (!WriteAll(out, bytes) || ::fsync(out) != 0) {
    // Never leave half a record behind (a full disk): cut back to where we began.
    if (::ftruncate(out, st.st_size) != 0) return false;
    if (created) ::unlink(path.c_str());
    return false;
  }
  return true;
}

}  // namespace zelkova::locdb
