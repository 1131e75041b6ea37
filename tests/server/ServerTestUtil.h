// Helpers of the server tests: a message receiver on the GUI thread that
// records completion messages, and thread counting.
#pragma once

#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <vector>

#include "platform/MessageReceiver.h"
#include "platform/Thread.h"
#include "server/tasks/Task.h"

namespace servertest {

struct Received {
  UINT message = 0;
  WPARAM wparam = 0;
  LPARAM lparam = 0;
};

// Records every message; on_message runs inside the handler, while WPARAM's
// record is still valid, so tests copy what they check there. Stops the task
// in LPARAM like the real receivers do (unless stop_task is false).
class Recorder : public MessageReceiver {
 public:
  std::function<void(const Received&)> on_message;
  bool stop_task = true;
  std::vector<Received> received;

  bool HandleWindowMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override {
    Received r{message, wparam, lparam};
    if (on_message) on_message(r);
    received.push_back(r);
    if (stop_task && lparam) Task::FromLParam(lparam)->StopSoon();
    *result = 1;
    return true;
  }
};

// Threads of this process right now.
inline int ThreadCount() {
  int count = 0;
  if (DIR* dir = opendir("/proc/self/task")) {
    while (dirent* entry = readdir(dir))
      if (entry->d_name[0] != '.') ++count;
    closedir(dir);
  }
  return count;
}

// Threads of this process other than the OS threads the pool keeps idle
// for the next loop (see Thread): the idle ones are there by design and their
// number depends on the loops that ran before, so a count of all threads does
// too. A loop that goes on, or an OS thread that neither waits idle nor ends,
// counts here. The threads are counted first: an OS thread that goes idle
// in between is then counted as idle, not as a busy one.
inline int BusyThreadCount() {
  const int threads = ThreadCount();
  return threads - static_cast<int>(Thread::IdleOsThreadsForTesting());
}

// A TCP socket bound to a free loopback port; *port receives the port.
inline int BoundLoopbackSocket(int* port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
  socklen_t length = sizeof(addr);
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length);
  *port = ntohs(addr.sin_port);
  return fd;
}

// A loopback port nobody listens on (connections to it are refused). The
// port stays bound, without listening, for the life of the test program, so
// no other program can take it between the tests that use it.
inline int ClosedPort() {
  static int port = 0;
  static const int kept = BoundLoopbackSocket(&port);
  (void)kept;
  return port;
}

}  // namespace servertest
