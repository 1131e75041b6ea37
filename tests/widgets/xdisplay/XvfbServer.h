// A private X server for the tests that need a real X display: Xvfb on a
// display number it picks itself among the free ones, with neither a
// compositing manager nor a window manager, reached through its local
// socket only. It ends with this object, or with the test program should
// that end first.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <sys/types.h>

class XvfbServer {
 public:
  XvfbServer() = default;
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // False when Xvfb is not on the PATH.
  static bool Installed();

  // Starts the server with one screen of `size` (e.g. "1280x800x24") and
  // waits, at most `timeout_ms`, until it takes connections. On failure
  // Error() says why (with what the server printed).
  bool Start(const char* size, int timeout_ms);
  // ":N", once started.
  QByteArray Display() const { return display_; }
  QString Error() const { return error_; }

  void Stop();

 private:
  QString ServerOutput() const;

  pid_t pid_ = -1;
  QByteArray display_;
  QString error_;
  QTemporaryDir dir_;  // the server's output
};
