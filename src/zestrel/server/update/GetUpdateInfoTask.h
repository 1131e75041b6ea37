// Checks for a newer client version, keeps its installer in the data folder
// and reads the release notes; hands the outcome (updateInfo) to the window
// with message 1040.
//
// A check that finds a newer version but no installer downloads it (to a
// temporary name, renamed when the transfer succeeded) together with its
// detached signature (the installer's address + ".sig", kept beside the
// installer with ".sig" appended) and offers nothing: a later check finds
// the file, checks its MD5 and reads the notes. A stored installer whose MD5
// differs, or one left when no newer version exists, is deleted with its
// signature. Nothing here runs the installer; the signature is checked
// before it runs (InstallerTrust).
#pragma once

#include <QString>

#include <cstddef>
#include <string>
#include <vector>

#include "server/tasks/Task.h"
#include "server/update/updateInfo.h"

typedef void CURL;

class GetUpdateInfoTask : public Task {
 public:
  // The largest installer accepted; a larger download fails and is deleted.
  static constexpr std::size_t kInstallerLimit = 512 * 1024 * 1024;

  // startup: true for the check at start-up, false for one the user asked for.
  GetUpdateInfoTask(HWND window, bool startup);

  // "1.2.2.4" -> {1, 2, 2, 4}: a "." ends a piece; a last piece is kept only
  // when not empty; each piece is read as a decimal number (leading digits;
  // empty gives 0).
  static std::vector<int> SplitVersion(const std::string& version);
  // Whether the configuration's version is newer than the client's, by the
  // numbers both have; equal common parts are not newer.
  static bool CompareVersion(const std::vector<int>& config, const std::vector<int>& client);
  // Where the installer is kept: the data folder + "/quorvaneUploader.exe".
  static QString InstallerPath();
  // Where an installer's detached signature is kept: its path + ".sig".
  static QString SignaturePath(const QString& installer);

  const updateInfo& info() const { return info_; }

 protected:
  void Run() override;
  // Answered whoever is logged in: the update check is the same for everyone.
  bool ForAnyLogin() const override { return true; }

 private:
  // Points the transfer handle at the installer's address; false when the
  // address is no http or https address.
  static bool OpenUrl(CURL* internet, const std::string& url);
  // Runs the transfer into a temporary file beside path and renames it to
  // path on success; a failed download leaves nothing behind.
  static bool SaveToFile(CURL* request, const QString& path);
  // Sends 1040 with the record when a window is set.
  void Report();

  updateInfo info_;
};
