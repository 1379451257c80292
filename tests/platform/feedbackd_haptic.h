// feedbackd's haptic interface as the fakes offer it, and the vibration
// pattern of a call to its Vibrate method.
#pragma once

#include <QDBusArgument>
#include <QDBusMessage>
#include <QString>
#include <vector>

namespace zelkova::testing {

inline const QString kHapticXml = QStringLiteral(
    "<interface name=\"org.sigxcpu.Feedback.Haptic\">"
    "<method name=\"Vibrate\"><arg direction=\"in\" name=\"app_id\" type=\"s\"/>"
    "<arg direction=\"in\" name=\"pattern\" type=\"a(du)\"/>"
    "<arg direction=\"out\" name=\"success\" type=\"b\"/></method></interface>");

struct Step {
  double amplitude;
  uint milliseconds;
};

// Vibrate's second argument, a(du): amplitude and length of each step.
inline std::vector<Step> Pattern(const QDBusMessage& call) {
  std::vector<Step> steps;
  const QDBusArgument arg = call.arguments().value(1).value<QDBusArgument>();
  arg.beginArray();
  while (!arg.atEnd()) {
    Step step{};
    arg.beginStructure();
    arg >> step.amplitude >> step.milliseconds;
    arg.endStructure();
    steps.push_back(step);
  }
  arg.endArray();
  return steps;
}

}  // namespace zelkova::testing
