// Helpers shared by the foundation tests.
#pragma once

#include <QString>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "platform/Logging.h"
#include "support/TestUtil.h"

namespace foundation_test {

// Sends the log to a file of its own for the fixture's life and reads back
// the message texts (without the bracketed prefix).
class LogCapture {
 public:
  LogCapture() {
    logging::LoggingSettings settings;
    settings.log_file = (dir_.path() + QStringLiteral("/release.log")).toStdString();
    settings.delete_old = logging::DELETE_OLD_LOG_FILE;
    logging::InitLogging(settings);
  }
  ~LogCapture() { logging::ResetLoggingForTesting(); }

  // Every line so far as "SEVERITY:file text", e.g. "ERROR:DBHelper.cpp x".
  std::vector<std::string> Lines() const {
    const std::string all =
        testutil::Unscramble(testutil::ReadFile(dir_.path() + QStringLiteral("/release.log")));
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < all.size()) {
      size_t end = all.find("\r\n", start);
      if (end == std::string::npos) end = all.size();
      const std::string line = all.substr(start, end - start);
      start = end + 2;
      // "[MMDD/hhmmss:SEVERITY:file(line)] text"
      const size_t first = line.find(':');
      const size_t second = line.find(':', first + 1);
      const size_t paren = line.find('(', second);
      const size_t close = line.find(")] ", paren);
      if (first == std::string::npos || second == std::string::npos ||
          paren == std::string::npos || close == std::string::npos) {
        lines.push_back(line);
        continue;
      }
      lines.push_back(line.substr(first + 1, second - first - 1) + ":" +
                      line.substr(second + 1, paren - second - 1) + " " + line.substr(close + 3));
    }
    return lines;
  }

  // How many lines equal text exactly.
  int Count(const std::string& text) const {
    int n = 0;
    for (const std::string& line : Lines()) n += line == text ? 1 : 0;
    return n;
  }

  // Whether some line starts with prefix.
  bool HasPrefix(const std::string& prefix) const {
    for (const std::string& line : Lines()) {
      if (line.compare(0, prefix.size(), prefix) == 0) return true;
    }
    return false;
  }

 private:
  QTemporaryDir dir_;
};

}  // namespace foundation_test
