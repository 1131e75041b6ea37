/*
 * Keeps one instance per user and data folder: TryBecomeFirst takes a non-blocking exclusive flock
 * on a lock file and then listens on a local socket named from the key and folder. A later
 * instance, failing to get the lock, uses SendRequest to write one zero-terminated request; the
 * first instance buffers each connection's bytes until the zero, passes the text to the handler,
 * answers "ok" and disconnects.
 */
#include "platform/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

SingleInstance::SingleInstance(const QString& key, const QString& folder, QObject* parent)
    : QObject(parent), key_(key), folder_(folder) {}

SingleInstance::~SingleInstance() {
  if (server_) server_->close();
  if (lock_fd_ >= 0) ::close(lock_fd_);  // releases the lock
}

QString SingleInstance::ServerName() const {
  // Socket names are limited in length; derive a short one from the key and
  // the folder so that separate data folders make separate instances.
  QByteArray id = QCryptographicHash::hash((key_ + QLatin1Char('\n') + QDir(folder_).absolutePath()).toUtf8(),
                                           QCryptographicHash::Sha1)
                      .toHex()
                      .left(16);
  // The user id in the name separates users' sockets, e.g. user 1000 gets "zestrel-1000-" followed
  // by 16 hex digits of the hash.
  return QStringLiteral("zestrel-%1-%2").arg(::getuid()).arg(QString::fromLatin1(id));
}

bool SingleInstance::TryBecomeFirst() {
  // A second call once listening changes nothing and still reports success.
  if (server_) return true;
  QDir().mkpath(folder_);
  QByteArray lock_path = QDir(folder_).filePath(QStringLiteral(".instance.lock")).toLocal8Bit();
  int fd = ::open(lock_path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  lock_fd_ = fd;

  // We hold the lock, so any socket file left under our name is stale.
  QLocalServer::removeServer(ServerName());
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  server_->listen(ServerName());
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::OnNewConnection);
  return true;
}

void SingleInstance::SetRequestHandler(std::function<void(const QByteArray&)> handler) {
  handler_ = std::move(handler);
}

void SingleInstance::OnNewConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      // Bytes that arrive before the terminating zero are kept in a property on the socket, so a
      // request split over several reads is joined.
      QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
      int end = buffer.indexOf('\0');
      if (end < 0) {
        // More than 4096 bytes without a zero drops the connection.
        if (buffer.size() > 4096) socket->abort();  // not one of ours
        else socket->setProperty("buffer", buffer);
        return;
      }
      // Anything after the first zero is discarded along with the buffer.
      socket->setProperty("buffer", QByteArray());
      if (handler_) handler_(buffer.left(end));
      // The reply is three bytes, "ok" plus its zero, which is the count SendRequest reads up to.
      socket->write("ok", 3);
      socket->flush();
      socket->disconnectFromServer();
    });
  }
}

bool SingleInstance::SendRequest(const QByteArray& request, int timeout_ms) {
  QLocalSocket socket;
  socket.connectToServer(ServerName());
  if (!socket.waitForConnected(timeout_ms)) return false;
  QByteArray payload = request;
  payload.append('\0');
  socket.write(payload);
  if (!socket.waitForBytesWritten(timeout_ms)) return false;
  QByteArray answer;
  while (answer.size() < 3 && socket.waitForReadyRead(timeout_ms)) answer += socket.readAll();
  return answer.startsWith("ok");
}
