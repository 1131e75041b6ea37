/*
 * Starts Xvfb as a child process and learns which display it took. The child's end of a pipe
 * becomes descriptor 3, and -displayfd tells Xvfb to write its display number there. Start reads
 * that number a byte at a time until a newline or the deadline. The server's stdout and stderr go
 * to a log in the temporary folder, which ServerOutput reads back for error messages. Stop sends
 * SIGTERM, waits, then sends SIGKILL; the destructor calls it.
 */
#include "XvfbServer.h"

#include <QFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

QString XvfbPath() { return QStandardPaths::findExecutable(QStringLiteral("Xvfb")); }

// The descriptor on which the server writes its display number once ready.
constexpr int kDisplayFd = 3;

}  // namespace

XvfbServer::~XvfbServer() { Stop(); }

bool XvfbServer::Installed() { return !XvfbPath().isEmpty(); }

bool XvfbServer::Start(const char* size, int timeout_ms) {
  const QByteArray program = QFile::encodeName(XvfbPath());
  if (program.isEmpty()) {
    error_ = QStringLiteral("Xvfb is not installed");
    return false;
  }
  if (!dir_.isValid()) {
    error_ = QStringLiteral("no temporary folder for the server's output");
    return false;
  }
  const QByteArray log = QFile::encodeName(dir_.path() + QStringLiteral("/Xvfb.log"));
  int ready[2];
  if (pipe2(ready, O_CLOEXEC) != 0) {
    error_ = QStringLiteral("no pipe");
    return false;
  }
  // Taken before fork so the child can tell whether its parent died before PR_SET_PDEATHSIG took
  // hold; getppid then differs and the child exits.
  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ == 0) {
    // Only async-signal-safe calls from here to exec.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(1);
    // When pipe2 already handed out 3, dup2 onto itself would keep close-on-exec set, so the flag
    // is cleared instead.
    if (ready[1] == kDisplayFd) {
      fcntl(kDisplayFd, F_SETFD, 0);
    } else if (dup2(ready[1], kDisplayFd) < 0) {
      _exit(1);
    }
    const int out = open(log.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out >= 0) {
      dup2(out, STDOUT_FILENO);
      dup2(out, STDERR_FILENO);
    }
    execl(program.constData(), "Xvfb", "-displayfd", "3", "-screen", "0", size, "-nolisten",
          "tcp", static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent drops its write end so read sees end-of-file once the server exits without writing.
  close(ready[1]);
  if (pid_ < 0) {
    close(ready[0]);
    error_ = QStringLiteral("fork failed");
    return false;
  }
  // The server writes the number of the display it took, then a newline.
  QByteArray number;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  bool done = false;
  while (!done) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd wait_for{ready[0], POLLIN, 0};
    // No time left, a timeout or a poll error ends the wait with done still false.
    if (left.count() <= 0 || poll(&wait_for, 1, static_cast<int>(left.count())) <= 0) break;
    char c = 0;
    if (read(ready[0], &c, 1) != 1) break;  // the server ended
    if (c == '\n') done = true;
    else number.append(c);
  }
  close(ready[0]);
  if (!done || number.isEmpty()) {
    error_ = QStringLiteral("Xvfb did not take connections: ") + ServerOutput();
    Stop();
    return false;
  }
  display_ = ':' + number;
  return true;
}

void XvfbServer::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // The server leaves at once on SIGTERM; should it not, it is killed.
  for (int i = 0; i < 500; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

QString XvfbServer::ServerOutput() const {
  QFile file(dir_.path() + QStringLiteral("/Xvfb.log"));
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromLocal8Bit(file.readAll()).trimmed();
}
