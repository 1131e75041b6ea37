// Small helpers shared by the test programs.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <string>

#include "foundation/ugcInfo.h"

namespace testutil {

// Runs the GUI event loop until pred holds or the time is up; returns pred().
bool WaitUntil(const std::function<bool()>& pred,
               std::chrono::milliseconds timeout = std::chrono::seconds(20));

// A connection made by name to a signal or slot that does not exist is a
// fault of the code under test, yet Qt only warns: from this call on such a
// warning fails the running test, and BadConnectionSeen() says whether one
// came, so that the test program can fail as a whole.
void FailOnBadConnections();
bool BadConnectionSeen();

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

// Sends the log to a fresh file for the fixture's life; Text() gives the
// unscrambled lines written so far. Afterwards the log goes to another
// throw-away file.
class ScopedLogFile {
 public:
  ScopedLogFile();
  ~ScopedLogFile();
  QString Path() const;
  std::string Text() const;
  bool Contains(const std::string& needle) const { return Text().find(needle) != std::string::npos; }

 private:
  QTemporaryDir dir_;
};

QByteArray ReadFile(const QString& path);
// The file's bytes, empty when it cannot be read.
std::string ReadFileText(const std::string& path);
// A PEM block of kind ("CERTIFICATE" ...) around der, as OpenSSL writes it.
std::string PemBlock(const char* kind, const std::string& der);
// Writes bytes to path (made or emptied); false when it cannot.
bool WriteFileBytes(const QString& path, const QByteArray& bytes);

// For its life, this thread is held to the files' rights even when it runs
// as root (the rights-overriding capabilities leave its effective set), so
// a test can meet a file it may not read.
class ScopedObeyFileRights {
 public:
  ScopedObeyFileRights();
  ~ScopedObeyFileRights();

 private:
  unsigned saved_[2] = {0, 0};
  bool changed_ = false;
};
// An archive whose texts are filled in and whose submission the user has
// confirmed: the client commits it once its parts have uploaded.
ugcInfo ConfirmedArchive(const std::string& title);
// XORs every byte with the log mask.
std::string Unscramble(const QByteArray& bytes);
// The folder that holds the built programs.
QString BuildDir();

}  // namespace testutil
