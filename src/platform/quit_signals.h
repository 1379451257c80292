// SIGTERM and SIGINT (a session logging out, Ctrl+C in a terminal) become a
// call on the event loop's thread, so the program can end the usual way.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace zelkova::platform {

class QuitSignals : public QObject {
 public:
  // Installs the handlers; `onQuit` runs on this thread's event loop once
  // per signal received. Only one may exist at a time.
  explicit QuitSignals(std::function<void()> onQuit, QObject* parent = nullptr);
  // Puts the default handlers back.
  ~QuitSignals() override;

  bool installed() const { return notifier_ != nullptr; }

 private:
  std::function<void()> onQuit_;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace zelkova::platform
