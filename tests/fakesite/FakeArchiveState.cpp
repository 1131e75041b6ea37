/*
 * Keeps the fake archive server's data behind one mutex: archives by aid with their parts,
 * pictures by path, per-path reply overrides, and the lists and settings that tests set. Each
 * endpoint method takes decoded Params, checks the access key through the replaceable key checker,
 * and returns the JSON reply text. Methods that change an archive go through OwnArchive, which
 * also logs any attempt made under a key other than the one that created the archive. Restore
 * raises the counters for aids, file names and covers past every kept id. FindLocked, OwnArchive,
 * KeyOk and Owner take no lock, so the caller must already hold mutex_.
 */
#include "fakesite/FakeArchiveState.h"

#include "fakesite/FakeSite.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <ctime>

using nlohmann::json;

namespace {

// Page size used when ps or pagesize is absent or unparseable; a value of 0 or below is raised to
// 1 instead.
constexpr int kPageSize = 12;

// Parses the whole text as a signed integer and returns fallback when it is empty, not a number,
// out of range or followed by anything: "42" gives 42, while "42x" uses only two of its three
// characters and so gives fallback. std::stoll still accepts leading whitespace.
long long ToInt64(const std::string& text, long long fallback) {
  try {
    size_t used = 0;
    long long value = std::stoll(text, &used);
    return used == text.size() ? value : fallback;
  } catch (...) {
    return fallback;
  }
}

// A value outside int, such as "3000000000", yields fallback instead of wrapping.
int ToInt(const std::string& text, int fallback) {
  const long long value = ToInt64(text, fallback);
  return value >= INT_MIN && value <= INT_MAX ? static_cast<int>(value) : fallback;
}

// Local time as "YYYY-MM-DD HH:MM:SS", the pubtime format that Add and AddArchive give; its 19
// characters fit the buffer.
std::string NowText() {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  char buffer[32];
  std::strftime(buffer, sizeof(buffer), "%Y-%m-%d %H:%M:%S", &parts);
  return buffer;
}

// A null data, as from Ok(nullptr), leaves the data key out entirely instead of sending null.
json Ok(json data) {
  json reply = {{"code", 0}, {"message", "0"}};
  if (!data.is_null()) reply["data"] = std::move(data);
  return reply;
}

// One row of the user archive list; Search builds its rows separately, with pubdate in place of
// pubtime.
json ListEntry(const FakeArchiveState::Archive& a) {
  return {{"id", a.aid}, {"title", a.title}, {"cover", a.cover}, {"pubtime", a.pubtime},
          {"state", a.state}};
}

}  // namespace

// The default key checker accepts any non-empty key; the missions, type tree and single template
// below are served until a test replaces them.
FakeArchiveState::FakeArchiveState()
    : key_checker_([](const std::string& key) { return !key.empty(); }),
      image_base_("http://127.0.0.1"),
      missions_(json::array({{{"id", 1}, {"title", "summer event"}},
                             {{"id", 2}, {"title", "winter event"}}})),
      types_(json::array(
          {{{"id", 1},
            {"name", "animation"},
            {"description", "drawn"},
            {"children", json::array({{{"id", 24}, {"name", "mad"}, {"description", "cuts"}},
                                      {{"id", 25}, {"name", "mmd"}, {"description", "3d"}}})}},
           {{"id", 3},
            {"name", "music"},
            {"description", "songs"},
            {"children", json::array({{{"id", 28}, {"name", "original"}, {"description", ""}}})}}})),
      templates_(json::array({{{"tid", "7"},
                               {"name", "weekly"},
                               {"title", "weekly show"},
                               {"tags", "a, b"},
                               {"description", "every week"},
                               {"arctype", "Original"},
                               {"typeid", "24"}}})) {}

void FakeArchiveState::SetKeyChecker(std::function<bool(const std::string&)> checker) {
  std::lock_guard<std::mutex> lock(mutex_);
  key_checker_ = std::move(checker);
}

void FakeArchiveState::SetViewGaps(std::function<ViewGaps(long long aid)> gaps) {
  std::lock_guard<std::mutex> lock(mutex_);
  view_gaps_ = std::move(gaps);
}

void FakeArchiveState::SetOwnerOf(std::function<std::string(const std::string&)> owner_of) {
  std::lock_guard<std::mutex> lock(mutex_);
  owner_of_ = std::move(owner_of);
}

