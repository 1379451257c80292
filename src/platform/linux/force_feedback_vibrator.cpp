/*
 * Probes the input event devices once, at construction, and keeps the path of the first one that
 * reports rumble support. Vibrate() opens that device afresh, uploads one effect, writes a play
 * event and leaves the descriptor in playingFd_. The release_ timer, a newer buzz or the
 * destructor then closes it through Release().
 */
#include "platform/linux/force_feedback_vibrator.h"

#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <climits>
#include <vector>

namespace zelkova::platform {
namespace {

// One bit per effect code, rounded up: 128 codes give 17 bytes. CanRumble() finds FF_RUMBLE, code
// 80, in byte 10, bit 0.
constexpr size_t kFfBytes = FF_CNT / CHAR_BIT + 1;

int OpenDevice(const QString& path) {
  return ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
}

// The event devices under `dir`, in the kernel's numbering order.
std::vector<QString> EventDevices(const QString& dir) {
  std::vector<std::pair<int, QString>> found;
  const QStringList names =
      QDir(dir).entryList({QStringLiteral("event*")}, QDir::System | QDir::Files);
  for (const QString& name : names) {
    bool ok = false;
    const int number = name.mid(5).toInt(&ok);
    if (ok) found.emplace_back(number, QDir(dir).filePath(name));
  }
  // Sorts by number, so event2 comes before event10, which a sort by name would reverse.
  std::sort(found.begin(), found.end());
  std::vector<QString> paths;
  for (auto& [number, path] : found) paths.push_back(path);
  return paths;
}

}  // namespace

bool ForceFeedbackVibrator::CanRumble(const QString& path) {
  const int fd = OpenDevice(path);
  if (fd < 0) return false;
  unsigned char bits[kFfBytes] = {};
  const bool ok = ::ioctl(fd, EVIOCGBIT(EV_FF, sizeof bits), bits) >= 0 &&
                  (bits[FF_RUMBLE / CHAR_BIT] & (1u << (FF_RUMBLE % CHAR_BIT))) != 0;
  ::close(fd);
  return ok;
}

ForceFeedbackVibrator::ForceFeedbackVibrator(const QString& inputDir) {
  for (const QString& path : EventDevices(inputDir)) {
    if (CanRumble(path)) {
      device_ = path;
      break;
    }
  }
  release_.setSingleShot(true);
  QObject::connect(&release_, &QTimer::timeout, &release_, [this] { Release(); });
}

ForceFeedbackVibrator::~ForceFeedbackVibrator() { Release(); }

void ForceFeedbackVibrator::Release() {
  release_.stop();
  if (playingFd_ >= 0) ::close(playingFd_);
  playingFd_ = -1;
}

void ForceFeedbackVibrator::Vibrate(int milliseconds) {
  if (device_.isEmpty() || milliseconds <= 0) return;
  Release();  // a new buzz replaces one still running
  const int fd = OpenDevice(device_);
  if (fd < 0) return;
  ff_effect effect{};
  effect.type = FF_RUMBLE;
  // -1 asks the kernel for a new effect slot; EVIOCSFF writes the slot's id back, and the play
  // event below names it.
  effect.id = -1;
  effect.u.rumble.strong_magnitude = 0xffff;
  // The field has 16 bits: 70000 ms is capped at 65535 instead of wrapping to 4464.
  effect.replay.length = static_cast<quint16>(std::min(milliseconds, 0xffff));
  input_event play{};
  play.type = EV_FF;
  if (::ioctl(fd, EVIOCSFF, &effect) < 0) {
    ::close(fd);
    return;
  }
  play.code = static_cast<quint16>(effect.id);
  play.value = 1;
  if (::write(fd, &play, sizeof play) != static_cast<ssize_t>(sizeof play)) {
    ::close(fd);
    return;
  }
  playingFd_ = fd;
  release_.start(milliseconds);
}

}  // namespace zelkova::platform
