/*
 * Starts the built client as a child process, waits for it or kills it, and reads what it left on
 * disk. The disk readers are a column of a part's row in the per-user SQLite database and the run
 * counter in the masked profile file. WaitEnded and EndChild act on the QProcess that StartClient
 * started. The readers only open files, so they also work after the child has ended.
 */
#include "support/ChildProcess.h"

#include <QProcessEnvironment>

#include <SQLiteCpp/SQLiteCpp.h>

#include <nlohmann/json.hpp>

#include "foundation/Profile.h"
#include "support/TestUtil.h"

namespace testutil {

QString ClientProgram() { return BuildDir() + QStringLiteral("/zestrel"); }

void StartClient(QProcess& process, const QStringList& arguments) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The offscreen platform lets the child make windows without a display.
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  // A crash hands off to /bin/true, which exits at once and so leaves no helper running.
  env.insert(QStringLiteral("ZESTREL_CRASH_HELPER"), QStringLiteral("/bin/true"));
  process.setProcessEnvironment(env);
  // The child's stderr goes straight to the test's stderr; its stdout stays readable through
  // process.
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.start(ClientProgram(), arguments);
}

bool WaitEnded(QProcess& process, std::chrono::milliseconds timeout) {
  // Polls the state while WaitUntil runs the event loop, which is where QProcess learns that the
  // child ended.
  return WaitUntil([&] { return process.state() == QProcess::NotRunning; }, timeout);
}

void EndChild(QProcess& process) {
  // A child that has already ended is neither killed nor waited for.
  if (process.state() == QProcess::NotRunning) return;
  process.kill();
  // Waits up to 5 s so the child is reaped before the caller moves on.
  process.waitForFinished(5000);
}

qint64 StoredPartColumn(const QString& data_dir, int mid, qint64 part_id,
                        const std::string& column) {
  // For mid 42 this is data_dir + "/42/ugc_info.db".
  const QString path = data_dir + "/" + QString::number(mid) + "/ugc_info.db";
  SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
  // While the child holds a write lock, the read retries for up to 5 s instead of failing at once.
  db.setBusyTimeout(5000);
  // column is put into the query text as written, so it must be a plain column name of
  // archive_video.
  SQLite::Statement query(db, "select " + column + " from archive_video where id = " +
                                  std::to_string(part_id));
  return query.executeStep() ? query.getColumn(0).getInt64() : -1;
}

int StoredRunId(const QString& data_dir) {
  QByteArray bytes = ReadFile(data_dir + QStringLiteral("/default.json"));
  // XOR with the same mask undoes the masking byte by byte.
  for (char& c : bytes) c = static_cast<char>(c ^ Profile::Mask());
  // With exceptions off, unparsable text yields a discarded value that is not an object, so the
  // result is -1.
  const nlohmann::json root = nlohmann::json::parse(bytes.toStdString(), nullptr, false);
  return root.is_object() ? root.value("runid", -1) : -1;
}

}  // namespace testutil