// With no owner mapping set, the access key itself is the owner identity, so two keys of one user
// count as different owners.
std::string FakeArchiveState::Owner(const Params& params) const {
  const std::string key = Value(params, "access_key");
  return owner_of_ ? owner_of_(key) : key;
}

// Copies the archives and counters for Restore; pictures, overrides and templates are not
// included.
FakeArchiveState::Kept FakeArchiveState::Keep() const {
  std::lock_guard<std::mutex> lock(mutex_);
  Kept kept;
  for (const auto& entry : archives_) kept.archives.push_back(entry.second);
  kept.next_aid = next_aid_;
  kept.next_file = next_file_;
  kept.next_cover = next_cover_;
  return kept;
}

// Replaces the archives with the kept ones and never lowers a counter: each counter ends at least
// at its current value, at the kept value and past every kept aid and part cid. Example: a kept
// archive 7 with a part of cid 12, and next_aid_ 3, leaves next_aid_ 8 and next_file_ at least 13.
// Entries are added to owners_ without clearing it.
void FakeArchiveState::Restore(const Kept& kept) {
  std::lock_guard<std::mutex> lock(mutex_);
  archives_.clear();
  for (const Archive& a : kept.archives) {
    archives_[a.aid] = a;
    owners_[a.aid] = a.owner_key;
    next_aid_ = std::max(next_aid_, a.aid + 1);
    for (const Part& p : a.parts)
      if (p.cid >= next_file_) next_file_ = static_cast<int>(p.cid + 1);
  }
  next_aid_ = std::max(next_aid_, kept.next_aid);
  next_file_ = std::max(next_file_, kept.next_file);
  next_cover_ = std::max(next_cover_, kept.next_cover);
}

std::vector<std::string> FakeArchiveState::PicturePaths() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> paths;
  for (const auto& entry : pictures_) paths.push_back(entry.first);
  return paths;
}

void FakeArchiveState::SetImageBase(const std::string& base) {
  std::lock_guard<std::mutex> lock(mutex_);
  image_base_ = base;
}

void FakeArchiveState::SetMissions(json list) {
  std::lock_guard<std::mutex> lock(mutex_);
  missions_ = std::move(list);
}

void FakeArchiveState::SetTypes(json list) {
  std::lock_guard<std::mutex> lock(mutex_);
  types_ = std::move(list);
}

void FakeArchiveState::SetTemplates(json list) {
  std::lock_guard<std::mutex> lock(mutex_);
  templates_ = std::move(list);
}

void FakeArchiveState::SetTemplatesOf(const std::string& owner, json list) {
  std::lock_guard<std::mutex> lock(mutex_);
  templates_of_[owner] = std::move(list);
}

void FakeArchiveState::SetUpdate(const UpdateSettings& update) {
  std::lock_guard<std::mutex> lock(mutex_);
  update_ = update;
}

FakeArchiveState::UpdateSettings FakeArchiveState::Update() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return update_;
}

// Seeds an archive directly: an aid of 0 or below takes the next free aid, and an empty pubtime
// becomes now. A positive aid overwrites any archive already stored there and leaves next_aid_
// unchanged.
long long FakeArchiveState::AddArchive(Archive archive) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (archive.aid <= 0) archive.aid = next_aid_++;
  if (archive.pubtime.empty()) archive.pubtime = NowText();
  const long long aid = archive.aid;
  owners_[aid] = archive.owner_key;
  archives_[aid] = std::move(archive);
  return aid;
}

void FakeArchiveState::SetNextAid(long long aid) {
  std::lock_guard<std::mutex> lock(mutex_);
  next_aid_ = aid;
}

void FakeArchiveState::SetState(long long aid, int state) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (Archive* a = FindLocked(aid)) a->state = state;
}

std::optional<FakeArchiveState::Archive> FakeArchiveState::Find(long long aid) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = archives_.find(aid);
  if (it == archives_.end()) return std::nullopt;
  return it->second;
}

// The owner that UploadUrl recorded for a file name it handed out; empty for a name it never
// issued.
std::string FakeArchiveState::FileOwner(const std::string& file_name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = file_owners_.find(file_name);
  return it == file_owners_.end() ? std::string() : it->second;
}

std::vector<FakeArchiveState::Archive> FakeArchiveState::All() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<Archive> all;
  for (const auto& entry : archives_) all.push_back(entry.second);
  return all;
}

