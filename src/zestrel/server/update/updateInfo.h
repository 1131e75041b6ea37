// Outcome of an update check, handed to the main window with message 1040.
#pragma once

#include <string>
#include <vector>

struct updateInfo {
  // true for the check made at start-up, false for one the user asked for
  bool startup = false;
  // the configuration or the release notes reported an error code
  bool failed = false;
  // the release notes were read; only then is the installer ready
  bool list_read = false;
  // the update may not be declined
  bool forced = false;
  // newest version named by the configuration
  std::string version;
  // the installer's address; its local path (UTF-8) once the notes are read
  std::string exeurl;
  // the installer's expected MD5, lower-case hex
  std::string md5;
  // the release notes' feature texts, in their order
  std::vector<std::wstring> feature;
};
