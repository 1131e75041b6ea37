// Sets up the client's log file at start: an old log larger than
// 2,000,000 bytes is deleted and the new one starts without a start line;
// a smaller one is appended to after a start line.
#pragma once

#include <QString>

class StartupLog {
 public:
  static constexpr qint64 kMaxKeptBytes = 2000000;

  // Returns true when the start line was written.
  static bool Init(const QString& log_path);
};