std::vector<FakeArchiveState::ChangeWithOthersKey> FakeArchiveState::ChangesWithOthersKeys() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return changes_with_others_keys_;
}

void FakeArchiveState::PutPicture(const std::string& path, const std::string& bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  pictures_[path] = bytes;
}

std::optional<std::string> FakeArchiveState::Picture(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = pictures_.find(path);
  if (it == pictures_.end()) return std::nullopt;
  return it->second;
}

// Queues times copies of reply for path; Serve answers each of the next requests with one of them,
// in order.
void FakeArchiveState::InjectReply(const std::string& path, const std::string& reply, int times) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (int i = 0; i < times; ++i) injected_[path].push_back(reply);
}

std::optional<std::string> FakeArchiveState::TakeInjectedReply(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = injected_.find(path);
  if (it == injected_.end() || it->second.empty()) return std::nullopt;
  std::string reply = it->second.front();
  it->second.pop_front();
  return reply;
}

std::size_t FakeArchiveState::InjectedReplies(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = injected_.find(path);
  return it == injected_.end() ? 0 : it->second.size();
}

int FakeArchiveState::RefusedOrders(long long aid) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = refused_orders_.find(aid);
  return it == refused_orders_.end() ? 0 : it->second;
}

void FakeArchiveState::ForgetInjectedReplies(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  injected_.erase(path);
}

// Adds times to the number of upcoming replies on path that Serve cuts short; a negative times
// lowers the count, and DroppedReplies reports a count at or below zero as 0.
void FakeArchiveState::DropReply(const std::string& path, int times) {
  std::lock_guard<std::mutex> lock(mutex_);
  dropped_[path] += times;
}

bool FakeArchiveState::TakeDroppedReply(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = dropped_.find(path);
  if (it == dropped_.end() || it->second <= 0) return false;
  --it->second;
  return true;
}

std::size_t FakeArchiveState::DroppedReplies(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = dropped_.find(path);
  return it == dropped_.end() || it->second <= 0 ? 0 : static_cast<std::size_t>(it->second);
}

// Unlike an injected reply, the endpoint still runs and changes the state before this text
// replaces its answer.
void FakeArchiveState::AnswerInstead(const std::string& path, const std::string& reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  instead_[path].push_back(reply);
}

std::optional<std::string> FakeArchiveState::TakeAnswerInstead(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = instead_.find(path);
  if (it == instead_.end() || it->second.empty()) return std::nullopt;
  std::string reply = it->second.front();
  it->second.pop_front();
  return reply;
}

std::size_t FakeArchiveState::AnswersInstead(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = instead_.find(path);
  return it == instead_.end() ? 0 : it->second.size();
}

// Searches for exactly title return fake single-entry pages until Search mends them; with repeat
// every page lists the same aid, and pages caps how many broken pages are given.
void FakeArchiveState::BreakSearch(const std::string& title, bool repeat, int pages) {
  std::lock_guard<std::mutex> lock(mutex_);
  broken_search_ = BrokenSearch{title, repeat, pages, 0};
}

bool FakeArchiveState::SearchBroken() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return broken_search_.has_value();
}

std::vector<FakeArchiveState::Archive> FakeArchiveState::Titled(const std::string& title) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<Archive> titled;
  for (const auto& entry : archives_)
    if (entry.second.title == title) titled.push_back(entry.second);
  return titled;
}

void FakeArchiveState::SetStat(long long aid, json data) {
  std::lock_guard<std::mutex> lock(mutex_);
  stats_[aid] = std::move(data);
}

// A missing key reads as the empty string, so endpoints see an absent parameter and an empty one
// alike.
std::string FakeArchiveState::Value(const Params& params, const std::string& key) {
  auto it = params.find(key);
  return it == params.end() ? std::string() : it->second;
}

bool FakeArchiveState::KeyOk(const Params& params) const {
  return key_checker_(Value(params, "access_key"));
}

// The caller must hold mutex_; the pointer stays usable until that archive is erased.
FakeArchiveState::Archive* FakeArchiveState::FindLocked(long long aid) {
  auto it = archives_.find(aid);
  return it == archives_.end() ? nullptr : &it->second;
}

json FakeArchiveState::Error(int code, const std::string& message) {
  return {{"code", code}, {"message", message}};
}

