// Single instance through a per-user local socket: the first start listens,
// a later one connects, asks for the window and waits for the answer.
#pragma once

#include <QString>
#include <memory>

#include "platform/single_instance.h"

class QLocalServer;

namespace zelkova::platform {

class LocalSingleInstance : public SingleInstance {
 public:
  explicit LocalSingleInstance(QString serverName = DefaultServerName());
  ~LocalSingleInstance() override;

  Claim ClaimOrSignal() override;

  // $XDG_RUNTIME_DIR/zelkova-ZELKOVA_EXE_MUTEX (a folder only the user can
  // enter); without it, a name of the user's own in the temporary folder.
  static QString DefaultServerName();

 private:
  bool Listen();
  bool AskFirstToShow();
  void OnConnection();

  const QString name_;
  std::unique_ptr<QLocalServer> server_;
};

}  // namespace zelkova::platform
