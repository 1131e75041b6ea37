// The process-wide holder of the client's settings and remembered accounts.
//
// The profile lives in "default.json" in the data folder, pretty JSON with
// every byte XOR-ed with the profile mask. It is read once when the profile
// is made and written (to a temporary file that then replaces the old one,
// owner-only) whenever an account is stored or removed, an expiry or the
// settings change, and when the profile is destroyed at exit.
//
// The current account is the first remembered account whose mid equals
// current_mid. Every member may be called from any thread.
#pragma once

#include <QString>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/ProfileViewData.h"
#include "platform/Singleton.h"

class ProfileImpl;

class Profile {
 public:
  // The single profile, made on first use: reads the file, raises the run
  // counter, stamps the first start, and queues the device-id fetch.
  static Profile* GetInstance();

  // The byte every byte of the profile file is XOR-ed with.
  static unsigned char Mask();

  int GetCurrentMid();
  // No account is current any more; the file keeps the old value until the
  // next save.
  void ClearCurrentMid();
  // Remembers the account as the newest one (an entry with the same mid
  // moves to the end) and makes it current. Saves.
  void SetCurrentUser(const std::string& user_name, int mid, int expires,
                      const std::string& access_key, bool is_auto_login);
  // Logging out: the current account's access key is forgotten (its name
  // stays remembered) and no account is current any more. Saves.
  void LogoutCurrentUser();
  // Sets the current account's expiry; false when there is none. Saves
  // either way.
  bool SetExpires(int expires);
  // Forgets the first account with exactly this name. Saves either way.
  void RemoveUser(const std::string& user_name);
  // The remembered account names, newest first.
  std::vector<std::string> GetUserNames();

  // The current account's values; empty, -1, true and empty without one.
  std::string GetAccessKey();
  int GetExpires();
  bool IsAutoLogin();
  std::string GetUserName();

  // The name last typed into the login form (not stored in the file).
  void SetLoginName(const std::string& login_name);

  // The device identifier; made from a new random UUID + "ugcWin" when
  // there is none yet. Not saved by itself.
  std::string GetKelmo();
  std::string GetFts();
  int GetRunId();

  ProfileViewData GetViewData();
  // Stores the settings the settings dialog edits (an upload count outside
  // 1..5 is stored as 5). Saves.
  void SetViewData(ProfileViewData data);

  // Folder of the given member below the data folder, created owner-only.
  static QString MemberDir(int mid);
  // The current user's folder (data folder + "/" + mid), created owner-only;
  // empty while no account is current.
  std::wstring GetUserDir();
  // The cookie jar: user folder + "/cookie.txt". While no account is current,
  // the folder of the remembered account named like the login name (empty
  // when the login name is empty or matches no account).
  std::string GetCookiePath();
  // user folder + "/LocalCoverCache", created when missing; empty while no
  // account is current.
  QString GetCoverCacheDir();
  // cover cache folder + "/" + current Unix seconds + ".png"; empty while no
  // account is current.
  QString GetNewCoverPath();

  // Writes the profile file now. A failed write leaves the old file whole
  // and is not reported.
  void Save();

  // The profile file's path.
  QString FilePath() const { return file_path_; }

 private:
  friend class Singleton<Profile>;
  Profile();
  ~Profile();

  const QString file_path_;
  std::unique_ptr<ProfileImpl> impl_;
  std::string login_name_;  // guarded by impl_->mutex
  std::mutex save_mutex_;   // one save at a time, in the order taken
  // The file exists but could not be read: saving would replace the
  // remembered accounts with defaults, so it is never written.
  bool keep_file_ = false;
};
