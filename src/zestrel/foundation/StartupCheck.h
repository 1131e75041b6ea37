// Checks and settings of the process made before anything is written: the
// data folder must be a folder this user can write in, and a write past the
// file-size limit must fail instead of ending the process.
#pragma once

#include <QString>

class StartupCheck {
 public:
  // A write past the file-size limit (RLIMIT_FSIZE) fails with EFBIG like
  // any other failed write, instead of ending the process with SIGXFSZ.
  static void IgnoreFileSizeLimitSignal();

  // Why the data folder cannot be used (it is no folder, cannot be made, or
  // no file can be created in it, as after a run by another user), as one
  // English line naming the folder; empty when it can be used. A folder of
  // this user's that others may enter is made owner-only first.
  static QString DataDirProblem();
};
