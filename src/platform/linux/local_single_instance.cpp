#include "platform/linux/local_single_instance.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

namespace zelkova::platform {

namespace {
constexpr char kShowRequest[] = "show\n";
constexpr char kShown[] = "ok\n";
// A running instance answers at once; these only bound a hung one.
constexpr int kConnectMillis = 2000;
constexpr int kAnswerMillis = 5000;
// Only the user who runs us may ask for the window.
bool FromThisUser(const QLocalSocket& socket) {
  ucred peer = {};
  socklen_t size = sizeof peer;
  if (::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) {
    return false;
  }
  return peer.uid == ::getuid();
}

}  // namespace

LocalSingleInstance::LocalSingleInstance(QString serverName) : name_(std::move(serverName)) {}

LocalSingleInstance::~LocalSingleInstance() = default;

QString LocalSingleInstance::DefaultServerName() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir()) {
    return runtime + QStringLiteral("/zelkova-ZELKOVA_EXE_MUTEX");
  }
  return QStringLiteral("zelkova-ZELKOVA_EXE_MUTEX-%1").arg(::getuid());
}

SingleInstance::Claim LocalSingleInstance::ClaimOrSignal() {
  // Binding the socket is the atomic step: of two starts, one listens.
  if (Listen()) return Claim::First;
  if (AskFirstToShow()) return Claim::Other;
  // Nobody answers: the socket was left behind by an instance that died.
  QLocalServer::removeServer(name_);
  return Listen() ? Claim::First : Claim::Failed;
}

bool LocalSingleInstance::Listen() {
  auto server = std::make_unique<QLocalServer>();
  // No access options: with them Qt renames its socket over an existing one
  // instead of failing. Peers are checked one by one instead.
  if (!server->listen(name_)) return false;
  QObject::connect(server.get(), &QLocalServer::newConnection, server.get(),
                   [this] { OnConnection(); });
  server_ = std::move(server);
  return true;
}

bool LocalSingleInstance::AskFirstToShow() {
  QLocalSocket socket;
  socket.connectToServer(name_);
  if (!socket.waitForConnected(kConnectMillis)) return false;
  // A socket someone else put in our place is not our first instance.
  if (!FromThisUser(socket)) return false;
  socket.write(kShowRequest);
  if (!socket.waitForBytesWritten(kConnectMillis)) return false;
  // Wait until the window is up, so whoever started us sees it when we end.
  while (!socket.canReadLine()) {
    if (!socket.waitForReadyRead(kAnswerMillis)) break;
  }
  return true;
}

void LocalSingleInstance::OnConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    if (!FromThisUser(*socket)) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
      if (!socket->canReadLine()) {
        // A peer that sends a long line without ending it is not ours.
        if (socket->bytesAvailable() > 64) socket->abort();
        return;
      }
      const QByteArray request = socket->readLine(64);
      if (request == kShowRequest && onShowRequested) onShowRequested();
      socket->write(kShown);
      socket->disconnectFromServer();
    });
  }
}

}  // namespace zelkova::platform
