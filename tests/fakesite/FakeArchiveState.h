// The stand-in site's archive API, kept in memory: submitted archives with
// their parts, the event, partition and template lists, uploaded covers and
// the update configuration. Every endpoint operation takes the request's
// decoded parameters and returns the reply text; FakeArchiveRoutes wires them
// to addresses. Tests change review states and inject replies through the
// control operations. All operations are thread-safe.
#pragma once

#include <nlohmann/json.hpp>

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class FakeSite;

class FakeArchiveState {
 public:
  using Params = std::multimap<std::string, std::string>;

  // The state kept by the site (made on first use).
  static FakeArchiveState& Of(FakeSite& site);

  struct Part {
    std::string filename;
    std::string eptitle;
    std::string description;
    int index = 1;
    long long cid = 0;
  };

  struct Archive {
    long long aid = 0;  // archive ids may exceed an int
    std::string owner_key;  // owner (OwnerOf) of the access key that committed it
    int mid = 0;
    std::string title;
    std::string tags;
    std::string description;
    std::string cover;
    int copyright = 0;
    int type_id = 0;
    int mission_id = 0;
    int keywords_change = 0;
    int state = -30;
    bool submitted = false;
    std::string pubtime;
    std::vector<Part> parts;
    int edits = 0;  // edits of its texts the site took
  };

  struct UpdateSettings {
    std::string version = "1.2.2.4";
    std::string installer = "installer bytes";
    // empty: the MD5 of the installer in lower-case hex
    std::string md5;
    bool forced = false;
    std::vector<std::string> features = {"feature one", "feature two"};
    // The detached signature served beside the installer; empty: the site's
    // publisher signature over the installer. Not served when false.
    std::string signature;
    bool signature_served = true;
  };

  FakeArchiveState();

  // --- set-up and control (tests) ---
  // Decides whether an access key is accepted (default: any non-empty key).
  void SetKeyChecker(std::function<bool(const std::string&)> checker);
  // Who owns the archives committed with an access key (default: the key
  // itself, so that a new key starts with no archives).
  void SetOwnerOf(std::function<std::string(const std::string&)> owner_of);
  // Scheme and host the cover addresses handed out start with.
  void SetImageBase(const std::string& base);
  void SetMissions(nlohmann::json list);
  void SetTypes(nlohmann::json list);
  void SetTemplates(nlohmann::json list);
  // The templates of one owner (OwnerOf of their keys) in place of the
  // shared list.
  void SetTemplatesOf(const std::string& owner, nlohmann::json list);
  void SetUpdate(const UpdateSettings& update);
  UpdateSettings Update() const;
  // Adds an archive as if committed and submitted earlier; returns its aid.
  long long AddArchive(Archive archive);
  // The aid the next new archive gets (then counting up).
  void SetNextAid(long long aid);
  void SetState(long long aid, int state);
  std::optional<Archive> Find(long long aid) const;
  // What the member does on the site's own pages: changes an archive (the
  // change runs under the lock), or deletes it. False when there is none.
  bool ChangeArchive(long long aid, const std::function<void(Archive&)>& change);
  bool RemoveArchive(long long aid);
  std::vector<Archive> All() const;
  // A request to change an archive (its submission, edit, deletion, part
  // order, a part's add, edit or deletion) that came with an accepted key
  // of another owner than the one whose key committed the archive, also
  // after the archive went. The site refuses it; tests ask whether any came.
  struct ChangeWithOthersKey {
    std::string what;
    long long aid = 0;
    std::string archive_owner;
    std::string key_owner;
  };
  std::vector<ChangeWithOthersKey> ChangesWithOthersKeys() const;
  // The owner (OwnerOf) of the key an upload file name was handed to;
  // empty for a name the site never handed out.
  std::string FileOwner(const std::string& file_name) const;
  // Stores a picture the image CDN serves under the path.
  void PutPicture(const std::string& path, const std::string& bytes);
  std::optional<std::string> Picture(const std::string& path) const;
  // The next `times` requests to the path get this reply instead.
  void InjectReply(const std::string& path, const std::string& reply, int times = 1);
  std::optional<std::string> TakeInjectedReply(const std::string& path);
  // How many of them are still to come.
  std::size_t InjectedReplies(const std::string& path) const;
  // Those still to come are not given: the path answers as itself again.
  void ForgetInjectedReplies(const std::string& path);
  // Part orders of the archive refused for naming other files than it
  // holds, so far.
  int RefusedOrders(long long aid) const;
  // The next `times` requests to the path are carried out, then their
  // connection is cut before the reply: the client sees a transfer failure
  // while the site has done what was asked.
  void DropReply(const std::string& path, int times = 1);
  bool TakeDroppedReply(const std::string& path);
  // How many of them are still to come.
  std::size_t DroppedReplies(const std::string& path) const;
  // The next request to the path is carried out, and answered with this
  // reply instead of its own (a success that names no archive, say).
  void AnswerInstead(const std::string& path, const std::string& reply);
  std::optional<std::string> TakeAnswerInstead(const std::string& path);
  // How many of them are still to come.
  std::size_t AnswersInstead(const std::string& path) const;
  // The next search of that title (the member's own archives) is a broken
  // one: every page it is asked for reports more to come, listing an
  // archive of that title the site does not hold, the same one on every
  // page (`repeat`) or another each time, for `pages` pages. After them, or
  // once the search is asked from its first page again, it answers as
  // itself.
  void BreakSearch(const std::string& title, bool repeat, int pages);
  // Whether a broken search is armed or going on.
  bool SearchBroken() const;
  // The archives of that title, of every owner.
  std::vector<Archive> Titled(const std::string& title) const;
  // Statistics reply data for an archive (default: view/danmaku/reply/coin).
  void SetStat(long long aid, nlohmann::json data);
  // What the view of an archive leaves out of each part it lists: its state
  // text, its number (asked per archive; default: nothing).
  struct ViewGaps {
    bool part_states = false;
    bool part_numbers = false;
  };
  void SetViewGaps(std::function<ViewGaps(long long aid)> gaps);

