// Process-wide logging: single scrambled lines appended to one file.
//
//   LOG(INFO) << "text " << 42;
//
// A statement whose severity is below the minimum formats nothing. Every
// finished line gets the prefix "[MMDD/hhmmss:SEVERITY:file(line)] ", a CR LF,
// and is XOR-ed byte by byte with the log mask before it is written.
#pragma once

#include <atomic>
#include <sstream>
#include <string>

class QString;
class QByteArray;

namespace logging {

enum LogSeverity : int {
  LOG_VERBOSE = -1,
  LOG_INFO = 0,
  LOG_WARNING = 1,
  LOG_ERROR = 2,
  LOG_FATAL = 3,
};

enum LoggingDestination : int {
  LOG_NONE = 0,
  LOG_TO_FILE = 1,
  LOG_TO_SYSTEM_DEBUG_LOG = 2,  // standard error, scrambled; only when asked for
};

enum LogLockingState { LOCK_LOG_FILE, DONT_LOCK_LOG_FILE };
enum OldFileDeletionState { DELETE_OLD_LOG_FILE, APPEND_TO_OLD_LOG_FILE };

struct LoggingSettings {
  int logging_dest = LOG_TO_FILE;
  std::string log_file;  // UTF-8 path; empty means "debug.log" beside the executable
  // Either way a line is written with one append, which no other process's
  // line can split.
  LogLockingState lock_log = LOCK_LOG_FILE;
  OldFileDeletionState delete_old = APPEND_TO_OLD_LOG_FILE;
};

// The one-byte key every written byte is XOR-ed with.
unsigned char LogMask();

// XORs every byte with the log mask (the same call unscrambles).
void ScrambleInPlace(std::string& bytes);

bool InitLogging(const LoggingSettings& settings);

// Closes the file and forgets all settings; for tests and process end.
void ResetLoggingForTesting();

namespace internal {
extern std::atomic<int> g_min_log_level;
}
inline int GetMinLogLevel() { return internal::g_min_log_level.load(std::memory_order_relaxed); }
void SetMinLogLevel(int level);

// Name written for a severity: "INFO", "WARNING", "ERROR", "FATAL",
// "UNKNOWN" above that, "VERBOSE<n>" below zero.
std::string SeverityName(int severity);

// Builds the prefix for the given local time parts; exposed for tests.
std::string FormatPrefix(int month, int day, int hour, int minute, int second,
                         int severity, const char* file, int line);

// What a log statement streams into. Narrow texts are copied byte for
// byte; wide and Qt texts are written as UTF-8; anything else goes through
// its std::ostream operator.
class LogStream {
 public:
  template <typename T>
  LogStream& operator<<(const T& value) {
    out_ << value;
    return *this;
  }
  LogStream& operator<<(std::ostream& (*manipulator)(std::ostream&)) {
    out_ << manipulator;
    return *this;
  }
  LogStream& operator<<(const std::wstring& text);
  LogStream& operator<<(const wchar_t* text);
  LogStream& operator<<(const QString& text);
  LogStream& operator<<(const QByteArray& bytes);

  std::string str() const { return out_.str(); }

 private:
  std::ostringstream out_;
};

class LogMessage {
 public:
  LogMessage(const char* file, int line, int severity);
  ~LogMessage();
  LogMessage(const LogMessage&) = delete;
  LogMessage& operator=(const LogMessage&) = delete;

  LogStream& stream() { return stream_; }

 private:
  LogStream stream_;
  int severity_;
  int saved_errno_;
};

// Lets the LOG macro be an expression of type void.
struct LogMessageVoidify {
  void operator&(LogStream&) {}
};

}  // namespace logging

#define ZESTREL_LOG_IS_ON(sev) ((sev) >= ::logging::GetMinLogLevel())
#define LOG_AT(sev)                                  \
  !ZESTREL_LOG_IS_ON(sev) ? (void)0                  \
                          : ::logging::LogMessageVoidify() & \
                                ::logging::LogMessage(__FILE__, __LINE__, sev).stream()
#define LOG(severity) LOG_AT(::logging::LOG_##severity)
#define LOG_IF(severity, condition) \
  !(condition) ? (void)0 : LOG(severity)
