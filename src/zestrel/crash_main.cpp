// Started by the crash handler of a client that has just crashed: sends the
// log file with the feedback "auto feedback", logs the dump's outcome and,
// when the dump was written, tells the user; then waits (at most a minute)
// for the log upload to end.
#include <QApplication>
#include <QMessageBox>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "foundation/DataDir.h"
#include "foundation/MiniDump.h"
#include "foundation/Profile.h"
#include "platform/AtExitManager.h"
#include "platform/CommandLine.h"
#include "platform/Logging.h"
#include "server/transport/QuorApi.h"
#include "server/endpoints/UploadLogFileTask.h"

int main(int argc, char* argv[]) {
  CommandLine::Init(argc, argv);
  AtExitManager exit_manager;
  QuorApi::GlobalInit();

  logging::LoggingSettings settings;
  settings.log_file = (GetDataDir() + QStringLiteral("/release.log")).toStdString();
  logging::InitLogging(settings);

  // Nobody is told when the upload ends: the task has no window.
  StartTask<UploadLogFileTask>(HWND(0), "auto feedback");

  const CommandLine* cmd = CommandLine::ForCurrentProcess();
  const QString dump_path = QString::fromLocal8Bit(cmd->GetSwitchValueASCII("dump").c_str());
  const bool written = !dump_path.isEmpty();
  MiniDump::LogDumpOutcome(dump_path, written);

  std::unique_ptr<QApplication> app;
  if (written) {
    app = std::make_unique<QApplication>(argc, argv);
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8("崩溃汇报"),
                    QString::fromUtf8("程序崩溃了!请重新启动 >_<"), QMessageBox::Ok);
    box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    box.exec();
  }
  Task::WaitForAllTasks(std::chrono::seconds(60));
  // The profile the upload read ends while Qt's thread pool still exists.
  Singleton<Profile>::Destroy();
  app.reset();
  // No worker thread is left running, or ending, when the process ends.
  AtExitManager::ProcessCallbacksNow();
  if (!Task::EndWorkers(std::chrono::seconds(2))) std::_Exit(0);
  QuorApi::GlobalCleanup();
  return 0;
}
