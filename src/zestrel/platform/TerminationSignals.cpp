#include "platform/TerminationSignals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];

// What each of kSignals did before the object took it over; taken: whether
// it did (one ignored at the start is left alone).
struct sigaction g_previous[kSignalCount];
bool g_taken[kSignalCount] = {};

// Read end and write end of the pipe; -1 while no object exists.
int g_read_fd = -1;
volatile sig_atomic_t g_write_fd = -1;
// Set by the first signal; a later one ends the process.
volatile sig_atomic_t g_requested = 0;

void OnSignal(int number) {
  if (g_requested) _exit(128 + number);
  g_requested = 1;
  const int saved_errno = errno;
  const unsigned char byte = static_cast<unsigned char>(number);
  // The pipe is non-blocking: when it is full a request is already waiting.
  if (g_write_fd >= 0) {
    ssize_t ignored = write(g_write_fd, &byte, 1);
    (void)ignored;
  }
  errno = saved_errno;
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
  if (g_read_fd >= 0) return;  // another object already listens
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  g_read_fd = fds[0];
  g_write_fd = fds[1];
  g_requested = 0;
  struct sigaction action {};
  action.sa_handler = &OnSignal;
  sigemptyset(&action.sa_mask);
  for (int number : kSignals) sigaddset(&action.sa_mask, number);
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < kSignalCount; ++i) {
    // A signal the program was started with ignored (nohup, a background
    // job of a shell) stays ignored, as whoever started it asked.
    g_taken[i] = sigaction(kSignals[i], nullptr, &g_previous[i]) == 0 &&
                 g_previous[i].sa_handler != SIG_IGN &&
                 sigaction(kSignals[i], &action, nullptr) == 0;
  }
  notifier_ = new QSocketNotifier(g_read_fd, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::OnReadable);
}

TerminationSignals::~TerminationSignals() {
  if (!notifier_) return;
  for (int i = 0; i < kSignalCount; ++i) {
    if (g_taken[i]) sigaction(kSignals[i], &g_previous[i], nullptr);
    g_taken[i] = false;
  }
  delete notifier_;
  notifier_ = nullptr;
  const int write_fd = g_write_fd;
  g_write_fd = -1;
  close(write_fd);
  close(g_read_fd);
  g_read_fd = -1;
}

void TerminationSignals::OnReadable() {
  unsigned char byte = 0;
  ssize_t n = read(g_read_fd, &byte, 1);
  if (n != 1) return;
  // Only the first signal is reported; later ones never reach the pipe.
  notifier_->setEnabled(false);
  emit sigTerminationRequested(static_cast<int>(byte));
}
