// The world of the state-machine test: a data folder, the stand-in site with
// two members, the real main window (made again after a "leave"), the
// random source of one seed and the numbered list of the steps taken.
//
// After every step the world settles: it runs the event loop until every
// request task but those the site holds has ended, no upload moves any more
// and nothing changes for a few polls, within a bound (a step that does not
// settle in time is a hang). Then it takes in what the user saw: the message
// boxes and notice cards, and which upload file name stands for which local
// file.
#pragma once

#include <QString>

class QObject;

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

class FakeSite;
class UiMainWindow;
class UiConfirmDialog;
namespace testutil {
class ScopedDataHome;
class ScopedSiteSettings;
}  // namespace testutil

// A sanitizer build runs two to three times slower.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kExploreSlowdown = 3;
#else
constexpr int kExploreSlowdown = 1;
#endif

struct ExploreMember {
  int mid;
  const char* name;
  const char* password;
  const char* uname;  // the name the title bar shows
  // Every text of this member's (files, titles, tags, templates) holds it.
  std::string Tag() const { return "m" + std::to_string(mid); }
};

// A message box or notice card the user saw.
struct ExploreShown {
  int step = 0;
  int mid = -1;  // member logged in when it was seen, -1 for none
  QString title;
  QString text;
  bool card = false;
  // Says that something the user asked for did not happen.
  bool failure = false;
  // Seen as it was shown, closed again before the step ended (counts only
  // as a failure told).
  bool in_passing = false;
};

class ExploreWorld {
 public:
  explicit ExploreWorld(std::uint64_t seed);
  ~ExploreWorld();
  ExploreWorld(const ExploreWorld&) = delete;
  ExploreWorld& operator=(const ExploreWorld&) = delete;

  // --- the seed's random choices ---
  // Each step draws from a stream of its own, made from the seed and the
  // step's number: a step left out of a run changes no other step's
  // choices (only what they find).
  void BeginStep(int number);
  int Pick(int n);  // 0 .. n-1
  bool Chance(int percent);
  // One of the items, null when there is none.
  template <typename T>
  T* Any(const std::vector<T*>& items) {
    return items.empty() ? nullptr : items[Pick(static_cast<int>(items.size()))];
  }

  // --- the steps taken ---
  // Describes the current step (the one BeginStep began).
  void Note(const std::string& text);
  // Adds to the current step's description.
  void AddToNote(const std::string& text);
  // The current step's number (steps left out of a run keep theirs).
  int StepNumber() const { return step_; }
  // The steps noted so far, with their numbers.
  const std::vector<std::pair<int, std::string>>& StepList() const { return steps_; }
  std::string StepsText() const;

  FakeSite& Site() { return *site_; }
  UiMainWindow* Window() const { return window_.get(); }
  QString DataDir() const;
  static const std::vector<ExploreMember>& Members();
  static const ExploreMember* MemberOf(int mid);
  // The member logged in now; null while logged out (or no window).
  const ExploreMember* Current() const;
  // The member whose database the store holds (the last one logged in on
  // this window); null before the first login.
  const ExploreMember* StoreMember() const;

  // A new video file of 1 to 3 MiB of random bytes for the member, named
  // after them.
  QString NewVideo(const ExploreMember& member);
  // MD5 (hex) of the bytes the file had when made; empty for a file not
  // made here.
  std::string LocalMd5(const std::string& path) const;
  // The local file an upload file name was seen standing for; empty when
  // never seen.
  std::string PathOfUpload(const std::string& file_name) const;

  // A new window on the data folder (with a network, so a remembered
  // automatic login logs in as at a start).
  void StartWindow();
  // Leaves the way the user does (the window's close button, "leave" in
  // the warnings) and destroys the window and the singletons, as the end
  // of the process would.
  void LeaveWindow();

  // Ends the client as a kill does: nothing is saved. The data folder is
  // kept as it is at this moment (a database write in progress is waited
  // for) and put back after the window and the singletons went; a request
  // the site holds is acted on (its answer lost) or never reaches it.
  void KillWindow();
  // Makes the next KillWindow a kill at the client's database write: the
  // data folder the next process finds is the one of the moment just
  // before the `writes`-th write transaction from now (if that many come
  // before the kill; else of the kill).
  void ArmKillAtWrite(int writes);
  // Whether that write came.
  bool KillAtWriteReached();

  // Runs the event loop until the world is still (see above); false with
  // the reason when the bound passes.
  bool Settle(std::string* why);
  // Takes in what shows now (message boxes are read and closed; notice
  // cards are read once and closed after a few steps) and the upload file
  // names of the stored parts.
  void Observe();
  // A message box the window shows (as it is shown).
  void SawBox(UiConfirmDialog* dialog);
  const std::vector<ExploreShown>& Shown() const { return shown_; }
  // Message boxes and cards first seen in this step.
  std::vector<ExploreShown> ShownThisStep() const;
  // Failures told to the member after the given step (only those `counts`
  // takes, when given).
  bool FailureToldSince(int mid, int step,
                        const std::function<bool(const QString&)>& counts = nullptr) const;

  // Closes every message box the window shows (the user read them).
  void CloseMessageBoxes();

  // --- reach: which states the steps met ---
  // Marks something that happened in the run (an answer lost, a kill ...):
  // the steps after it count as taken after it.
  void Mark(const std::string& what) { marks_.insert(what); }
  bool Marked(const std::string& what) const { return marks_.count(what) > 0; }
  // The kinds of state that hold now.
  std::vector<std::string> States() const;
  // Counts the action as taken in those states (over every run of the
  // program; PrintReach prints the table).
  static void CountAction(const std::string& action, const std::vector<std::string>& states);

 private:
  bool UploadsIdle() const;
  void DestroyWindow();

  std::uint64_t seed_;
  std::mt19937_64 random_;
  int step_ = 0;
  std::vector<std::pair<int, std::string>> steps_;
  std::unique_ptr<testutil::ScopedDataHome> home_;
  std::unique_ptr<FakeSite> site_;
  std::unique_ptr<testutil::ScopedSiteSettings> settings_;
  std::unique_ptr<UiMainWindow> window_;
  int store_mid_ = -1;
  int files_made_ = 0;
  std::map<std::string, std::string> md5_of_path_;
  std::map<std::string, std::string> path_of_upload_;
  std::vector<ExploreShown> shown_;
  // Sees each message box as it is shown: one the steps close again (the
  // details rebuilt, the window left) was seen all the same.
  std::unique_ptr<QObject> box_watcher_;
  // Notice cards seen, with the step they were first seen in.
  std::map<const void*, int> cards_seen_;
  std::set<std::string> marks_;
  // The paths the site held when a kill at a write was armed.
  std::set<std::string> held_before_kill_;
};

// Prints, for every action taken in this program, how often it met each
// kind of state: lines "explore-reach: ACTION|STATE|COUNT" (STATE "all":
// how often it was taken at all).
void PrintReach();