  // What the site keeps across starts (FakeSiteState): the archives, the
  // counters of ids and names handed out, and the paths of the pictures.
  struct Kept {
    std::vector<Archive> archives;
    long long next_aid = 0;
    int next_file = 0;
    int next_cover = 0;
  };
  Kept Keep() const;
  void Restore(const Kept& kept);
  std::vector<std::string> PicturePaths() const;

  // --- endpoints: decoded parameters in, reply text out ---
  std::string MissionList(const Params& params);
  std::string TypeList(const Params& params);
  std::string Templates(const Params& params);
  std::string UserArchives(const Params& params);
  std::string Search(const Params& params);
  // The archive's details and parts, and whether it was submitted.
  std::string View(const Params& params);
  std::string Stat(const Params& params);
  std::string UploadUrl(const Params& params, const std::string& upload_base);
  std::string Add(const Params& params);
  std::string Submit(const Params& params);
  // An edit of a submitted archive sends it back to review (state -6).
  std::string Edit(const Params& params);
  std::string Delete(const Params& params);
  std::string UpdateIndex(const Params& params);
  std::string PartAdd(const Params& params);
  std::string PartEdit(const Params& params);
  std::string PartDelete(const Params& params);
  std::string Cover(const std::string& access_key, const std::string& picture);
  // The update configuration, naming addresses under `base`.
  std::string UpdateConfig(const std::string& base) const;
  std::string UpdateNotes() const;
  std::string Installer() const;

  static std::string Value(const Params& params, const std::string& key);

 private:
  bool KeyOk(const Params& params) const;
  std::string Owner(const Params& params) const;
  Archive* FindLocked(long long aid);
  // The caller's own archive named by "aid", or null with the refusal text;
  // `what` names the change asked for (see ChangesWithOthersKeys).
  Archive* OwnArchive(const Params& params, const char* what, std::string* refusal);
  static std::string NotLoggedIn();
  // A "data" list for an accepted key.
  std::string ListReply(const Params& params, const nlohmann::json& list);
  static nlohmann::json Error(int code, const std::string& message);
  static nlohmann::json ArchiveView(const Archive& a);

  mutable std::mutex mutex_;
  std::function<bool(const std::string&)> key_checker_;
  std::function<std::string(const std::string&)> owner_of_;
  std::string image_base_;
  nlohmann::json missions_;
  nlohmann::json types_;
  nlohmann::json templates_;
  std::map<std::string, nlohmann::json> templates_of_;
  std::map<std::string, std::string> file_owners_;
  std::map<long long, Archive> archives_;
  // The owner of every archive committed or added, gone or not.
  std::map<long long, std::string> owners_;
  std::vector<ChangeWithOthersKey> changes_with_others_keys_;
  std::map<long long, nlohmann::json> stats_;
  std::function<ViewGaps(long long)> view_gaps_;
  std::map<std::string, std::string> pictures_;
  std::map<std::string, std::deque<std::string>> injected_;
  std::map<std::string, int> dropped_;
  std::map<long long, int> refused_orders_;
  std::map<std::string, std::deque<std::string>> instead_;
  struct BrokenSearch {
    std::string title;
    bool repeat = false;
    int pages = 0;
    int given = 0;  // broken pages answered so far
  };
  std::optional<BrokenSearch> broken_search_;
  UpdateSettings update_;
  long long next_aid_ = 10000;
  int next_file_ = 1;
  int next_cover_ = 1;
};