std::string FakeArchiveState::NotLoggedIn() { return Error(-101, "not logged in").dump(); }

// Returns the archive named by the aid parameter, or null with refusal set when the key fails the
// checker or the archive is missing or belongs to another owner. Before that check, an aid created
// under one owner and now reached under another is logged with what, even if the change is then
// refused. Delete keeps the aid in owners_, so later attempts on it are still logged.
FakeArchiveState::Archive* FakeArchiveState::OwnArchive(const Params& params, const char* what,
                                                        std::string* refusal) {
  if (!KeyOk(params)) {
    *refusal = NotLoggedIn();
    return nullptr;
  }
  const long long aid = ToInt64(Value(params, "aid"), -1);
  const std::string owner = Owner(params);
  const auto committed = owners_.find(aid);
  if (committed != owners_.end() && committed->second != owner)
    changes_with_others_keys_.push_back({what, aid, committed->second, owner});
  Archive* a = FindLocked(aid);
  if (!a || a->owner_key != owner) {
    *refusal = Error(-404, "archive not found").dump();
    return nullptr;
  }
  return a;
}

// Shared by the three list endpoints: once the key passes, the list is sent as given.
std::string FakeArchiveState::ListReply(const Params& params, const json& list) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!KeyOk(params)) return NotLoggedIn();
  return Ok(list).dump();
}

std::string FakeArchiveState::MissionList(const Params& params) { return ListReply(params, missions_); }

std::string FakeArchiveState::TypeList(const Params& params) { return ListReply(params, types_); }

// A template list set for this owner replaces the default list entirely. The lock is released
// before ListReply takes it again, since a std::mutex cannot be locked twice by one thread.
std::string FakeArchiveState::Templates(const Params& params) {
  json list;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto own = templates_of_.find(Owner(params));
    list = own == templates_of_.end() ? templates_ : own->second;
  }
  return ListReply(params, list);
}

// Lets a test change a stored archive in place under the lock; returns false for an unknown aid.
bool FakeArchiveState::ChangeArchive(long long aid, const std::function<void(Archive&)>& change) {
  std::lock_guard<std::mutex> lock(mutex_);
  Archive* a = FindLocked(aid);
  if (!a) return false;
  change(*a);
  return true;
}

bool FakeArchiveState::RemoveArchive(long long aid) {
  std::lock_guard<std::mutex> lock(mutex_);
  return archives_.erase(aid) > 0;
}

// Lists the owner's archives highest aid first, ps at a time. With 25 archives and ps 12, pn 3
// covers index 24 only and pagenum is (25 + 11) / 12 = 3. With no archives the result is empty and
// pagenum is still 1, and a pn past the end gives an empty result.
std::string FakeArchiveState::UserArchives(const Params& params) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!KeyOk(params)) return NotLoggedIn();
  const std::string key = Owner(params);
  const int page = std::max(1, ToInt(Value(params, "pn"), 1));
  const int size = std::max(1, ToInt(Value(params, "ps"), kPageSize));
  std::vector<const Archive*> mine;
  for (auto it = archives_.rbegin(); it != archives_.rend(); ++it)
    if (it->second.owner_key == key) mine.push_back(&it->second);
  json result = json::array();
  for (size_t i = size_t(page - 1) * size; i < mine.size() && i < size_t(page) * size; ++i)
    result.push_back(ListEntry(*mine[i]));
  const int pages = static_cast<int>((mine.size() + size - 1) / size);
  return Ok({{"pn", page}, {"pagenum", std::max(1, pages)}, {"result", result}}).dump();
}

