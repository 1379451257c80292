/*
 * Vibrates a phone by sending the feedback daemon a pattern of strength and duration steps over
 * D-Bus. The constructor registers the step types and asks the daemon to describe itself; the
 * answer sets available_, and until then Vibrate does nothing. Neither the question nor a
 * vibration blocks the caller.
 */
#include "platform/linux/feedbackd_vibrator.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QList>
#include <QXmlStreamReader>

#include "platform/log_categories.h"

namespace {

constexpr auto kService = "org.sigxcpu.Feedback";
constexpr auto kPath = "/org/sigxcpu/Feedback";
constexpr auto kHaptic = "org.sigxcpu.Feedback.Haptic";
// Long enough for the daemon to be started on demand; nothing waits for the
// answer meanwhile.
constexpr int kProbeTimeoutMs = 10000;

// One step of a vibration pattern, D-Bus signature (du).
struct HapticStep {
  double amplitude = 0;  // 0.0 .. 1.0
  quint32 milliseconds = 0;
};

}  // namespace

Q_DECLARE_METATYPE(HapticStep)

namespace {

// Writes the fields in the order the reading operator takes them; registering the type with QtDBus
// needs both operators.
QDBusArgument& operator<<(QDBusArgument& arg, const HapticStep& step) {
  arg.beginStructure();
  arg << step.amplitude << step.milliseconds;
  arg.endStructure();
  return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, HapticStep& step) {
  arg.beginStructure();
  arg >> step.amplitude >> step.milliseconds;
  arg.endStructure();
  return arg;
}

bool OffersInterface(const QString& introspection, QLatin1String name) {
  QXmlStreamReader xml(introspection);
  // Malformed or empty XML also ends this loop, as the reader reports its end after an error, and
  // the result is then false.
  while (!xml.atEnd()) {
    if (xml.readNext() == QXmlStreamReader::StartElement &&
        xml.name() == QLatin1String("interface") &&
        xml.attributes().value(QLatin1String("name")) == name)
      return true;
  }
  return false;
}

}  // namespace

namespace zelkova::platform {

FeedbackdVibrator::FeedbackdVibrator(QDBusConnection bus, QString appId)
    : bus_(std::move(bus)), appId_(std::move(appId)) {
  // Both the step and its list must be registered before Vibrate can marshal a pattern.
  qDBusRegisterMetaType<HapticStep>();
  qDBusRegisterMetaType<QList<HapticStep>>();
  if (!bus_.isConnected()) return;
  // Older daemons own the name but have no haptic interface: ask for it.
  QDBusMessage probe = QDBusMessage::createMethodCall(
      kService, kPath, QStringLiteral("org.freedesktop.DBus.Introspectable"),
      QStringLiteral("Introspect"));
  // The watcher has no parent and belongs to probe_, so destroying the vibrator also removes the
  // handler below, which uses this.
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(probe, kProbeTimeoutMs));
  probe_.reset(watcher);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [this, watcher] {
    const QDBusMessage reply = watcher->reply();
    available_ = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
                 OffersInterface(reply.arguments().first().toString(), QLatin1String(kHaptic));
    qCInfo(zelkova::lcVibration) << "feedbackd haptic interface:"
                                 << (available_ ? "offered" : "not offered") << reply.errorName();
    // Releasing makes Probing() false at once, while the deletion waits because the watcher is
    // still emitting its signal.
    probe_.release()->deleteLater();
  });
}

FeedbackdVibrator::~FeedbackdVibrator() = default;

void FeedbackdVibrator::Vibrate(int milliseconds) {
  // Negative values must stop here: cast to unsigned, -1 would ask for 4294967295 ms, about 49
  // days.
  if (!available_ || milliseconds <= 0) return;
  QDBusMessage call =
      QDBusMessage::createMethodCall(kService, kPath, kHaptic, QStringLiteral("Vibrate"));
  QList<HapticStep> pattern{HapticStep{1.0, static_cast<quint32>(milliseconds)}};
  call << appId_ << QVariant::fromValue(pattern);
  bus_.send(call);
}

}  // namespace zelkova::platform
