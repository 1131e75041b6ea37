/*
 * Installs a handler for five fatal signals that writes a plain-text dump of version, signal,
 * fault address, process and thread ids and a backtrace into the data folder, then starts an
 * external helper with the dump's path. The constructor, run once through Init, fills fixed
 * buffers first, because the handler may only make async-signal-safe calls: it formats with
 * hand-written appenders, works out the date arithmetically and forks with a raw clone.
 * GetDumpPath and GetTimeString build a name of the same form with library calls outside the
 * handler.
 */
#include "foundation/MiniDump.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/ClientInfo.h"
#include "foundation/DataDir.h"
#include "platform/Logging.h"

// Declared so the child can hand this process's environment to execve.
extern char** environ;

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Prepared by Init for the signal handler.
char g_data_dir[4096];
// Fixed arrays, so the handler reads them without allocating; snprintf in the constructor cuts
// longer paths.
char g_helper[4096];
// Taken once at start-up; a later change of the local offset is not seen by the handler.
long g_utc_offset_seconds = 0;
// Set on first entry, so a fault in another thread or inside the handler writes no second dump and
// only re-raises.
volatile sig_atomic_t g_in_handler = 0;

// --- async-signal-safe helpers -------------------------------------------

void SafeWrite(int fd, const char* s, size_t n) {
  // Retries partial writes and EINTR; any other error drops the rest.
  while (n > 0) {
    ssize_t w = ::write(fd, s, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return;
    }
    s += w;
    n -= static_cast<size_t>(w);
  }
}

// Appends the decimal of value, padded to width with pad.
char* AppendNumber(char* out, char* end, unsigned long long value, int width, char pad) {
  char digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value && n < 24);
  // Padding comes before the digits: 5 at width 2 gives "05" with '0' or " 5" with a blank;
  // nothing is written at or past end.
  for (int i = n; i < width && out < end; ++i) *out++ = pad;
  while (n > 0 && out < end) *out++ = digits[--n];
  return out;
}

char* AppendHex(char* out, char* end, unsigned long long value) {
  const char* hex = "0123456789abcdef";
  char digits[20];
  int n = 0;
  do {
    digits[n++] = hex[value & 0xF];
    value >>= 4;
  } while (value && n < 20);
  if (out < end) *out++ = '0';
  if (out < end) *out++ = 'x';
  while (n > 0 && out < end) *out++ = digits[--n];
  return out;
}

char* AppendText(char* out, char* end, const char* s) {
  while (*s && out < end) *out++ = *s++;
  return out;
}

struct CivilTime {
  long long year;
  unsigned month, day, hour, minute, second;
};

// Days since 1970-01-01 to a proleptic Gregorian date (H. Hinnant's method).
CivilTime CivilFromSeconds(long long seconds) {
  // Division truncates toward zero, so -1 second gives rest -1, corrected to day -1 at 86399
  // seconds, which is 23:59:59.
  long long days = seconds / 86400;
  long long rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  // For 0 seconds: days 719468, era 4, doe 135080, yoe 369, doy 306, mp 10, so day 1, month 1 and
  // year 1969 + 1 = 1970.
  days += 719468;
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(days - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long y = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  CivilTime t;
  t.year = y + (m <= 2);
  t.month = m;
  t.day = d;
  t.hour = static_cast<unsigned>(rest / 3600);
  t.minute = static_cast<unsigned>(rest / 60 % 60);
  t.second = static_cast<unsigned>(rest % 60);
  return t;
}

// Builds the dump path into buffer; safe inside a signal handler.
void BuildDumpPath(char* buffer, size_t size) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  CivilTime t = CivilFromSeconds(static_cast<long long>(now.tv_sec) + g_utc_offset_seconds);
  char* out = buffer;
  // One byte is kept back for the terminating zero.
  char* end = buffer + size - 1;
  out = AppendText(out, end, g_data_dir);
  out = AppendText(out, end, "/");
  out = AppendText(out, end, kClientVersion);
  out = AppendText(out, end, "_");
  // Date fields are zero-padded and time fields blank-padded, as GetTimeString's %2d does: month 3
  // gives "03", hour 9 gives " 9".
  out = AppendNumber(out, end, static_cast<unsigned long long>(t.year), 1, '0');
  out = AppendNumber(out, end, t.month, 2, '0');
  out = AppendNumber(out, end, t.day, 2, '0');
  out = AppendNumber(out, end, t.hour, 2, ' ');
  out = AppendNumber(out, end, t.minute, 2, ' ');
  out = AppendNumber(out, end, t.second, 2, ' ');
  out = AppendText(out, end, ".dmp");
  *out = '\0';
}

const char* SignalName(int sig) {
  switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
  }
  return "signal";
}