// Searches the owner's archives whose title contains keyword, paged like UserArchives; an empty
// keyword matches every title. A broken search for exactly this keyword is handled first.
std::string FakeArchiveState::Search(const Params& params) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!KeyOk(params)) return NotLoggedIn();
  const std::string key = Owner(params);
  const std::string keyword = Value(params, "keyword");
  const int page = std::max(1, ToInt(Value(params, "page"), 1));
  const int size = std::max(1, ToInt(Value(params, "pagesize"), kPageSize));
  if (broken_search_ && broken_search_->title == keyword) {
    // Asked from the start again, or given all its broken pages: mended.
    if ((page == 1 && broken_search_->given > 0) ||
        broken_search_->given >= broken_search_->pages) {
      broken_search_.reset();
    } else {
      ++broken_search_->given;
      // Archive ids no archive of the site has.
      constexpr long long kNoArchive = 9000000000LL;
      // Without repeat each page lists a different unknown aid, 9000000001 for page 1; with repeat
      // every page lists 9000000000. The pagecount and total claim far more results than exist.
      const long long listed = kNoArchive + (broken_search_->repeat ? 0 : page);
      json vlist = json::array();
      vlist.push_back({{"title", keyword}, {"aid", listed}, {"cover", ""},
                       {"pubdate", "2026-01-01 00:00:00"}, {"state", 0}});
      return Ok({{"page", page},
                 {"pagecount", 1000000},
                 {"total", 1000000 * size},
                 {"result", {{"vlist", vlist}}}})
          .dump();
    }
  }
  std::vector<const Archive*> found;
  for (auto it = archives_.rbegin(); it != archives_.rend(); ++it)
    if (it->second.owner_key == key && it->second.title.find(keyword) != std::string::npos)
      found.push_back(&it->second);
  json vlist = json::array();
  for (size_t i = size_t(page - 1) * size; i < found.size() && i < size_t(page) * size; ++i) {
    const Archive& a = *found[i];
    vlist.push_back({{"title", a.title}, {"aid", a.aid}, {"cover", a.cover},
                     {"pubdate", a.pubtime}, {"state", a.state}});
  }
  const int pages = static_cast<int>((found.size() + size - 1) / size);
  return Ok({{"page", page},
             {"pagecount", std::max(1, pages)},
             {"total", static_cast<int>(found.size())},
             {"result", {{"vlist", vlist}}}})
      .dump();
}

// Sorts a copy of the parts by index, so the stored order stays as it is, and stable_sort keeps
// parts with equal index in stored order. Duration, file size and part state are fixed values, and
// both part times repeat the archive's pubtime.
json FakeArchiveState::ArchiveView(const Archive& a) {
  json videos = json::array();
  std::vector<Part> parts = a.parts;
  std::stable_sort(parts.begin(), parts.end(),
                   [](const Part& l, const Part& r) { return l.index < r.index; });
  for (const Part& p : parts) {
    videos.push_back({{"eptitle", p.eptitle},
                      {"description", p.description},
                      {"index_order", p.index},
                      {"state", "video_online"},
                      {"cid", p.cid},
                      {"duration", 60},
                      {"ctime", a.pubtime},
                      {"mtime", a.pubtime},
                      {"filesize", 1048576},
                      {"filename", p.filename}});
  }
  // reject_reason has text only for state -2; any other state gets an empty string.
  return {{"aid", a.aid},
          {"title", a.title},
          {"cover", a.cover},
          {"content", a.description},
          {"reject_reason", a.state == -2 ? "returned for changes" : ""},
          {"state", a.state},
          {"copyright", a.copyright},
          {"mission_id", a.mission_id},
          {"tag", a.tags},
          {"keywords_change", a.keywords_change},
          {"typeid", a.type_id},
          {"pubtime", a.pubtime},
          {"submitted", a.submitted},
          {"videos", videos}};
}

std::string FakeArchiveState::View(const Params& params) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!KeyOk(params)) return NotLoggedIn();
  const Archive* a = FindLocked(ToInt64(Value(params, "aid"), -1));
  if (!a) return Error(-404, "archive not found").dump();
  json view = ArchiveView(*a);
  // A test's gap function can strip the part state or index_order from every part in this
  // archive's view; without a function nothing is removed.
  const ViewGaps gaps = view_gaps_ ? view_gaps_(a->aid) : ViewGaps();
  for (json& part : view["videos"]) {
    if (gaps.part_states) part.erase("state");
    if (gaps.part_numbers) part.erase("index_order");
  }
  return Ok(std::move(view)).dump();
}

// Counts set through SetStat are sent as stored, and any other existing archive gets zeros; an
// unknown aid is refused even when a stat was set for it.
std::string FakeArchiveState::Stat(const Params& params) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!KeyOk(params)) return NotLoggedIn();
  const long long aid = ToInt64(Value(params, "aid"), -1);
  if (!FindLocked(aid)) return Error(-404, "archive not found").dump();
  auto it = stats_.find(aid);
  if (it != stats_.end()) return Ok(it->second).dump();
  return Ok({{"aid", aid}, {"view", 0}, {"danmaku", 0}, {"reply", 0}, {"coin", 0}}).dump();
}

