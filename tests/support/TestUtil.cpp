/*
 * Shared test helpers, built around an event-pumping wait. A chained Qt message handler turns
 * warnings about unknown signals or slots into test failures and remembers them for the program's
 * exit code. Scoped objects redirect the data folder, the log file and the thread's file-access
 * capabilities, and their destructors put each back. Plain helpers read and write files, wrap DER
 * in PEM and build a confirmed archive.
 */
#include "support/TestUtil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <openssl/bio.h>
#include <openssl/pem.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

#include "foundation/DataDir.h"
#include "platform/Logging.h"

namespace testutil {

namespace {

// Atomic because Qt may call the message handler from any thread.
std::atomic<bool> g_bad_connection{false};
// Every message is passed on to the handler that was installed before, so normal output still
// appears.
QtMessageHandler g_previous_handler = nullptr;

void FailOnBadConnection(QtMsgType type, const QMessageLogContext& context,
                         const QString& message) {
  // Recognized only by these substrings of Qt's warning text.
  if (message.contains(QLatin1String("No such signal")) ||
      message.contains(QLatin1String("No such slot"))) {
    g_bad_connection = true;
    ADD_FAILURE() << "bad connection: " << message.toStdString();
  }
  if (g_previous_handler) g_previous_handler(type, context, message);
}

}  // namespace

// Meant to be called once: a second call would save this handler as its own predecessor, and each
// message would then recurse.
void FailOnBadConnections() { g_previous_handler = qInstallMessageHandler(&FailOnBadConnection); }

bool BadConnectionSeen() { return g_bad_connection; }

bool WaitUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
  QElapsedTimer timer;
  timer.start();
  while (!pred()) {
    // pred is checked once more after the time is up, so a condition that became true during the
    // last slice still counts.
    if (timer.elapsed() > timeout.count()) return pred();
    // Each pass handles events for at most 5 ms and then sleeps 1 ms, so the wait does not spin
    // the CPU.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
  return true;
}

void PumpEvents(std::chrono::milliseconds duration) {
  QElapsedTimer timer;
  timer.start();
  // do-while runs at least one pass, even when duration is zero.
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  } while (timer.elapsed() < duration.count());
}

ScopedDataHome::ScopedDataHome() {
  // Whether the variable was set is recorded apart from its value, so an unset variable is unset
  // again rather than left empty.
  had_old_ = qEnvironmentVariableIsSet("XDG_DATA_HOME");
  old_ = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", dir_.path().toLocal8Bit());
  // The data folder is derived from XDG_DATA_HOME, so it is reset here and in the destructor to be
  // derived afresh.
  ResetDataDirForTesting();
}

ScopedDataHome::~ScopedDataHome() {
  if (had_old_) qputenv("XDG_DATA_HOME", old_);
  else qunsetenv("XDG_DATA_HOME");
  ResetDataDirForTesting();
}

// With a temporary home of /tmp/x, this is /tmp/x/Quorugc.
QString ScopedDataHome::DataDir() const { return dir_.path() + QStringLiteral("/Quorugc"); }

ScopedLogFile::ScopedLogFile() {
  logging::LoggingSettings settings;
  settings.log_file = Path().toStdString();
  logging::InitLogging(settings);
}

ScopedLogFile::~ScopedLogFile() {
  // The log moves to a folder that is never deleted before this destructor ends. The member dir_,
  // and the old log file with it, is removed only after this body has run.
  static QTemporaryDir* after = new QTemporaryDir;  // lives for the process
  logging::LoggingSettings settings;
  settings.log_file = (after->path() + QStringLiteral("/after.log")).toStdString();
  logging::InitLogging(settings);
}

QString ScopedLogFile::Path() const { return dir_.path() + QStringLiteral("/release.log"); }

// Reads and unscrambles the whole file on each call, so it sees every line written so far.
std::string ScopedLogFile::Text() const { return Unscramble(ReadFile(Path())); }

std::string ReadFileText(const std::string& path) {
  return ReadFile(QString::fromStdString(path)).toStdString();
}

std::string PemBlock(const char* kind, const std::string& der) {
  BIO* bio = BIO_new(BIO_s_mem());
  if (!bio) return std::string();
  // An empty header string is passed, so the block has only the BEGIN and END lines around base64
  // of der.
  PEM_write_bio(bio, kind, "", reinterpret_cast<const unsigned char*>(der.data()),
                static_cast<long>(der.size()));
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio, &data);
  // BIO_get_mem_data points into the BIO's buffer, so the text is copied before BIO_free releases
  // it.
  std::string text(data, static_cast<size_t>(n));
  BIO_free(bio);
  return text;
}

QByteArray ReadFile(const QString& path) {
  QFile file(path);
  // An unreadable file and an empty file both give an empty array.
  if (!file.open(QIODevice::ReadOnly)) return QByteArray();
  return file.readAll();
}

std::string Unscramble(const QByteArray& bytes) {
  std::string text(bytes.constData(), static_cast<size_t>(bytes.size()));
  // Scrambling again restores the text, since it XORs each byte with the same mask.
  logging::ScrambleInPlace(text);
  return text;
}

QString BuildDir() {
  // A set ZESTREL_BUILD_DIR wins; otherwise the folder of the running test program is used.
  QString dir = qEnvironmentVariable("ZESTREL_BUILD_DIR");
  if (!dir.isEmpty()) return dir;
  return QCoreApplication::applicationDirPath();
}

bool WriteFileBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  // False when the file cannot be opened or fewer bytes than given were written.
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

ScopedObeyFileRights::ScopedObeyFileRights() {
  // Version 3 with pid 0 addresses the calling thread and uses two data words, which together make
  // up the 64-bit capability sets.
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  if (::syscall(SYS_capget, &header, data) != 0) return;
  saved_[0] = data[0].effective;
  saved_[1] = data[1].effective;
  // Both capabilities are numbered below 32, so only the first word changes; the permitted set is
  // untouched, which lets the destructor raise them again.
  data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
  // changed_ is set only when capset succeeded, so the destructor restores only what was actually
  // lowered.
  changed_ = ::syscall(SYS_capset, &header, data) == 0;
}

ScopedObeyFileRights::~ScopedObeyFileRights() {
  if (!changed_) return;
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  if (::syscall(SYS_capget, &header, data) != 0) return;
  // Puts back just the effective sets saved by the constructor and leaves the rest as currently
  // read.
  data[0].effective = saved_[0];
  data[1].effective = saved_[1];
  ::syscall(SYS_capset, &header, data);
}

ugcInfo ConfirmedArchive(const std::string& title) {
  // Every call fills the same fixed values, so two archives made here differ only by title.
  ugcInfo archive;
  archive.title = title;
  archive.is_conform_autoSubmit = true;
  archive.type_id = 24;
  archive.tag = {"one", "two"};
  archive.description = "about it";
  archive.copyright = 1;
  return archive;
}

}  // namespace testutil
