// One remembered account of the profile.
#pragma once

#include <string>

struct ProfileUser {
  int mid = -1;                // member id
  std::string user_name;       // the account name typed at login
  std::string access_key;      // the login's access key
  int expires = -1;            // expiry of the access key, Unix seconds
  bool is_auto_login = true;   // log in by itself at the next start
};
