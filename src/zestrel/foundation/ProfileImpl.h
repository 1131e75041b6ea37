// The profile's settings record, how it is read from and written to the
// profile text, and the one-off background fetch of the device identifier.
//
// The fetch runs once on Qt's global thread pool. It asks the statistics
// server through the kelmo fetcher; until a fetcher is installed the fetch
// finds nothing and the identifier is made locally on first use.
#pragma once

#include <QRunnable>

#include <functional>
#include <mutex>
#include <string>

#include "foundation/ProfileSettings.h"
#include "platform/WaitableEvent.h"

class ProfileImpl : public QRunnable {
 public:
  // Returns the device identifier the server hands out, or an empty text
  // when the request failed.
  using KelmoFetcher = std::function<std::string()>;

  ProfileImpl();
  ~ProfileImpl() override;

  // Installs the fetcher used by every later run (process-wide).
  static void SetKelmoFetcher(KelmoFetcher fetcher);

  // The background fetch: when kelmo is empty, asks the fetcher and stores
  // a usable answer (also when kelmo was set meanwhile). Nothing is saved.
  void run() override;

  // Blocks until run has finished, or takes it off the pool's queue when it
  // has not started yet. Called before the profile is destroyed.
  void FinishRun();

  // Reads the unscrambled profile text into settings. A text that does not
  // parse (trailing commas allowed) or is no object leaves every default; a
  // member that is missing or of another type keeps its default.
  void ReadFromText(const std::string& text);
  // The pretty profile text of settings (not yet scrambled).
  std::string ToText() const;

  // Guards settings; held only for short reads and writes.
  std::mutex mutex;
  ProfileSettings settings;

 private:
  WaitableEvent run_done_;
};
