#include "platform/Logging.h"

#include <QByteArray>
#include <QString>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

#include "platform/CommandLine.h"

namespace logging {

namespace internal {
std::atomic<int> g_min_log_level{0};
}

namespace {

// Log lines are scrambled with this key; the log reader uses the same byte.
constexpr unsigned char kLogMask = 0x3C;

struct LogState {
  std::mutex mutex;  // guards the destination, the path and the file
  int dest = LOG_TO_FILE;
  std::string path;
  int fd = -1;
};

LogState& State() {
  static LogState* state = new LogState;  // outlives every static destructor
  return *state;
}

int OpenAppend(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
}

// Without a configured path: "debug.log" beside the executable.
std::string DefaultLogPath() {
  char exe[4096];
  ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return "debug.log";
  std::string dir(exe, static_cast<size_t>(n));
  size_t slash = dir.rfind('/');
  return slash == std::string::npos ? std::string("debug.log") : dir.substr(0, slash + 1) + "debug.log";
}

// Caller holds the state mutex.
bool EnsureOpen(LogState& s) {
  if (s.fd >= 0) return true;
  std::string path = s.path.empty() ? DefaultLogPath() : s.path;
  s.fd = OpenAppend(path);
  if (s.fd < 0) s.fd = OpenAppend("./debug.log");
  return s.fd >= 0;
}

void WriteAll(int fd, const std::string& bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // a failed write is ignored
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
}

}  // namespace

unsigned char LogMask() { return kLogMask; }

void ScrambleInPlace(std::string& bytes) {
  for (char& c : bytes) c = static_cast<char>(static_cast<unsigned char>(c) ^ kLogMask);
}

void SetMinLogLevel(int level) { internal::g_min_log_level.store(level, std::memory_order_relaxed); }

bool InitLogging(const LoggingSettings& settings) {
  const CommandLine* cmd = CommandLine::ForCurrentProcess();
  if (cmd && (cmd->HasSwitch("v") || cmd->HasSwitch("vmodule"))) {
    std::string v = cmd->GetSwitchValueASCII("v");
    if (!v.empty()) {
      char* end = nullptr;
      errno = 0;
      long value = std::strtol(v.c_str(), &end, 10);
      if (errno == 0 && end && *end == '\0') SetMinLogLevel(-static_cast<int>(value));
    }
    // "vmodule" patterns only affect verbose lines, which the client never writes.
  }

  LogState& s = State();
  std::lock_guard<std::mutex> guard(s.mutex);
  s.dest = settings.logging_dest;
  if (!(s.dest & LOG_TO_FILE)) return true;

  if (s.fd >= 0) {
    ::close(s.fd);
    s.fd = -1;
  }
  s.path = settings.log_file;
  if (settings.delete_old == DELETE_OLD_LOG_FILE && !s.path.empty()) ::unlink(s.path.c_str());
  return EnsureOpen(s);
}

void ResetLoggingForTesting() {
  LogState& s = State();
  std::lock_guard<std::mutex> guard(s.mutex);
  if (s.fd >= 0) ::close(s.fd);
  s.fd = -1;
  s.path.clear();
  s.dest = LOG_TO_FILE;
  SetMinLogLevel(0);
}

std::string SeverityName(int severity) {
  switch (severity) {
    case LOG_INFO: return "INFO";
    case LOG_WARNING: return "WARNING";
    case LOG_ERROR: return "ERROR";
    case LOG_FATAL: return "FATAL";
  }
  if (severity < 0) return "VERBOSE" + std::to_string(-severity);
  return "UNKNOWN";
}

std::string FormatPrefix(int month, int day, int hour, int minute, int second, int severity,
                         const char* file, int line) {
  std::string name = file ? file : "";
  size_t slash = name.find_last_of("\\/");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%02d%02d/%02d%02d%02d", month, day, hour, minute, second);
  std::string out;
  out.reserve(48 + name.size());
  out += '[';
  out += stamp;
  out += ':';
  out += SeverityName(severity);
  out += ':';
  out += name;
  out += '(';
  out += std::to_string(line);
  out += ")] ";
  return out;
}

LogMessage::LogMessage(const char* file, int line, int severity)
    : severity_(severity), saved_errno_(errno) {
  // The local time is worked out once a second per thread: the C
  // library's conversion takes a process-wide lock, and a request writes
  // several lines within the same second.
  thread_local std::time_t converted = -1;
  thread_local std::tm local{};
  const std::time_t now = std::time(nullptr);
  if (now != converted) {
    localtime_r(&now, &local);
    converted = now;
  }
  stream_ << FormatPrefix(local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                          local.tm_sec, severity, file, line);
}

LogMessage::~LogMessage() {
  std::string line = stream_.str();
  line += "\r\n";
  ScrambleInPlace(line);

  LogState& s = State();
  int dest;
  {
    // The destination is read under the lock it is set under, together with
    // the file: a line written while logging is set up anew goes where one
    // of the set-ups says, never to both places or to neither.
    std::lock_guard<std::mutex> guard(s.mutex);
    dest = s.dest;
    // One write to a file opened for appending: the system puts the whole
    // line at the end of the file, after every line another thread or
    // process (a second instance, the log upload) wrote before it, and no
    // other write lands inside it, so no lock between processes is needed.
    if ((dest & LOG_TO_FILE) && EnsureOpen(s)) WriteAll(s.fd, line);
  }
  // Scrambled bytes are of no use on a terminal: standard error gets them
  // only when a caller asked for the debug destination, whatever the
  // severity. What a user must read at start is written there in plain text
  // by the start-up code itself.
  if (dest & LOG_TO_SYSTEM_DEBUG_LOG) WriteAll(STDERR_FILENO, line);

  if (severity_ == LOG_FATAL) std::abort();
  errno = saved_errno_;
}

LogStream& LogStream::operator<<(const std::wstring& text) {
  return *this << QString::fromStdWString(text);
}

LogStream& LogStream::operator<<(const wchar_t* text) {
  if (text) *this << QString::fromWCharArray(text);
  return *this;
}

LogStream& LogStream::operator<<(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  out_.write(utf8.constData(), utf8.size());
  return *this;
}

LogStream& LogStream::operator<<(const QByteArray& bytes) {
  out_.write(bytes.constData(), bytes.size());
  return *this;
}

}  // namespace logging
