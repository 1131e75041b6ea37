// Crash handler: on a fatal signal, writes a dump file into the data folder
// and starts the crash helper, which tells the user and sends the log.
//
// The signal handler does only async-signal-safe work: everything it needs
// (paths, the local-time offset) is prepared by Init.
#pragma once

#include <QString>

#include <ctime>
#include <string>

class MiniDump {
 public:
  // Logs "Init dump success!" on every call; installs the handlers once.
  static MiniDump* Init();

  // "%d%02d%02d%2d%2d%2d" of the given local time: year, month, day,
  // then hour, minute and second padded with blanks.
  static std::string GetTimeString(const std::tm& local);
  // data folder + "/" + version + "_" + time text + ".dmp", for now.
  static QString GetDumpPath();

  // The program started after a crash; "zestrel-crash" beside the
  // executable unless the environment names another (ZESTREL_CRASH_HELPER).
  static QString HelperPath();

  // Used by the crash helper process to log the outcome of a dump.
  static void LogDumpOutcome(const QString& dump_path, bool written);

  // Writes a dump for the given signal as the handler would, without
  // crashing; returns whether the file was written (tests).
  static bool WriteDumpForTesting(int signal_number, const char* dump_path);

 private:
  MiniDump();
  static void SignalHandler(int signal_number, void* info, void* context);
};
