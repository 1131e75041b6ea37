// Tells the user why the client cannot start: on the standard error stream
// and, where there is a screen, in a message box.
#pragma once

#include <QString>

class StartupError {
 public:
  // Writes problem to stderr, shows it in a message box (not on the
  // offscreen platform, which has nobody to answer it) and returns the exit
  // code, 1. Makes its own application object: call it before main makes one.
  static int Report(int argc, char* argv[], const QString& problem);
};
