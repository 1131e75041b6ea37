// The settings the settings dialog shows and edits.
#pragma once

struct ProfileViewData {
  static constexpr int kMinUploadCount = 1;
  static constexpr int kMaxUploadCount = 5;
  // count when it lies in 1..5, else 5.
  static constexpr int ValidUploadCount(int count) {
    return count >= kMinUploadCount && count <= kMaxUploadCount ? count : kMaxUploadCount;
  }

  int upload_count = 5;  // files uploading at the same time, 1..5
  bool close_to_tray = true;
  bool remind_with_uploading = true;
  bool remind_with_unsubmitted = true;
  bool remind_with_uploaded = true;
  bool remind_update = true;
};
