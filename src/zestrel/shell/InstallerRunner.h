// Runs a checked installer copy as a process of its own, without blocking
// the GUI thread, and says when it has ended. The process does not end with
// the client: a client that quits meanwhile leaves it running. Every window
// runs installers through here so that tests can answer in its place.
#pragma once

#include <QString>

#include <functional>

class InstallerRunner {
 public:
  // started: false when the program could not be started at all.
  using Done = std::function<void(bool started)>;

  // Starts program (no arguments) and calls done on the GUI thread once it
  // has ended or failed to start.
  static void Run(const QString& program, Done done);

  // Replaces the process start (an empty handler restores it).
  using Handler = std::function<void(const QString& program, Done done)>;
  static void SetHandlerForTesting(Handler handler);
};
