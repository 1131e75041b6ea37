// The settings the settings dialog shows and edits.
#pragma once

struct ProfileViewData {
  int upload_count = 5;
  bool close_to_tray = true;
  bool remind_with_uploading = true;
  bool remind_with_unsubmitted = true;
  bool remind_with_uploaded = true;
  bool remind_update = true;
};
