#include "fakesite/FakeSiteState.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "fakesite/FakeAccountRoutes.h"
#include "fakesite/FakeArchiveState.h"
#include "fakesite/FakeSite.h"
#include "fakesite/FakeUploads.h"

using nlohmann::json;

namespace {

// Written into every state and required on reading; a state with any other value is treated as
// damaged and is not taken up.
constexpr int kFormat = 1;
constexpr char kStateFile[] = "state.json";

// A failing mkdir, for example on an existing folder, is ignored; chmod then forces 0700 on a
// folder that already existed too, and undoes any umask reduction of mkdir's mode.
void MakePrivateDir(const std::string& path) {
  ::mkdir(path.c_str(), 0700);
  ::chmod(path.c_str(), 0700);
}

// Writes bytes to path through a temporary file that is synced and renamed
// into place, then syncs the folder so the rename itself lasts.
bool WriteWhole(const std::string& folder, const std::string& name, const std::string& bytes) {
  const std::string path = folder + "/" + name;
  const std::string temp = path + ".tmp";
  // O_TRUNC clears a temporary file left by an earlier interrupted write.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = true;
  // write may accept fewer bytes than asked, so the loop resumes at done; a return of 0 or -1 ends
  // it as a failure.
  for (size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  // close is called first so the descriptor is released even after a failed write; putting ok
  // first would skip it.
  ok = ::close(fd) == 0 && ok;
  // On any failure the temporary file is removed and the previous file at path is left untouched.
  if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  // Failing to open or sync the folder does not fail the call, because the rename has already
  // taken place.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

// Read in binary, so the text matches byte for byte what WriteWhole wrote and Save's comparison
// can hold.
bool ReadWhole(const std::string& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  *bytes = text.str();
  return true;
}

// Only nonempty runs of lowercase hex digits pass, so a saved picture name can hold no '/' or '.'
// and always names a file directly inside the picture folder.
bool IsHex(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// The keys here must match those ArchiveOf reads; owner_key is stored under "owner".
json ToJson(const FakeArchiveState::Archive& a) {
  json parts = json::array();
  for (const FakeArchiveState::Part& p : a.parts)
    parts.push_back({{"filename", p.filename},
                     {"eptitle", p.eptitle},
                     {"description", p.description},
                     {"index", p.index},
                     {"cid", p.cid}});
  return {{"aid", a.aid},
          {"owner", a.owner_key},
          {"mid", a.mid},
          {"title", a.title},
          {"tags", a.tags},
          {"description", a.description},
          {"cover", a.cover},
          {"copyright", a.copyright},
          {"typeid", a.type_id},
          {"mission_id", a.mission_id},
          {"keywords_change", a.keywords_change},
          {"state", a.state},
          {"submitted", a.submitted},
          {"pubtime", a.pubtime},
          {"parts", parts}};
}

// at throws on a missing key and get throws on a wrong type; both reach the constructor's catch,
// so any missing or mistyped field marks the whole state as damaged.
template <class T>
void Take(const json& object, const char* key, T* value) {
  *value = object.at(key).get<T>();
}

FakeArchiveState::Archive ArchiveOf(const json& j) {
  FakeArchiveState::Archive a;
  Take(j, "aid", &a.aid);
  Take(j, "owner", &a.owner_key);
  Take(j, "mid", &a.mid);
  Take(j, "title", &a.title);
  Take(j, "tags", &a.tags);
  Take(j, "description", &a.description);
  Take(j, "cover", &a.cover);
  Take(j, "copyright", &a.copyright);
  Take(j, "typeid", &a.type_id);
  Take(j, "mission_id", &a.mission_id);
  Take(j, "keywords_change", &a.keywords_change);
  Take(j, "state", &a.state);
  Take(j, "submitted", &a.submitted);
  Take(j, "pubtime", &a.pubtime);
  for (const json& p : j.at("parts")) {
    FakeArchiveState::Part part;
    Take(p, "filename", &part.filename);
    Take(p, "eptitle", &part.eptitle);
    Take(p, "description", &part.description);
    Take(p, "index", &part.index);
    Take(p, "cid", &part.cid);
    a.parts.push_back(part);
  }
  // An aid of 0 or below rejects the archive even when every other field is well formed.
  if (a.aid <= 0) throw std::invalid_argument("an archive without an id");
  return a;
}

}  // namespace

// Holds the parsed state between the constructor and RestoreInto, in the shapes the site's modules
// take.
struct FakeSiteState::Saved {
  std::vector<FakeAccount> accounts;
  std::vector<std::pair<std::string, FakeToken>> keys;
  FakeArchiveState::Kept archives;
  std::vector<std::pair<std::string, std::string>> pictures;  // path, file name
  std::vector<FakeUploads::Kept> uploads;
};

FakeSiteState::FakeSiteState(std::string folder) : folder_(std::move(folder)) {
  MakePrivateDir(folder_);
  MakePrivateDir(UploadFolder());
  MakePrivateDir(PictureFolder());
  const std::string path = folder_ + "/" + kStateFile;
  struct stat info {};
  // Only a missing file counts as a first start; a stat that fails for another reason falls
  // through to the read, which then records the problem.
  if (::stat(path.c_str(), &info) != 0 && errno == ENOENT) return;  // a first start
  std::string text;
  if (!ReadWhole(path, &text)) {
    problem_ = "fakesite: cannot read the saved state " + path + "; starting empty";
    return;
  }
  // Parsed into a separate object and locals, so a throw partway through leaves saved_, the ports
  // and written_ at their empty defaults.
  auto saved = std::make_unique<Saved>();
  int http = 0;
  int https = 0;
  try {
    const json state = json::parse(text);
    if (state.at("format").get<int>() != kFormat) throw std::invalid_argument("unknown format");
    Take(state.at("ports"), "http", &http);
    Take(state.at("ports"), "https", &https);
    // Port 0 passes the check, so a state can hold an unknown port.
    if (http < 0 || http > 65535 || https < 0 || https > 65535)
      throw std::invalid_argument("a port out of range");
    for (const json& a : state.at("accounts")) {
      FakeAccount account;
      Take(a, "name", &account.name);
      Take(a, "password", &account.password);
      Take(a, "mid", &account.mid);
      Take(a, "uname", &account.uname);
      Take(a, "default_face", &account.default_face);
      saved->accounts.push_back(account);
    }
    for (const json& k : state.at("keys")) {
      FakeToken token;
      Take(k, "mid", &token.mid);
      Take(k, "expires", &token.expires);
      saved->keys.emplace_back(k.at("key").get<std::string>(), token);
    }
    for (const json& a : state.at("archives")) saved->archives.archives.push_back(ArchiveOf(a));
    const json& next = state.at("next");
    Take(next, "aid", &saved->archives.next_aid);
    Take(next, "file", &saved->archives.next_file);
    Take(next, "cover", &saved->archives.next_cover);
    for (const json& p : state.at("pictures")) {
      const std::string file = p.at("file").get<std::string>();
      // One bad picture name marks the whole state as damaged; the picture is not simply skipped.
      if (!IsHex(file)) throw std::invalid_argument("a picture file name that is not ours");
      saved->pictures.emplace_back(p.at("path").get<std::string>(), file);
    }
    for (const json& u : state.at("uploads")) {
      FakeUploads::Kept kept;
      Take(u, "name", &kept.name);
      Take(u, "total", &kept.total);
      // This is the same name test the upload store applies, so only a name HandleBlock could have
      // stored is accepted.
      if (!FakeUploads::NameAllowed(kept.name) || kept.total < 0)
        throw std::invalid_argument("an upload name or size that is not ours");
      for (const json& r : u.at("ranges")) {
        const long long start = r.at(0).get<long long>();
        const long long end = r.at(1).get<long long>();
        // end is exclusive, so end may equal total; with total 100, [0,100] passes but [50,101] is
        // rejected.
        if (start < 0 || end < start || end > kept.total)
          throw std::invalid_argument("an upload range out of its file");
        // A repeated start keeps the last end; FakeUploads::Restore merges any overlaps through
        // AddRange.
        kept.ranges[start] = end;
      }
      saved->uploads.push_back(kept);
    }
  } catch (const std::exception& error) {
    // Renaming the file keeps the damaged bytes, because the next Save would otherwise overwrite
    // state.json.
    const std::string aside = path + ".damaged";
    std::rename(path.c_str(), aside.c_str());
    problem_ = "fakesite: the saved state " + path + " is damaged (" + error.what() +
               "); starting empty, the damaged file is kept as " + aside;
    return;
  }
  saved_ = std::move(saved);
  http_port_ = http;
  https_port_ = https;
  // Storing the text that was read lets the first Save skip writing when nothing has changed since
  // the start.
  written_ = text;
}

FakeSiteState::~FakeSiteState() = default;

void FakeSiteState::RestoreInto(FakeSite& site) {
  FakeUploads& uploads = FakeUploads::Of(site);
  // This runs before the early return, so uploads go to disk even on a first start or after a
  // damaged state.
  uploads.SetStoreFolder(UploadFolder());
  if (!saved_) return;
  {
    auto lock = site.Lock();
    FakeAccountState& accounts = site.Module<FakeAccountState>();
    // An empty saved list leaves the site's own accounts in place rather than leaving it with
    // none.
    if (!saved_->accounts.empty()) accounts.accounts = saved_->accounts;
    // Keys are merged: a saved key replaces a key of the same name, and other keys already in the
    // site stay.
    for (const auto& key : saved_->keys) accounts.tokens[key.first] = key.second;
  }
  FakeArchiveState& archives = FakeArchiveState::Of(site);
  archives.Restore(saved_->archives);
  for (const auto& picture : saved_->pictures) {
    std::string bytes;
    // A picture whose file cannot be read is skipped without a problem being recorded.
    if (ReadWhole(PictureFolder() + "/" + picture.second, &bytes))
      archives.PutPicture(picture.first, bytes);
  }
  for (const FakeUploads::Kept& kept : saved_->uploads) uploads.Restore(kept);
  // The snapshot is freed, so a second call only sets the upload folder again.
  saved_.reset();
}

json FakeSiteState::Collect(FakeSite& site) {
  json accounts = json::array();
  json keys = json::array();
  {
    auto lock = site.Lock();
    const FakeAccountState& state = site.Module<FakeAccountState>();
    for (const FakeAccount& a : state.accounts)
      accounts.push_back({{"name", a.name},
                          {"password", a.password},
                          {"mid", a.mid},
                          {"uname", a.uname},
                          {"default_face", a.default_face}});
    // Keys expired by now are left out and so vanish across a restart; the constructor does not
    // check expiry itself.
    const long long now = static_cast<long long>(std::time(nullptr));
    for (const auto& token : state.tokens) {
      if (token.second.expires <= now) continue;
      keys.push_back({{"key", token.first},
                      {"mid", token.second.mid},
                      {"expires", token.second.expires}});
    }
  }
  FakeArchiveState& archive_state = FakeArchiveState::Of(site);
  const FakeArchiveState::Kept kept = archive_state.Keep();
  json archives = json::array();
  for (const FakeArchiveState::Archive& a : kept.archives) archives.push_back(ToJson(a));
  json pictures = json::array();
  for (const std::string& path : archive_state.PicturePaths()) {
    const std::string file = FakeSite::Md5Hex(path);
    struct stat info {};
    // A picture file is written only when it is missing; an existing file of that name is not
    // rewritten.
    if (::stat((PictureFolder() + "/" + file).c_str(), &info) != 0) {
      const std::optional<std::string> bytes = archive_state.Picture(path);
      // A picture that cannot be read or written is left out of the state, and the save goes on.
      if (!bytes || !WriteWhole(PictureFolder(), file, *bytes)) continue;
    }
    pictures.push_back({{"path", path}, {"file", file}});
  }
  json uploads = json::array();
  for (const FakeUploads::Kept& u : FakeUploads::Of(site).Keep()) {
    json ranges = json::array();
    for (const auto& range : u.ranges) ranges.push_back({range.first, range.second});
    uploads.push_back({{"name", u.name}, {"total", u.total}, {"ranges", ranges}});
  }
  // These are the site's current ports, which the next start reads back as HttpPort and HttpsPort.
  return {{"format", kFormat},
          {"ports", {{"http", site.HttpPort()}, {"https", site.HttpsPort()}}},
          {"accounts", accounts},
          {"keys", keys},
          {"archives", archives},
          {"next", {{"aid", kept.next_aid}, {"file", kept.next_file}, {"cover", kept.next_cover}}},
          {"pictures", pictures},
          {"uploads", uploads}};
}

bool FakeSiteState::Save(FakeSite& site) {
  // The same state dumped with the same indentation gives the same text, which the comparison
  // below relies on.
  const std::string text = Collect(site).dump(1);
  if (text == written_) return true;
  // The bytes first: the ranges written down are never ahead of them.
  FakeUploads::Of(site).SyncStore();
  // On failure written_ keeps the old text, so the next Save tries again even when nothing has
  // changed.
  if (!WriteWhole(folder_, kStateFile, text)) return false;
  written_ = text;
  return true;
}
