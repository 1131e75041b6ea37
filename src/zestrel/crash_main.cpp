// Started by the crash handler of a client that has just crashed: logs the
// dump's outcome and, when the dump was written, tells the user.
#include <QApplication>
#include <QMessageBox>

#include "foundation/DataDir.h"
#include "foundation/MiniDump.h"
#include "platform/AtExitManager.h"
#include "platform/CommandLine.h"
#include "platform/Logging.h"

int main(int argc, char* argv[]) {
  CommandLine::Init(argc, argv);
  AtExitManager exit_manager;

  logging::LoggingSettings settings;
  settings.log_file = (GetDataDir() + QStringLiteral("/release.log")).toStdString();
  logging::InitLogging(settings);

  const CommandLine* cmd = CommandLine::ForCurrentProcess();
  const QString dump_path = QString::fromLocal8Bit(cmd->GetSwitchValueASCII("dump").c_str());
  const bool written = !dump_path.isEmpty();
  MiniDump::LogDumpOutcome(dump_path, written);

  if (written) {
    QApplication app(argc, argv);
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8("崩溃汇报"),
                    QString::fromUtf8("程序崩溃了!请重新启动 >_<"), QMessageBox::Ok);
    box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    box.exec();
  }
  return 0;
}
