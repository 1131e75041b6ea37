// One running instance per user and data folder.
//
// The first instance holds an exclusive lock on a file in the data folder
// (the kernel drops it when the process ends, however it ends) and listens
// on a local socket that only the same user can reach. A later instance
// finds the lock taken and sends its request text over the socket.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  // key: the text that names the instance (the window title);
  // folder: where the lock file lives (the data folder).
  SingleInstance(const QString& key, const QString& folder, QObject* parent = nullptr);
  ~SingleInstance() override;

  // True when this process is now the first instance (and listens).
  bool TryBecomeFirst();

  // From a later instance: sends the zero-terminated request and waits for
  // the first instance to have handled it. False when nobody answered.
  bool SendRequest(const QByteArray& request, int timeout_ms = 5000);

  // Called on the GUI thread with each request received (without its 0 byte).
  void SetRequestHandler(std::function<void(const QByteArray&)> handler);

  QString ServerName() const;

 private:
  void OnNewConnection();

  QString key_;
  QString folder_;
  int lock_fd_ = -1;
  QLocalServer* server_ = nullptr;
  std::function<void(const QByteArray&)> handler_;
};
