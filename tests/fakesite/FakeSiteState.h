// What the standalone stand-in site keeps in a folder across its starts: its
// ports, accounts and issued access keys, the archives with their parts,
// review states and cover pictures, and the bytes of every upload (a file
// each in "uploads/", with the ranges held written down).
//
//   FakeSiteState state(folder);          // reads folder/state.json
//   if (!state.Problem().empty()) ...      // unusable: starts empty
//   FakeSite site(state.HttpPort(), state.HttpsPort());
//   state.RestoreInto(site);
//   ... state.Save(site) now and then, and at the end ...
//
// "state.json" is replaced whole (temporary file, fsync, rename), after the
// upload bytes it names are on disk, so a site killed at any moment leaves
// the previous or the new state, never half of one.
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

class FakeSite;

class FakeSiteState {
 public:
  // Makes the folder (owner-only) and reads its state. A state file that
  // cannot be read as a whole is set aside as "state.json.damaged".
  explicit FakeSiteState(std::string folder);
  ~FakeSiteState();
  FakeSiteState(const FakeSiteState&) = delete;
  FakeSiteState& operator=(const FakeSiteState&) = delete;

  const std::string& Folder() const { return folder_; }
  // Why the saved state was not taken up (one line); empty when it was, or
  // when there was none.
  const std::string& Problem() const { return problem_; }
  // The ports of the last start; 0 when none is known.
  int HttpPort() const { return http_port_; }
  int HttpsPort() const { return https_port_; }

  // Puts the saved accounts, keys, archives, pictures and uploads into a
  // site just started, and keeps its upload bytes in the folder from now on.
  void RestoreInto(FakeSite& site);
  // Writes the site's state when it differs from the last one written;
  // false when writing failed.
  bool Save(FakeSite& site);

 private:
  // The state as JSON; the pictures not yet in the folder are written.
  nlohmann::json Collect(FakeSite& site);
  std::string UploadFolder() const { return folder_ + "/uploads"; }
  std::string PictureFolder() const { return folder_ + "/pictures"; }

  struct Saved;
  std::string folder_;
  std::string problem_;
  std::unique_ptr<Saved> saved_;  // read at start (null when none or unusable)
  std::string written_;   // text of the last state written or read
  int http_port_ = 0;
  int https_port_ = 0;
};
