/*
 * Powers off through systemctl unless a test handler is set, logging each failure and returning
 * true only for a normal exit with code 0.
 */
#include "platform/PowerOff.h"

#include <QProcess>
#include <QStringList>

#include "platform/Logging.h"

namespace {
PowerOff::Handler& CurrentHandler() {
  static PowerOff::Handler handler;
  return handler;
}
constexpr int kWaitMs = 30000;
}  // namespace

bool PowerOff::Run() {
  // A non-empty handler replaces the command entirely, and its answer is returned as is.
  if (CurrentHandler()) return CurrentHandler()();
  QProcess process;
  process.start(QStringLiteral("systemctl"), QStringList{QStringLiteral("poweroff")});
  if (!process.waitForFinished(kWaitMs)) {
    LOG(ERROR) << "power off did not finish: " << process.errorString().toStdString();
    return false;
  }
  // A crash or a nonzero code is logged together with the command's standard error.
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    LOG(ERROR) << "power off failed, code " << process.exitCode() << ": "
               << QString::fromLocal8Bit(process.readAllStandardError()).trimmed().toStdString();
    return false;
  }
  return true;
}

void PowerOff::SetHandlerForTesting(Handler handler) { CurrentHandler() = std::move(handler); }
