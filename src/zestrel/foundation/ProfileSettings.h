// Everything the profile file holds: the settings and the remembered
// accounts.
#pragma once

#include <string>
#include <vector>

#include "foundation/ProfileUser.h"

struct ProfileSettings {
  int current_mid = -1;             // logged-in account; -1 when none
  std::string kelmo;                // device identifier
  std::string fts;                  // first start: microseconds since 1601-01-01 UTC
  int runid = 999;                  // start counter, raised at every load
  int upload_count = 5;             // files uploading at the same time
  bool close_to_tray = true;        // closing the window hides it to the tray
  bool remind_with_uploading = true;
  bool remind_with_unsubmitted = true;
  bool remind_with_uploaded = true;
  bool remind_update = true;
  std::vector<ProfileUser> users;   // remembered accounts, oldest first
};
