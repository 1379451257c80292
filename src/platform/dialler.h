// Dialling a number: the desktop's telephone handler (GNOME Calls takes
// tel: URIs) places the call.
#pragma once

#include <QString>
#include <QUrl>

namespace zelkova::platform {

class Dialler {
 public:
  virtual ~Dialler() = default;
  // Asks the telephone handler to call `number`, given exactly as it was
  // logged. False when nothing took the request.
  virtual bool Dial(const QString& number) = 0;
};

// "tel:" followed by `number` with everything but letters, digits and
// "-._~" percent-encoded, so blanks, '#', '?' or '/' in a number stay part
// of the number instead of changing what the URI says.
inline QUrl TelUri(const QString& number) {
  return QUrl(QStringLiteral("tel:") + QString::fromLatin1(QUrl::toPercentEncoding(number)),
              QUrl::StrictMode);
}

}  // namespace zelkova::platform
