/*
 * Chooses, from the old log's size, whether InitLogging deletes that file or appends to it. Only
 * the appending path writes the start line.
 */
#include "foundation/StartupLog.h"

#include <QFileInfo>

#include "platform/Logging.h"

bool StartupLog::Init(const QString& log_path) {
  logging::LoggingSettings settings;
  settings.logging_dest = logging::LOG_TO_FILE;
  settings.log_file = log_path.toStdString();
  settings.lock_log = logging::LOCK_LOG_FILE;
  QFileInfo info(log_path);
  // A missing log counts as size 0, so a first run appends and writes the start line.
  const qint64 size = info.exists() ? info.size() : 0;
  // A log of exactly kMaxKeptBytes is kept; only a larger one is deleted.
  if (size > kMaxKeptBytes) {
    settings.delete_old = logging::DELETE_OLD_LOG_FILE;
    logging::InitLogging(settings);
    return false;
  }
  settings.delete_old = logging::APPEND_TO_OLD_LOG_FILE;
  logging::InitLogging(settings);
  // The start line is written in the name of main, which calls this.
  logging::LogMessage("main.cpp", __LINE__, logging::LOG_INFO).stream()
      << "程序启动" << std::string(71, '-');
  return true;
}