bool WriteDump(const char* path, int sig, const void* fault_address) {
  // Owner-only; a dump from the same second replaces the earlier one.
  int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  char line[256];
  char* end = line + sizeof line - 1;
  char* out = line;
  out = AppendText(out, end, "zestrel crash dump\nversion: ");
  out = AppendText(out, end, kClientVersion);
  out = AppendText(out, end, "\nsignal: ");
  out = AppendNumber(out, end, static_cast<unsigned>(sig), 1, '0');
  out = AppendText(out, end, " ");
  out = AppendText(out, end, SignalName(sig));
  out = AppendText(out, end, "\naddress: ");
  out = AppendHex(out, end, reinterpret_cast<unsigned long long>(fault_address));
  out = AppendText(out, end, "\nprocess: ");
  out = AppendNumber(out, end, static_cast<unsigned long long>(::getpid()), 1, '0');
  out = AppendText(out, end, "\nthread: ");
  out = AppendNumber(out, end, static_cast<unsigned long long>(::syscall(SYS_gettid)), 1, '0');
  out = AppendText(out, end, "\nbacktrace:\n");
  // The header goes out before the backtrace, so it is in the file even if walking the stack
  // fails.
  SafeWrite(fd, line, static_cast<size_t>(out - line));
  void* frames[64];
  int count = backtrace(frames, 64);
  // Writes the symbol lines straight to the descriptor, without the allocation backtrace_symbols
  // needs.
  backtrace_symbols_fd(frames, count, fd);
  int closed = ::close(fd);
  return closed == 0;
}

void StartHelper(const char* dump_path, bool written) {
  if (g_helper[0] == '\0') return;
  char dump_arg[4200];
  char* end = dump_arg + sizeof dump_arg - 1;
  char* out = AppendText(dump_arg, end, "--dump=");
  // Without a written dump the helper gets a bare "--dump=".
  if (written) out = AppendText(out, end, dump_path);
  *out = '\0';
  // A raw fork. The library's fork() runs the at-fork handlers and takes the
  // allocator's locks first: a crash inside malloc (the usual place of a heap
  // fault) or a kill that lands there would then hang the process for good
  // instead of ending it. The child only calls execve and _exit.
  const pid_t pid = static_cast<pid_t>(::syscall(SYS_clone, SIGCHLD, nullptr, nullptr, nullptr, nullptr));
  // Only the child sees 0; a failed clone returns -1 and the handler goes on to re-raise.
  if (pid == 0) {
    char* argv[] = {g_helper, dump_arg, nullptr};
    ::execve(g_helper, argv, environ);
    ::_exit(127);
  }
  // The helper lives on after this process ends; it is not waited for.
}

}  // namespace

MiniDump::MiniDump() {
  QByteArray dir = GetDataDir().toLocal8Bit();
  std::snprintf(g_data_dir, sizeof g_data_dir, "%s", dir.constData());
  QByteArray helper = HelperPath().toLocal8Bit();
  std::snprintf(g_helper, sizeof g_helper, "%s", helper.constData());
  g_utc_offset_seconds = QDateTime::currentDateTime().offsetFromUtc();

  // Load what backtrace needs now, not inside the handler.
  void* warm[2];
  // The first backtrace call may load the unwinder library, which allocates; doing it here keeps
  // that out of the handler.
  backtrace(warm, 2);

  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_sigaction = reinterpret_cast<void (*)(int, siginfo_t*, void*)>(&MiniDump::SignalHandler);
  // SA_RESETHAND restores the default action so the re-raise ends the process; SA_ONSTACK uses an
  // alternate stack when the thread has one set.
  action.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int sig : kFatalSignals) sigaction(sig, &action, nullptr);
}

MiniDump* MiniDump::Init() {
  LOG(INFO) << "Init dump success!";
  // Built on the first call only and never deleted, so the handlers stay installed; the log line
  // is written on every call.
  static MiniDump* instance = new MiniDump;
  return instance;
}

std::string MiniDump::GetTimeString(const std::tm& local) {
  char text[64];
  // %2d pads the time fields with blanks, matching BuildDumpPath.
  std::snprintf(text, sizeof text, "%d%02d%02d%2d%2d%2d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

QString MiniDump::GetDumpPath() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return GetDataDir() + QStringLiteral("/%1_%2.dmp")
                            .arg(QLatin1String(kClientVersion))
                            .arg(QString::fromStdString(GetTimeString(local)));
}

QString MiniDump::HelperPath() {
  QString configured = qEnvironmentVariable("ZESTREL_CRASH_HELPER");
  if (!configured.isEmpty()) return configured;
  // Before a QCoreApplication exists, the folder of the running executable is found through
  // /proc/self/exe.
  QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                             : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
  return dir + QStringLiteral("/zestrel-crash");
}

void MiniDump::LogDumpOutcome(const QString& dump_path, bool written) {
  if (written) {
    LOG(INFO) << "dump file path: " << dump_path;
  } else {
    LOG(ERROR) << "dump file create failed.";
  }
}

bool MiniDump::WriteDumpForTesting(int signal_number, const char* dump_path) {
  return WriteDump(dump_path, signal_number, nullptr);
}

void MiniDump::SignalHandler(int signal_number, void* info, void* context) {
  if (!g_in_handler) {
    g_in_handler = 1;
    const siginfo_t* si = static_cast<const siginfo_t*>(info);
    char path[4300];
    BuildDumpPath(path, sizeof path);
    bool written = WriteDump(path, signal_number, si ? si->si_addr : nullptr);
    StartHelper(path, written);
  }
  // SA_RESETHAND restored the default action: end the process with the signal.
  ::raise(signal_number);
}