// File names share next_file_ with part cids, so each call also moves the next cid on. The owner
// is recorded for FileOwner.
std::string FakeArchiveState::UploadUrl(const Params& params, const std::string& upload_base) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!KeyOk(params)) return NotLoggedIn();
  const std::string name = "file_" + std::to_string(next_file_++);
  file_owners_[name] = Owner(params);
  return json({{"url", upload_base + "/upload?file=" + name}, {"file_name", name}}).dump();
}

// Requires a title and a positive typeid, and videos must be a non-empty JSON array of objects,
// each with a string filename. Each part's index defaults to 1 and its cid comes from next_file_.
// The new aid is sent back as a string.
std::string FakeArchiveState::Add(const Params& params) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!KeyOk(params)) return NotLoggedIn();
  Archive a;
  a.owner_key = Owner(params);
  a.mid = ToInt(Value(params, "mid"), 0);
  a.title = Value(params, "title");
  a.tags = Value(params, "tags");
  a.description = Value(params, "description");
  a.cover = Value(params, "cover");
  a.copyright = ToInt(Value(params, "copyright"), 0);
  a.type_id = ToInt(Value(params, "typeid"), -1);
  a.mission_id = params.count("mission_id") ? ToInt(Value(params, "mission_id"), 0) : 0;
  a.keywords_change = ToInt(Value(params, "keywords_change"), 0);
  if (a.title.empty() || a.type_id <= 0) return Error(21001, "title or type missing").dump();
  // Parsed without exceptions: invalid JSON becomes a discarded value, which is not an array and
  // so gives error 21002.
  json videos = json::parse(Value(params, "videos"), nullptr, false);
  if (!videos.is_array() || videos.empty()) return Error(21002, "no videos").dump();
  for (const json& v : videos) {
    if (!v.is_object() || !v.contains("filename") || !v["filename"].is_string())
      return Error(21003, "bad videos").dump();
    Part p;
    p.filename = v["filename"].get<std::string>();
    p.eptitle = v.value("eptitle", "");
    p.description = v.value("description", "");
    p.index = v.value("index", 1);
    p.cid = next_file_++;
    a.parts.push_back(p);
  }
  a.aid = next_aid_++;
  a.pubtime = NowText();
  const long long aid = a.aid;
  owners_[aid] = a.owner_key;
  archives_[aid] = std::move(a);
  return Ok({{"aid", std::to_string(aid)}}).dump();
}

// Only the submitted flag changes; the state stays as it was.
std::string FakeArchiveState::Submit(const Params& params) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string refusal;
  Archive* a = OwnArchive(params, "submit", &refusal);
  if (!a) return refusal;
  a->submitted = true;
  return Ok(nullptr).dump();
}

std::string FakeArchiveState::Edit(const Params& params) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string refusal;
  Archive* a = OwnArchive(params, "edit", &refusal);
  if (!a) return refusal;
  a->title = Value(params, "title");
  a->tags = Value(params, "tags");
  a->description = Value(params, "description");
  a->copyright = ToInt(Value(params, "copyright"), a->copyright);
  a->type_id = ToInt(Value(params, "typeid"), a->type_id);
  a->keywords_change = ToInt(Value(params, "keywords_change"), a->keywords_change);
  if (params.count("cover")) a->cover = Value(params, "cover");
  if (params.count("mission_id")) a->mission_id = ToInt(Value(params, "mission_id"), 0);
  ++a->edits;
  // Only an archive in the public's eye goes back to review: one never
  // submitted waits for its submission.
  if (a->submitted) a->state = -6;
  return Ok(nullptr).dump();
}

std::string FakeArchiveState::Delete(const Params& params) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string refusal;
  Archive* a = OwnArchive(params, "delete", &refusal);
  if (!a) return refusal;
  archives_.erase(a->aid);
  return Ok(nullptr).dump();
}

