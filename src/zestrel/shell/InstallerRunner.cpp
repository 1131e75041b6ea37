#include "shell/InstallerRunner.h"

#include <QProcess>

#include <memory>

#include "platform/Logging.h"

namespace {
InstallerRunner::Handler& CurrentHandler() {
  static InstallerRunner::Handler handler;
  return handler;
}
}  // namespace

void InstallerRunner::Run(const QString& program, Done done) {
  if (CurrentHandler()) {
    CurrentHandler()(program, std::move(done));
    return;
  }
  // No parent: the process object outlives the dialog that asked for it,
  // and is not destroyed (which would kill the installer) when the client
  // quits while the installer still runs.
  auto* process = new QProcess;
  process->setProgram(program);
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  auto finish = std::make_shared<Done>(std::move(done));
  QObject::connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), process,
                   [process, finish](int code, QProcess::ExitStatus) {
                     LOG(INFO) << "installer ended with " << code;
                     process->deleteLater();
                     if (*finish) (*finish)(true);
                   });
  QObject::connect(process, &QProcess::errorOccurred, process,
                   [process, finish](QProcess::ProcessError error) {
                     if (error != QProcess::FailedToStart) return;
                     LOG(ERROR) << "fail to start the installer";
                     process->deleteLater();
                     if (*finish) (*finish)(false);
                   });
  process->start(QIODevice::NotOpen);
}

void InstallerRunner::SetHandlerForTesting(Handler handler) {
  CurrentHandler() = std::move(handler);
}
