#include "platform/linux/led_vibrator.h"

#include <QDir>
#include <QFile>

namespace zelkova::platform {
namespace {

// LED names are "<device>:<colour>:<function>"; the last part says what the
// LED drives.
bool IsVibrator(const QString& name) {
  return name.section(QLatin1Char(':'), -1).startsWith(QLatin1String("vibra"));
}

QByteArray ReadAttribute(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.read(4096);
}

bool WriteAttribute(const QString& path, const QByteArray& value) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  return file.write(value) == value.size();
}

// The trigger attribute lists every trigger, the current one in brackets.
bool OffersTransient(const QByteArray& triggers) {
  for (QByteArray word : triggers.simplified().split(' ')) {
    if (word.startsWith('[') && word.endsWith(']')) word = word.mid(1, word.size() - 2);
    if (word == "transient") return true;
  }
  return false;
}

}  // namespace

LedVibrator::LedVibrator(const QString& ledsDir) {
  const QDir dir(ledsDir);
  const QStringList names =
      dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
  for (const QString& name : names) {
    const QString path = dir.filePath(name);
    if (IsVibrator(name) && OffersTransient(ReadAttribute(path + QLatin1String("/trigger")))) {
      led_ = path;
      break;
    }
  }
}

void LedVibrator::Vibrate(int milliseconds) {
  if (led_.isEmpty() || milliseconds <= 0) return;
  // Choosing the trigger creates its attributes, so it is set only when
  // another trigger is active.
  if (!ReadAttribute(led_ + QLatin1String("/trigger")).contains("[transient]") &&
      !WriteAttribute(led_ + QLatin1String("/trigger"), "transient"))
    return;
  // activate starts the one-shot timer, so it goes last.
  if (WriteAttribute(led_ + QLatin1String("/duration"), QByteArray::number(milliseconds)) &&
      WriteAttribute(led_ + QLatin1String("/state"), "1"))
    WriteAttribute(led_ + QLatin1String("/activate"), "1");
}

}  // namespace zelkova::platform