// Sets the part indexes from orders, a JSON array of {fn, index} objects with string values, one
// per part. A size mismatch, or a part whose filename is missing from orders, is counted in
// refused_orders_ and changes nothing. A malformed entry is refused without being counted. For a
// repeated fn the later index wins, and an unparseable index becomes 0.
std::string FakeArchiveState::UpdateIndex(const Params& params) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string refusal;
  Archive* a = OwnArchive(params, "part order", &refusal);
  if (!a) return refusal;
  json orders = json::parse(Value(params, "orders"), nullptr, false);
  if (!orders.is_array() || orders.size() != a->parts.size()) {
    ++refused_orders_[a->aid];
    return Error(21010, "orders do not match the parts").dump();
  }
  std::map<std::string, int> index_of;
  for (const json& o : orders) {
    if (!o.is_object() || !o.contains("fn") || !o["fn"].is_string() || !o.contains("index") ||
        !o["index"].is_string())
      return Error(21011, "bad orders").dump();
    index_of[o["fn"].get<std::string>()] = ToInt(o["index"].get<std::string>(), 0);
  }
  for (const Part& p : a->parts) {
    if (index_of.count(p.filename)) continue;
    ++refused_orders_[a->aid];
    return Error(21012, "unknown file").dump();
  }
  for (Part& p : a->parts) p.index = index_of[p.filename];
  return Ok(nullptr).dump();
}

// Appends the part to the stored list; its place in views follows its index, which defaults to 1.
std::string FakeArchiveState::PartAdd(const Params& params) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string refusal;
  Archive* a = OwnArchive(params, "part add", &refusal);
  if (!a) return refusal;
  Part p;
  p.filename = Value(params, "filename");
  p.eptitle = Value(params, "eptitle");
  p.description = Value(params, "description");
  p.index = ToInt(Value(params, "index"), 1);
  p.cid = next_file_++;
  if (p.filename.empty()) return Error(21020, "no file name").dump();
  a->parts.push_back(p);
  return Ok(nullptr).dump();
}

// Changes only the first part with this file name: eptitle and description are overwritten, and
// index is kept when absent or unparseable.
std::string FakeArchiveState::PartEdit(const Params& params) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string refusal;
  Archive* a = OwnArchive(params, "part edit", &refusal);
  if (!a) return refusal;
  const std::string filename = Value(params, "filename");
  for (Part& p : a->parts) {
    if (p.filename != filename) continue;
    p.eptitle = Value(params, "eptitle");
    p.description = Value(params, "description");
    p.index = ToInt(Value(params, "index"), p.index);
    return Ok(nullptr).dump();
  }
  return Error(21021, "part not found").dump();
}

// Removes the first part with this file name and leaves the other parts' indexes unchanged.
std::string FakeArchiveState::PartDelete(const Params& params) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string refusal;
  Archive* a = OwnArchive(params, "part delete", &refusal);
  if (!a) return refusal;
  const std::string filename = Value(params, "filename");
  auto it = std::find_if(a->parts.begin(), a->parts.end(),
                         [&](const Part& p) { return p.filename == filename; });
  if (it == a->parts.end()) return Error(21021, "part not found").dump();
  a->parts.erase(it);
  return Ok(nullptr).dump();
}

// Stores the picture under the next cover path and answers with its full URL on image_base_, which
// the /pictures/ route serves. The key is checked directly because it arrives as a multipart part,
// not in Params.
std::string FakeArchiveState::Cover(const std::string& access_key, const std::string& picture) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!key_checker_(access_key)) return NotLoggedIn();
  if (picture.empty()) return Error(21030, "no picture").dump();
  const std::string path = "/pictures/covers/cover_" + std::to_string(next_cover_++) + ".png";
  pictures_[path] = picture;
  return Ok(image_base_ + path).dump();
}

// Without an explicit md5, the digest of the current installer bytes is sent, so it matches
// setup.bin unless a test sets another value.
std::string FakeArchiveState::UpdateConfig(const std::string& base) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string md5 = update_.md5.empty() ? FakeSite::Md5Hex(update_.installer) : update_.md5;
  return json({{"code", 0},
               {"version", update_.version},
               {"infourl", base + "/winclient/uploader/lastest/notes.json"},
               {"exeurl", base + "/winclient/uploader/lastest/setup.bin"},
               {"md5", md5}})
      .dump();
}

// status carries the forced flag, and each feature becomes one {feature} object.
std::string FakeArchiveState::UpdateNotes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  json data = json::array();
  for (const std::string& f : update_.features) data.push_back({{"feature", f}});
  return json({{"code", 0}, {"status", update_.forced}, {"data", data}}).dump();
}

std::string FakeArchiveState::Installer() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return update_.installer;
}
