// Small helpers shared by the test programs.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <string>

namespace testutil {

// Runs the GUI event loop until pred holds or the time is up; returns pred().
bool WaitUntil(const std::function<bool()>& pred,
               std::chrono::milliseconds timeout = std::chrono::seconds(20));

// Processes pending GUI events for a short while.
void PumpEvents(std::chrono::milliseconds duration = std::chrono::milliseconds(10));

// Points the data folder at a fresh temporary folder for the fixture's life.
class ScopedDataHome {
 public:
  ScopedDataHome();
  ~ScopedDataHome();
  QString Home() const { return dir_.path(); }
  QString DataDir() const;  // Home() + "/Quorugc"

 private:
  QTemporaryDir dir_;
  QByteArray old_;
  bool had_old_;
};

QByteArray ReadFile(const QString& path);
// XORs every byte with the log mask.
std::string Unscramble(const QByteArray& bytes);
// The folder that holds the built programs.
QString BuildDir();

}  // namespace testutil
