#include "ExploreChecks.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <sstream>

#include <nlohmann/json.hpp>

#include "ExploreWorld.h"
#include "fakesite/FakeArchiveState.h"
#include "fakesite/FakeReplyGate.h"
#include "fakesite/FakeUploads.h"
#include "foundation/ArchiveStore.h"
#include "foundation/CurrentLogin.h"
#include "foundation/HeldArchives.h"
#include "lists/UiUploadVideoItem.h"
#include "foundation/EditorOpenFlag.h"
#include "lists/PartRowChain.h"
#include "lists/UiUploadVideoScrollWidget.h"
#include "lists/UiUploadedPanel.h"
#include "lists/UiUploadedVideoInfoWidget.h"
#include "lists/UiUploadedVideoScrollWidget.h"
#include "lists/UiUploadingPanel.h"
#include "lists/UiUploadingVideoWidget.h"
#include "shell/UiMainWindow.h"

namespace {

std::string OwnerOf(int mid) { return "mid:" + std::to_string(mid); }

// The site's refusal of a part order that names other files than the
// archive holds, as the user is told it.
bool IsOrderMismatch(const QString& text) {
  return text.contains(QString::fromUtf8("调整视频顺序失败")) ||
         text.contains(QLatin1String("orders do not match the parts")) ||
         text.contains(QLatin1String("unknown file"));
}

int MidOfOwner(const std::string& owner) {
  if (owner.rfind("mid:", 0) != 0) return -1;
  return std::atoi(owner.c_str() + 4);
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

std::string Join(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : ", ") + item;
  return out;
}

// The member tags (and shown names) in the text of members other than mid.
std::string ForeignIn(const std::string& text, int mid) {
  for (const ExploreMember& member : ExploreWorld::Members()) {
    if (member.mid == mid) continue;
    if (text.find(member.Tag()) != std::string::npos) return member.Tag();
    if (text.find(member.uname) != std::string::npos) return member.uname;
  }
  return std::string();
}

bool Complete(const FakeUploads::Kept& file) {
  return file.total > 0 && file.ranges.size() == 1 && file.ranges.begin()->first == 0 &&
         file.ranges.begin()->second >= file.total;
}

}  // namespace

ExploreChecks::ExploreChecks(ExploreWorld& world) : world_(world) {}

void ExploreChecks::ArchiveDeleted(int mid, qint64 archive_id) {
  Known& known = known_[{mid, archive_id}];
  known.deleted = true;
  for (const Part& part : known.last_seen.parts) NoteDeletedFile(mid, part.file_name, part.on_site);
}

void ExploreChecks::NoteDeletedFile(int mid, const std::string& file_name, bool on_site,
                                    bool of_copy) {
  if (on_site || file_name.empty()) return;
  // Published already (an answer the client never got): the deletion of
  // the local row does not take it back; a local copy's file whose add
  // went unanswered is taken out of the site's archive though.
  if (!of_copy)
    for (const FakeArchiveState::Archive& archive : FakeArchiveState::Of(world_.Site()).All())
      for (const FakeArchiveState::Part& part : archive.parts)
        if (archive.submitted && part.filename == file_name) return;
  deleted_files_[file_name] = {mid, world_.StepNumber()};
  deleted_told_from_[file_name] = world_.Shown().size();
}

void ExploreChecks::PartDeleted(int mid, qint64 archive_id, qint64 part_id,
                                const std::string& file_name, bool on_site) {
  const bool of_copy = ArchiveStore::GetInstance()->GetUgcInfo(archive_id).IsOnSite();
  NoteDeletedFile(mid, file_name, on_site, of_copy);
  if (of_copy) copy_part_deleted_at_[{mid, archive_id}] = world_.Shown().size();
  // A part of a local copy given another file that is not in yet still
  // stands for the file it replaces in the site's archive: that file goes
  // from there too.
  const videoInfo stored = ArchiveStore::GetInstance()->GetVideoInfo(part_id);
  if (of_copy && stored.upload.id == part_id)
    for (const std::string& replaced : stored.replaced_files)
      if (!replaced.empty() && replaced != stored.upload.filename)
        NoteDeletedFile(mid, replaced, false, true);
  for (auto it = page_deletions_.begin(); it != page_deletions_.end();)
    it = it->first.second == file_name ? page_deletions_.erase(it) : std::next(it);
  copy_titles_.erase(file_name);
  replaced_.erase({mid, part_id});
  // The archive may be committed without it before the step ends.
  auto known = known_.find({mid, archive_id});
  if (known == known_.end() || known->second.gone) return;
  std::vector<Part>& parts = known->second.last_seen.parts;
  parts.erase(std::remove_if(parts.begin(), parts.end(),
                             [part_id](const Part& part) { return part.id == part_id; }),
              parts.end());
}

void ExploreChecks::PartAdded(int mid, qint64 archive_id, const std::string& path) {
  auto known = known_.find({mid, archive_id});
  if (known == known_.end() || known->second.gone) return;
  // A new part is titled after its file; a file is refused as the same
  // video when a part has that title and that size (a part retitled since
  // no longer keeps its own file out).
  const QFileInfo file(QString::fromStdString(path));
  const std::string title = file.completeBaseName().toStdString();
  for (const Part& stored : known->second.last_seen.parts)
    if (stored.title == title && QFileInfo(QString::fromStdString(stored.path)).size() == file.size())
      return;
  Part part;
  part.path = path;
  part.title = title;
  part.index = static_cast<int>(known->second.last_seen.parts.size()) + 1;
  known->second.last_seen.parts.push_back(part);
}

void ExploreChecks::PartReplaced(int mid, qint64 archive_id, qint64 part_id,
                                 const std::string& old_file_name, bool old_on_site,
                                 const std::string& path) {
  for (auto it = page_deletions_.begin(); it != page_deletions_.end();)
    it = it->first.second == old_file_name ? page_deletions_.erase(it) : std::next(it);
  // The old file is one the user deleted.
  NoteDeletedFile(mid, old_file_name, old_on_site);
  copy_titles_.erase(old_file_name);
  replaced_[{mid, part_id}] = path;
  // The new file starts uploading, whether the old one was paused or not.
  paused_[{mid, part_id}] = false;
  auto known = known_.find({mid, archive_id});
  if (known == known_.end() || known->second.gone) return;
  for (Part& part : known->second.last_seen.parts) {
    if (part.id != part_id) continue;
    part.path = path;
    part.file_name.clear();
    part.on_site = false;
    part.title = QFileInfo(QString::fromStdString(path)).completeBaseName().toStdString();
  }
}

void ExploreChecks::WebChanged(qint64 aid, const std::vector<std::string>& removed, int owner_mid,
                               const std::string& title_before) {
  web_titles_before_.insert({owner_mid, title_before});
  web_changed_[aid] = world_.StepNumber();
  web_stale_.insert(aid);
  web_removed_.insert(removed.begin(), removed.end());
}

void ExploreChecks::TitleConfirmed(int mid, qint64 archive_id, const std::string& title) {
  // Only an archive of the member's that is stored (an editor left open
  // from another login names another member's archive).
  auto known = KnownNow(mid, archive_id);
  if (known == known_.end()) return;
  NoteSiteTitle(mid, known->second.last_seen.aid);
  known->second.confirmed_title = title;
  known->second.confirmed_step = world_.StepNumber();
}

void ExploreChecks::TitleTypedUnsent(int mid, qint64 archive_id, const std::string& title) {
  unsent_titles_[title] = {mid, archive_id};
}

void ExploreChecks::SubmitConfirmed(int mid, qint64 archive_id) {
  for (auto it = unsent_titles_.begin(); it != unsent_titles_.end();)
    it = it->second == Key{mid, archive_id} ? unsent_titles_.erase(it) : std::next(it);
  auto known = KnownNow(mid, archive_id);
  if (known == known_.end()) return;
  known->second.confirmed_step = world_.StepNumber();
}

std::map<ExploreChecks::Key, ExploreChecks::Known>::iterator ExploreChecks::KnownNow(
    int mid, qint64 archive_id) {
  auto known = known_.find({mid, archive_id});
  if (known != known_.end() && !known->second.gone) return known;
  // One made in this very step (a local copy the user confirms at once) is
  // read from the store now, as the check after the step would.
  const std::map<qint64, Archive> stored = ReadStore(mid);
  auto entry = stored.find(archive_id);
  if (entry == stored.end()) return known_.end();
  Known& made = known_[{mid, archive_id}];
  made = Known();
  made.seen_step = world_.StepNumber();
  made.last_seen = entry->second;
  NoteSiteTitle(mid, made.last_seen.aid);
  return known_.find({mid, archive_id});
}

void ExploreChecks::NoteSiteTitle(int mid, qint64 aid) {
  if (!ugcInfo::IsSiteAid(aid)) return;
  if (const auto archive = FakeArchiveState::Of(world_.Site()).Find(aid))
    page_titles_before_.insert({mid, archive->title});
}

void ExploreChecks::PartPaused(int mid, qint64 part_id, bool paused) {
  paused_[{mid, part_id}] = paused;
}

void ExploreChecks::Expect(const std::string& key, Expectation expectation) {
  expectation.step = world_.StepNumber();
  page_changed_[expectation.aid] = expectation.step;
  expectations_[key] = std::move(expectation);
}

void ExploreChecks::LocalPartRetitled(const std::string& file_name) {
  if (!file_name.empty()) expectations_.erase("part edit " + file_name);
}

void ExploreChecks::LocalTitleTyped(int mid, qint64 archive_id) {
  const std::map<qint64, Archive> stored = ReadStore(mid);
  const auto local = stored.find(archive_id);
  if (local == stored.end()) return;
  const qint64 aid = SiteAidOf(local->second, mid);
  if (aid != -1) expectations_.erase("edit " + std::to_string(aid));
}

void ExploreChecks::CopyPartRetitled(int mid, qint64 archive_id, const std::string& file_name,
                                     const std::string& title) {
  copy_titles_[file_name] = {mid, archive_id, title, world_.StepNumber(), world_.Shown().size()};
}

void ExploreChecks::LocalOrderChanged(const std::vector<std::string>& file_names) {
  order_changed_step_ = world_.StepNumber();
  SeeLocalArchives();
  FakeArchiveState& site = FakeArchiveState::Of(world_.Site());
  for (auto it = expectations_.begin(); it != expectations_.end();) {
    bool shared = false;
    const auto archive = it->first.rfind("order ", 0) == 0 ? site.Find(it->second.aid)
                                                          : std::nullopt;
    if (archive)
      for (const FakeArchiveState::Part& part : archive->parts)
        shared |= std::find(file_names.begin(), file_names.end(), part.filename) !=
                  file_names.end();
    it = shared ? expectations_.erase(it) : std::next(it);
  }
}

void ExploreChecks::SiteFileGiven(qint64 aid, const std::string& path,
                                  const std::string& replaced_file) {
  page_given_[aid].insert(path);
  if (!replaced_file.empty()) page_replaced_[aid].insert(replaced_file);
  // The local archive that took the file (a commit of it may go on with
  // the site's archive and leave within this step) is seen holding it.
  SeeLocalArchives();
}

void ExploreChecks::FileOffered(const std::string& path, bool taken) {
  if (!taken) not_taken_.push_back(path);
}

std::string ExploreChecks::CheckOfferedFiles() {
  const std::vector<std::string> not_taken = std::move(not_taken_);
  not_taken_.clear();
  // A box or a notice says why (a request of the archive is on its way,
  // the file is refused, the archive does not hold the part).
  if (not_taken.empty() || !world_.ShownThisStep().empty()) return std::string();
  return "the file " + Quoted(not_taken.front()) +
         " given on the submitted page was not taken, and the user was not told";
}

bool ExploreChecks::Waiting(const std::string& path, const std::string& key,
                            const std::string& value) const {
  for (const FakeReplyGate::Params& params : FakeReplyGate::Of(world_.Site()).WaitingParams(path))
    for (const auto& param : params)
      if (param.first == key && param.second == value) return true;
  return false;
}

namespace {

// The details of the submitted page show the archive now.
UiUploadedVideoInfoWidget* DetailsOf(ExploreWorld& world, qint64 aid) {
  UiMainWindow* window = world.Window();
  if (!window || !world.Current()) return nullptr;
  UiUploadedPanel* page = window->UploadedPanel();
  if (!page->IsDetailShown() || page->Details()->ArchiveInfo().aid != aid) return nullptr;
  return page->Details();
}

std::vector<std::string> ShownFiles(UiUploadedVideoInfoWidget* details) {
  std::vector<std::string> files;
  for (const videoInfo& part : details->PartList()->CollectVideoInfos())
    files.push_back(part.upload.filename);
  return files;
}

std::vector<std::string> SiteOrder(const FakeArchiveState::Archive& archive) {
  std::vector<FakeArchiveState::Part> parts = archive.parts;
  std::stable_sort(parts.begin(), parts.end(),
                   [](const FakeArchiveState::Part& l, const FakeArchiveState::Part& r) {
                     return l.index < r.index;
                   });
  std::vector<std::string> files;
  for (const FakeArchiveState::Part& part : parts) files.push_back(part.filename);
  return files;
}

}  // namespace

void ExploreChecks::SiteEditConfirmed(int mid, qint64 aid, const std::string& title) {
  page_titles_[{mid, title}] = world_.StepNumber();
  if (const auto before = FakeArchiveState::Of(world_.Site()).Find(aid))
    page_titles_before_.insert({mid, before->title});
  auto& edits = edits_[aid];
  edits.first.insert(title);
  edits.second = world_.StepNumber();
  FakeArchiveState* site = &FakeArchiveState::Of(world_.Site());
  const std::string aid_text = std::to_string(aid);
  Expectation expectation;
  expectation.mid = mid;
  expectation.aid = aid;
  expectation.what = "edit of archive " + aid_text + " to the title " + Quoted(title);
  expectation.holds = [site, aid, title] {
    const auto archive = site->Find(aid);
    return !archive || archive->title == title;
  };
  expectation.pending = [this, aid_text] { return Waiting("/api/archive/edit", "aid", aid_text); };
  Expect("edit " + aid_text, std::move(expectation));
}

void ExploreChecks::SitePartEditConfirmed(int mid, qint64 aid, const std::string& file_name,
                                          const std::string& title) {
  copy_titles_.erase(file_name);
  FakeArchiveState* site = &FakeArchiveState::Of(world_.Site());
  Expectation expectation;
  expectation.mid = mid;
  expectation.aid = aid;
  expectation.what = "edit of the part " + file_name + " of archive " + std::to_string(aid) +
                     " to the title " + Quoted(title);
  expectation.holds = [site, aid, file_name, title] {
    const auto archive = site->Find(aid);
    if (!archive) return true;
    for (const FakeArchiveState::Part& part : archive->parts)
      if (part.filename == file_name) return part.eptitle == title;
    return true;
  };
  expectation.pending = [this, file_name] {
    return Waiting("/api/archive/video/edit", "filename", file_name);
  };
  Expect("part edit " + file_name, std::move(expectation));
}

void ExploreChecks::SiteOrderConfirmed(int mid, qint64 aid, const std::vector<std::string>& files) {
  order_changed_step_ = world_.StepNumber();
  FakeArchiveState* site = &FakeArchiveState::Of(world_.Site());
  const std::string aid_text = std::to_string(aid);
  Expectation expectation;
  expectation.mid = mid;
  expectation.aid = aid;
  expectation.what = "order " + Join(files) + " of archive " + aid_text;
  expectation.holds = [site, aid, files] {
    const auto archive = site->Find(aid);
    if (!archive) return true;
    const std::vector<std::string> order = SiteOrder(*archive);
    // Parts added or deleted since (a local copy's new file put after
    // them): the parts both name keep the user's order among them.
    const auto among = [](const std::vector<std::string>& from,
                          const std::vector<std::string>& names) {
      std::vector<std::string> kept;
      for (const std::string& name : from)
        if (std::find(names.begin(), names.end(), name) != names.end()) kept.push_back(name);
      return kept;
    };
    return among(order, files) == among(files, order);
  };
  expectation.pending = [this, aid, aid_text, files] {
    if (Waiting("/api/archive/updateIndex", "aid", aid_text)) return true;
    // Rows still sliding into the user's order send it once they are
    // there, shown or not (the user may have gone to another page).
    UiMainWindow* window = world_.Window();
    if (window && world_.Current()) {
      UiUploadedVideoInfoWidget* rows_of = window->UploadedPanel()->Details();
      if (rows_of->ArchiveInfo().aid == aid && !rows_of->PartList()->OrderSettled(aid))
        return true;
    }
    UiUploadedVideoInfoWidget* details = DetailsOf(world_, aid);
    return details && ShownFiles(details) == files;
  };
  expectation.files = files;
  Expect("order " + aid_text, std::move(expectation));
}

void ExploreChecks::SitePartDeleteConfirmed(int mid, qint64 aid, const std::string& file_name) {
  page_deleted_[{aid, file_name}] = {mid, world_.StepNumber()};
  page_deletions_.erase({aid, file_name});
  for (const auto& entry : ReadStore(mid)) {
    const Archive& record = entry.second;
    if (record.aid != aid && record.added_aid != aid) continue;
    for (const Part& part : record.parts) {
      if (part.file_name != file_name) continue;
      page_deletions_[{aid, file_name}] = {mid, entry.first, world_.StepNumber(),
                                           CurrentLogin::Logins()};
      orders_before_page_deletion_[{mid, entry.first}] = {DistinctOrder(record.parts),
                                                          world_.StepNumber()};
      // A local copy that loses the part owes its order from then on, as
      // after a part deleted from its row: a failure told before (the failed
      // add of that part, say) excuses nothing.
      if (ugcInfo::IsSiteAid(record.aid))
        copy_part_deleted_at_[{mid, entry.first}] = world_.Shown().size();
    }
  }
  FakeArchiveState* site = &FakeArchiveState::Of(world_.Site());
  Expectation expectation;
  expectation.mid = mid;
  expectation.aid = aid;
  expectation.what = "deletion of the part " + file_name + " of archive " + std::to_string(aid);
  expectation.holds = [site, aid, file_name] {
    const auto archive = site->Find(aid);
    if (!archive) return true;
    for (const FakeArchiveState::Part& part : archive->parts)
      if (part.filename == file_name) return false;
    return true;
  };
  expectation.pending = [this, aid, file_name] {
    if (Waiting("/api/archive/video/del", "filename", file_name)) return true;
    UiUploadedVideoInfoWidget* details = DetailsOf(world_, aid);
    if (!details) return false;
    const std::vector<std::string> shown = ShownFiles(details);
    return std::find(shown.begin(), shown.end(), file_name) != shown.end();
  };
  Expect("part deletion " + file_name, std::move(expectation));
}

void ExploreChecks::SiteArchiveDeleteConfirmed(int mid, qint64 aid) {
  FakeArchiveState* site = &FakeArchiveState::Of(world_.Site());
  const std::string aid_text = std::to_string(aid);
  Expectation expectation;
  expectation.mid = mid;
  expectation.aid = aid;
  expectation.what = "deletion of archive " + aid_text;
  expectation.holds = [site, aid] { return !site->Find(aid); };
  expectation.pending = [this, aid, aid_text] {
    return Waiting("/api/archive/del", "aid", aid_text) || DetailsOf(world_, aid) != nullptr;
  };
  Expect("deletion " + aid_text, std::move(expectation));
}

// What the user did within a step (a drag, say) is what they left in the
// local archives, should one of them leave the page, or the client end,
// before the step is over.
void ExploreChecks::SeeLocalArchives() {
  for (const ExploreMember& member : ExploreWorld::Members())
    for (const auto& entry : ReadStore(member.mid)) {
      auto known = known_.find({member.mid, entry.first});
      if (known != known_.end() && !known->second.gone) known->second.last_seen = entry.second;
    }
}

void ExploreChecks::Killing() { NoteOrdersCutShort(); }

void ExploreChecks::Leaving() {
  NoteOrdersCutShort();
  SeeLocalArchives();
  sliding_at_leave_.clear();
  for (const auto& entry : expectations_)
    if (entry.first.rfind("order ", 0) == 0 && !entry.second.holds() && entry.second.pending())
      sliding_at_leave_.push_back(entry.first);
  order_refusals_at_leave_ =
      FakeArchiveState::Of(world_.Site()).InjectedReplies("/api/archive/updateIndex");
}

void ExploreChecks::Left() {
  last_leave_step_ = world_.StepNumber();
  // A part order still sliding is sent as the client leaves; one naming
  // other files than the site's archive holds by then (a local copy's new
  // file went in meanwhile) is refused, and its answer finds nobody to tell.
  FakeArchiveState& site = FakeArchiveState::Of(world_.Site());
  for (const std::string& key : sliding_at_leave_) {
    auto it = expectations_.find(key);
    if (it == expectations_.end() || it->second.holds()) continue;
    const auto archive = site.Find(it->second.aid);
    const std::vector<std::string> order = archive ? SiteOrder(*archive) : it->second.files;
    if (std::set<std::string>(order.begin(), order.end()) !=
        std::set<std::string>(it->second.files.begin(), it->second.files.end()))
      expectations_.erase(it);
  }
  // A part order still sliding is sent as the client leaves; when the site
  // refused one then, its answer found nobody to tell.
  if (FakeArchiveState::Of(world_.Site()).InjectedReplies("/api/archive/updateIndex") >=
      order_refusals_at_leave_)
    return;
  for (const std::string& key : sliding_at_leave_) {
    auto it = expectations_.find(key);
    if (it != expectations_.end() && !it->second.holds()) expectations_.erase(it);
  }
}

void ExploreChecks::SiteRefused() { refused_step_ = world_.StepNumber(); }

void ExploreChecks::AnswerLost(const std::string& path) {
  lost_step_ = world_.StepNumber();
  if (path == "/api/archive/video/del") lost_deletion_step_ = world_.StepNumber();
}

void ExploreChecks::KeylessCommitEnded(int mid, qint64 archive_id) {
  keyless_.push_back({mid, archive_id, world_.StepNumber()});
}

std::string ExploreChecks::CheckKeylessCommits() {
  const std::vector<Keyless> keyless = std::move(keyless_);
  keyless_.clear();
  for (const Keyless& commit : keyless)
    if (!world_.FailureToldSince(commit.mid, commit.step - 1))
      return "the commit of archive " + std::to_string(commit.archive_id) + " of member " +
             std::to_string(commit.mid) + " started without the login's key in step " +
             std::to_string(commit.step) + " and ended, and the user was not told it failed";
  return std::string();
}

std::vector<std::string> ExploreChecks::DistinctOrder(const std::vector<Part>& parts) {
  std::vector<Part> sorted = parts;
  std::sort(sorted.begin(), sorted.end(),
            [](const Part& a, const Part& b) { return a.index < b.index; });
  std::vector<std::string> files;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    if (i > 0 && sorted[i].index == sorted[i - 1].index) return {};
    files.push_back(sorted[i].file_name);
  }
  return files;
}

std::string ExploreChecks::CheckKeptPartOrders() {
  UiMainWindow* window = world_.Window();
  const ExploreMember* member = world_.StoreMember();
  for (auto it = kept_part_orders_.begin(); it != kept_part_orders_.end();) {
    const Key key = it->first;
    const std::vector<std::string> before = it->second.first;
    const int step = it->second.second;
    // The user's own order since, or an end of the client, says nothing of
    // the part put back.
    if (!window || !member || member->mid != key.first || !world_.Current() ||
        std::max({order_changed_step_, last_kill_step_, last_leave_step_}) >= step) {
      it = kept_part_orders_.erase(it);
      continue;
    }
    // Rows still sliding write their numbers as they settle.
    bool sliding = window->RowsToRestore() > 0;
    for (UiUploadingVideoWidget* row :
         window->UploadingPanel()->findChildren<UiUploadingVideoWidget*>())
      if (row->GetArchiveId() == key.second)
        if (const PartRowChain* chain = row->FileList()->findChild<PartRowChain*>())
          sliding = sliding || chain->Animating();
    if (sliding) {
      ++it;
      continue;
    }
    it = kept_part_orders_.erase(it);
    const std::map<qint64, Archive> stored = ReadStore(key.first);
    const auto record = stored.find(key.second);
    if (record == stored.end()) continue;
    const std::vector<std::string> now = DistinctOrder(record->second.parts);
    // The files both orders hold, in each.
    std::vector<std::string> was;
    std::vector<std::string> is;
    for (const std::string& file : before)
      if (std::find(now.begin(), now.end(), file) != now.end()) was.push_back(file);
    for (const std::string& file : now)
      if (std::find(before.begin(), before.end(), file) != before.end()) is.push_back(file);
    if (!now.empty() && was == is) continue;
    std::ostringstream out;
    out << "a part deleted on the submitted page in step " << step
        << " came back into the local record " << key.second
        << " when the site refused the deletion, but the record's parts are now numbered";
    for (const Part& part : record->second.parts)
      out << " " << part.file_name << " (" << part.index << ")";
    out << ", ordered before as " << Join(before);
    return out.str();
  }
  return std::string();
}

std::string ExploreChecks::CheckPageDeletionsKept() {
  const ExploreMember* current = world_.Current();
  const ExploreMember* member = world_.StoreMember();
  FakeArchiveState& site = FakeArchiveState::Of(world_.Site());
  for (auto it = page_deletions_.begin(); it != page_deletions_.end();) {
    const qint64 aid = it->first.first;
    const std::string file = it->first.second;
    const PageDeletion deletion = it->second;
    // Its answer is still to come.
    if (Waiting("/api/archive/video/del", "filename", file)) {
      ++it;
      continue;
    }
    it = page_deletions_.erase(it);
    // The answer found no window of that login to take it; the member
    // changed the archive on the web since.
    const auto web = web_changed_.find(aid);
    if (!world_.Window() || !current || current->mid != deletion.mid || !member ||
        member->mid != deletion.mid || CurrentLogin::Logins() != deletion.logins ||
        std::max(last_kill_step_, last_leave_step_) >= deletion.step ||
        (web != web_changed_.end() && web->second >= deletion.step))
      continue;
    // Its answer (or that of a deletion sent again after it) was lost: the
    // part stays out, and the site may hold the file still. Then the client
    // goes on taking it out: a deletion of it waits at the site, or the
    // member's store keeps it to send, unless the site was made to refuse
    // since (a refusal after which the file is still there is told).
    const bool lost = lost_deletion_step_ >= deletion.step;
    const auto archive = site.Find(aid);
    if (!archive || std::none_of(archive->parts.begin(), archive->parts.end(),
                                 [&](const FakeArchiveState::Part& part) {
                                   return part.filename == file;
                                 }))
      continue;
    const std::map<qint64, Archive> stored = ReadStore(deletion.mid);
    const auto record = stored.find(deletion.record);
    if (record == stored.end()) continue;
    if (std::any_of(record->second.parts.begin(), record->second.parts.end(),
                    [&](const Part& part) { return part.file_name == file; })) {
      const auto before = orders_before_page_deletion_.find({deletion.mid, deletion.record});
      if (before != orders_before_page_deletion_.end() &&
          before->second.second == deletion.step && !before->second.first.empty())
        kept_part_orders_[{deletion.mid, deletion.record}] = before->second;
      continue;
    }
    if (lost) {
      if (std::max(refused_step_, spoiled_step_) >= deletion.step) continue;
      const std::vector<PartWithdrawal> kept = ArchiveStore::GetInstance()->PartWithdrawals();
      if (std::any_of(kept.begin(), kept.end(), [&](const PartWithdrawal& withdrawal) {
            return withdrawal.aid == aid && withdrawal.file_name == file;
          }))
        continue;
      return "the answer of the deletion of the part " + file +
             " the user deleted on the submitted page in step " + std::to_string(deletion.step) +
             " was lost; the site's archive " + std::to_string(aid) +
             " still holds the file, its local record " + std::to_string(deletion.record) +
             " no longer, and the client no longer goes on to take it out";
    }
    return "the part " + file + " the user deleted on the submitted page in step " +
           std::to_string(deletion.step) + " is still in the site's archive " +
           std::to_string(aid) + ", but no longer in its local record " +
           std::to_string(deletion.record) + ", which held it";
  }
  return std::string();
}

std::string ExploreChecks::CheckGoneArchiveWithdrawals() {
  if (CurrentLogin::Logins() != logins_seen_) {
    logins_seen_ = CurrentLogin::Logins();
    login_step_ = world_.StepNumber();
  }
  const ExploreMember* current = world_.Current();
  const ExploreMember* member = world_.StoreMember();
  if (!world_.Window() || !current || !member || current->mid != member->mid) return std::string();
  FakeArchiveState& site = FakeArchiveState::Of(world_.Site());
  std::set<qint64> gone;
  for (const PartWithdrawal& kept : ArchiveStore::GetInstance()->PartWithdrawals())
    if (ugcInfo::IsSiteAid(kept.aid) && !site.Find(kept.aid)) gone.insert(kept.aid);
  for (auto it = withdrawals_of_gone_.begin(); it != withdrawals_of_gone_.end();)
    it = gone.count(it->first) ? std::next(it) : withdrawals_of_gone_.erase(it);
  // A login since it went sent the withdrawal, and its answer came (nothing
  // waits at the site), unless the site was made to refuse or lose
  // something since that login.
  const bool answered = FakeReplyGate::Of(world_.Site()).WaitingTotal() == 0;
  for (qint64 aid : gone) {
    const auto seen = withdrawals_of_gone_.emplace(aid, CurrentLogin::Logins()).first;
    if (!answered || seen->second >= CurrentLogin::Logins() ||
        std::max({refused_step_, lost_step_, spoiled_step_}) >= login_step_)
      continue;
    return "a deleted file of archive " + std::to_string(aid) +
           ", which the site no longer has, is still kept to be taken out of it after a login "
           "that sent it";
  }
  return std::string();
}

void ExploreChecks::Killed() {
  last_kill_step_ = world_.StepNumber();
  // What showed before the kill went with the window.
  not_taken_.clear();
  for (const ExploreMember& member : ExploreWorld::Members()) {
    const std::map<qint64, Archive> stored = ReadDatabase(member.mid);
    for (auto& entry : known_) {
      if (entry.first.first != member.mid || entry.second.gone) continue;
      auto found = stored.find(entry.first.second);
      // An archive gone from the files left before the kill: the next
      // check judges it.
      if (found == stored.end()) continue;
      entry.second.last_seen = found->second;
      entry.second.confirmed_title.clear();
    }
    // A retitle not saved is lost with the process.
    for (auto it = copy_titles_.begin(); it != copy_titles_.end();) {
      const auto copy = stored.find(it->second.archive_id);
      bool lost = false;
      if (it->second.mid == member.mid && copy != stored.end()) {
        lost = true;
        for (const Part& part : copy->second.parts)
          lost = lost && !(part.file_name == it->first && part.title == it->second.title);
      }
      it = lost ? copy_titles_.erase(it) : std::next(it);
    }
    for (const auto& entry : stored) {
      for (const Part& part : entry.second.parts) {
        // A pause or start not saved is lost with the process.
        paused_[{member.mid, part.id}] = part.paused;
        // So is a deletion not yet written: the part is back. A part the
        // site's archive holds is not that one: a deleted file is one the
        // site did not have for that row, and a local copy made since of
        // the site's archive (the withdrawal kept it, given a file on the
        // submitted page) lists the site's file under the same name.
        auto deleted = deleted_files_.find(part.file_name);
        if (!part.file_name.empty() && !part.on_site && deleted != deleted_files_.end() &&
            deleted->second.first == member.mid)
          deleted_files_.erase(deleted);
      }
    }
  }
  // Changes on the submitted page that were not on the site yet: sent or
  // not, their answers never came.
  for (auto it = expectations_.begin(); it != expectations_.end();)
    it = it->second.reached > 0 || it->second.holds() ? std::next(it) : expectations_.erase(it);
}

std::map<qint64, ExploreChecks::Archive> ExploreChecks::ReadStore(int mid) const {
  const ExploreMember* store_member = world_.StoreMember();
  if (!world_.Window() || !store_member || store_member->mid != mid) return ReadDatabase(mid);
  std::map<qint64, Archive> archives;
  ArchiveStore* store = ArchiveStore::GetInstance();
  for (const auto& entry : store->GetAllUgcInfo()) {
    Archive archive;
    archive.id = entry.first;
    archive.aid = entry.second.aid;
    archive.title = entry.second.title;
    for (const std::string& tag : entry.second.tag) archive.tags += tag + ",";
    archive.description = entry.second.description;
    archive.added_aid = entry.second.added_aid;
    archive.outcome_unknown = entry.second.commit_outcome_unknown;
    archive.sent_files = entry.second.sent_files;
    for (const videoInfo& stored : store->GetVideosOfUgc(entry.first)) {
      Part part;
      part.id = stored.upload.id;
      part.file_name = stored.upload.filename;
      part.title = stored.eptitle;
      part.path = QString::fromStdWString(stored.upload.filepath).toStdString();
      part.index = stored.index_order;
      part.on_site = stored.IsOnSite();
      part.paused = stored.upload.paused;
      part.finished = stored.upload.finished;
      archive.parts.push_back(part);
    }
    archives[archive.id] = archive;
  }
  return archives;
}

int ExploreChecks::KeptWithdrawals(int mid) const {
  const std::string path =
      (world_.DataDir() + "/" + QString::number(mid) + "/ugc_info.db").toStdString();
  try {
    SQLite::Database db(path, SQLite::OPEN_READONLY);
    SQLite::Statement count(db, "SELECT count(*) FROM withdrawal");
    return count.executeStep() ? count.getColumn(0).getInt() : 0;
  } catch (const SQLite::Exception&) {
    return 0;
  }
}

std::map<qint64, ExploreChecks::Archive> ExploreChecks::ReadDatabase(int mid) const {
  std::map<qint64, Archive> archives;
  const std::string path =
      (world_.DataDir() + "/" + QString::number(mid) + "/ugc_info.db").toStdString();
  try {
    SQLite::Database db(path, SQLite::OPEN_READONLY);
    SQLite::Statement archive_rows(
        db, "SELECT id, aid, title, tag, description, forward, round, reserved FROM archive");
    while (archive_rows.executeStep()) {
      Archive archive;
      archive.id = archive_rows.getColumn(0).getInt64();
      archive.aid = archive_rows.getColumn(1).isNull() ? -1 : archive_rows.getColumn(1).getInt64();
      archive.title = archive_rows.getColumn(2).getString();
      archive.tags = archive_rows.getColumn(3).getString();
      archive.description = archive_rows.getColumn(4).getString();
      archive.added_aid = archive_rows.getColumn(5).isNull() ? -1 : archive_rows.getColumn(5).getInt64();
      archive.outcome_unknown = archive_rows.getColumn(6).getInt() != 0;
      const nlohmann::json sent =
          nlohmann::json::parse(archive_rows.getColumn(7).getString(), nullptr, false);
      if (sent.is_object() && sent.contains("files") && sent["files"].is_array())
        for (const nlohmann::json& file : sent["files"])
          if (file.is_string()) archive.sent_files.push_back(file.get<std::string>());
      archives[archive.id] = archive;
    }
    SQLite::Statement part_rows(
        db,
        "SELECT id, tree_id, eptitle, filepath, filename, state, index_order, paused, finished "
        "FROM archive_video");
    while (part_rows.executeStep()) {
      auto it = archives.find(part_rows.getColumn(1).getInt64());
      if (it == archives.end()) continue;
      Part part;
      part.id = part_rows.getColumn(0).getInt64();
      part.title = part_rows.getColumn(2).getString();
      part.path = part_rows.getColumn(3).getString();
      part.file_name = part_rows.getColumn(4).getString();
      const std::string state = part_rows.getColumn(5).getString();
      part.on_site = !state.empty() && state != kVideoLocalState;
      part.index = part_rows.getColumn(6).getInt();
      part.paused = part_rows.getColumn(7).getInt() != 0;
      part.finished = part_rows.getColumn(8).getInt() != 0;
      it->second.parts.push_back(part);
    }
  } catch (const SQLite::Exception&) {
    // No database yet: the member never logged in.
  }
  return archives;
}

std::string ExploreChecks::Check(const std::function<bool(const std::string&)>& known,
                                 std::string* check) {
  std::string first;
  const auto note = [&](const char* name, const std::string& broken) {
    if (!first.empty() || broken.empty() || (known && known(broken))) return;
    first = broken;
    if (check) *check = name;
  };
  using Const = std::string (ExploreChecks::*)() const;
  static const std::pair<const char*, Const> kChecks[] = {
      {"site archives", &ExploreChecks::CheckSiteArchives},
      {"deleted files", &ExploreChecks::CheckDeletedFiles},
      {"rows", &ExploreChecks::CheckRows},
      {"part numbers", &ExploreChecks::CheckPartNumbers},
      {"members", &ExploreChecks::CheckMembers},
      {"keys", &ExploreChecks::CheckKeys},
      {"window texts", &ExploreChecks::CheckWindowTexts},
      {"cards", &ExploreChecks::CheckCards},
      {"files", &ExploreChecks::CheckFiles},
      {"details", &ExploreChecks::CheckDetails},
      {"paused", &ExploreChecks::CheckPaused},
      {"replaced files", &ExploreChecks::CheckReplacedFiles},
      {"early orders", &ExploreChecks::CheckEarlyOrders},
      {"one local archive", &ExploreChecks::CheckOneLocalArchive},
      {"page-deleted parts", &ExploreChecks::CheckPageDeletedParts},
      {"unsent titles", &ExploreChecks::CheckUnsentTitles},
  };
  NoteUnsettledCopies();
  NoteArmedSpoils();
  NoteRefusedOrders();
  note("what the user saw", seen_wrong_);
  seen_wrong_.clear();
  note("offered files", CheckOfferedFiles());
  note("keyless commits", CheckKeylessCommits());
  note("page deletions kept", CheckPageDeletionsKept());
  note("kept part orders", CheckKeptPartOrders());
  note("withdrawals of gone archives", CheckGoneArchiveWithdrawals());
  for (const auto& entry : kChecks) note(entry.first, (this->*entry.second)());
  note("settled copies", CheckSettledCopies());
  note("expectations", CheckExpectations());
  note("local archives", CheckLocalArchives());
  return first;
}

void ExploreChecks::Saw(const std::string& wrong) {
  if (seen_wrong_.empty()) seen_wrong_ = wrong;
}

bool ExploreChecks::Superseded(const Expectation& expectation) const {
  if (world_.FailureToldSince(expectation.mid, expectation.step)) return true;
  auto web = web_changed_.find(expectation.aid);
  if (web != web_changed_.end() && web->second >= expectation.step) return true;
  for (const auto& entry : known_) {
    const Known& known = entry.second;
    if (known.last_seen.aid != expectation.aid) continue;
    // A commit of the local archive confirmed later keeps a part order set
    // on the submitted page (the local archive takes it): only an order
    // set on the uploading page undoes it (see LocalOrderChanged).
    const bool order = expectation.what.rfind("order ", 0) == 0;
    if (known.seen_step > expectation.step ||
        (!order && known.confirmed_step > expectation.step))
      return true;
  }
  return false;
}

std::string ExploreChecks::CheckExpectations() {
  const ExploreMember* current = world_.Current();
  for (auto it = expectations_.begin(); it != expectations_.end();) {
    Expectation& expectation = it->second;
    const bool holds = expectation.holds();
    if (expectation.reached > 0) {
      // Once on the site, it stays there until the user asks otherwise.
      if (holds) {
        ++it;
        continue;
      }
      if (Superseded(expectation)) {
        it = expectations_.erase(it);
        continue;
      }
      return "the user's " + expectation.what + " (step " + std::to_string(expectation.step) +
             ") reached the site by step " + std::to_string(expectation.reached) +
             " and was undone since, though the user asked for nothing else";
    }
    if (holds) {
      expectation.reached = world_.StepNumber();
      ++it;
      continue;
    }
    const bool pending = expectation.pending();
    // A member who left before the answer is not asked about it again. A
    // refusal answered at once is told in the step that sent the request.
    const bool gone = !current || current->mid != expectation.mid;
    // Nor is one the site may have refused when the client was left or
    // killed before it could tell the user: held and refused, or met by a
    // refusal armed in an earlier step.
    const int refused = std::max(refused_step_, spoiled_step_);
    const bool untold_refusal = refused >= expectation.step &&
                                std::max(last_kill_step_, last_leave_step_) >= refused;
    if ((gone && !pending) ||
        (!pending && (untold_refusal ||
                      world_.FailureToldSince(expectation.mid, expectation.step - 1)))) {
      it = expectations_.erase(it);
      continue;
    }
    if (!pending) {
      return "the user's " + expectation.what + " (step " + std::to_string(expectation.step) +
             ") is not on the site, not on its way, not shown, and the user was not told";
    }
    ++it;
  }
  return std::string();
}

std::string ExploreChecks::CheckDetails() const {
  UiMainWindow* window = world_.Window();
  const ExploreMember* current = world_.Current();
  UiUploadedPanel* page = window && current ? window->UploadedPanel() : nullptr;
  UiUploadedVideoInfoWidget* details = page ? page->Details() : nullptr;
  const bool showing = details && page->IsDetailShown() && details->HasView();
  const qint64 aid = showing ? details->ArchiveInfo().aid : -1;
  // Details shown again after a change on the web show it.
  for (auto it = web_stale_.begin(); it != web_stale_.end();)
    it = *it == aid ? std::next(it) : web_stale_.erase(it);
  if (!showing || web_stale_.count(aid)) return std::string();
  const auto on_site = FakeArchiveState::Of(world_.Site()).Find(aid);
  if (!on_site) return std::string();
  const std::string aid_text = std::to_string(aid);
  // Once nothing of the part order is on its way (no view, no order, no
  // slide) and the parts are the site's, they show in the site's order.
  UiUploadedVideoScrollWidget* list = details->PartList();
  const std::vector<std::string> files = ShownFiles(details);
  const std::vector<std::string> order = SiteOrder(*on_site);
  auto changed = page_changed_.find(aid);
  // The commit of a local archive on its way that goes on with the site's
  // archive (the one an earlier commit added, or of unknown outcome, that
  // looks for it first) asks for the details again at its end.
  bool commit_on_its_way = false;
  for (const auto& entry : ArchiveStore::GetInstance()->GetAllUgcInfo()) {
    const ugcInfo& local = entry.second;
    if (!HeldArchives::Contains(entry.first) || local.IsOnSite()) continue;
    bool goes_on = local.added_aid == aid;
    if (local.commit_outcome_unknown)
      for (const FakeArchiveState::Part& part : on_site->parts)
        goes_on |= std::find(local.sent_files.begin(), local.sent_files.end(), part.filename) !=
                   local.sent_files.end();
    commit_on_its_way |= goes_on;
  }
  if (files != order && !commit_on_its_way && !Waiting("/api/archive/view", "aid", aid_text) &&
      !Waiting("/api/archive/updateIndex", "aid", aid_text) && !list->Chain()->Animating() &&
      list->OrderSettled(aid) &&
      std::set<std::string>(files.begin(), files.end()) ==
          std::set<std::string>(order.begin(), order.end()) &&
      !world_.FailureToldSince(current->mid, changed == page_changed_.end() ? 0 : changed->second))
    return "the details of archive " + aid_text + " show the parts in the order " + Join(files) +
           "; the site holds " + Join(order) + " and nothing of the order is on its way";
  const std::string shown = details->TitleLabel()->text().toStdString();
  if (shown == on_site->title) return std::string();
  // A reload on its way brings the site's title; so does the end of a
  // commit going on with the archive whose later requests wait (its edit
  // went through).
  for (const char* path : {"/api/archive/view", "/api/archive/submit", "/api/archive/updateIndex",
                           "/api/archive/video/add", "/api/archive/video/del"})
    if (Waiting(path, "aid", aid_text)) return std::string();
  // So does the view asked once the user's part order, still sliding into
  // place or on its way, is answered: a view arriving before then is set
  // aside whole, as its parts may be in the old order.
  if (!list->OrderSettled(aid)) return std::string();
  // So does the answer of a commit on its way that goes on with it (also a
  // local copy's).
  if (commit_on_its_way) return std::string();
  for (const auto& entry : ArchiveStore::GetInstance()->GetAllUgcInfo())
    if ((entry.second.aid == aid || entry.second.added_aid == aid ||
         entry.second.commit_outcome_unknown) &&
        HeldArchives::Contains(entry.first))
      return std::string();
  auto edits = edits_.find(aid);
  if (edits != edits_.end() && edits->second.first.count(shown) &&
      (Waiting("/api/archive/edit", "aid", aid_text) ||
       world_.FailureToldSince(current->mid, edits->second.second - 1)))
    return std::string();
  return "the details of archive " + aid_text + " show the title " + Quoted(shown) +
         "; the site holds " + Quoted(on_site->title) + " and no edit to it is on its way";
}

std::string ExploreChecks::CheckReplacedFiles() const {
  // A part the user gave another file names it from then on, also in a
  // client killed and started again.
  const ExploreMember* member = world_.StoreMember();
  if (!world_.Window() || !member) return std::string();
  ArchiveStore* store = ArchiveStore::GetInstance();
  for (const auto& entry : replaced_) {
    if (entry.first.first != member->mid) continue;
    const videoInfo part = store->GetVideoInfo(entry.first.second);
    if (part.upload.id != entry.first.second) continue;
    const std::string path = QString::fromStdWString(part.upload.filepath).toStdString();
    if (path != entry.second)
      return "part " + std::to_string(part.upload.id) + " names the file " + Quoted(path) +
             "; the user gave it " + Quoted(entry.second);
  }
  return std::string();
}

std::string ExploreChecks::CheckPageDeletedParts() const {
  const ExploreMember* member = world_.StoreMember();
  if (!world_.Window() || !member) return std::string();
  // The archive's local copy, or the local archive an earlier commit added
  // it for (whose next commit would add the part again).
  for (const auto& entry : ReadStore(member->mid)) {
    const Archive& local = entry.second;
    const bool copy = ugcInfo::IsSiteAid(local.aid);
    const qint64 aid = SiteAidOf(local, member->mid);
    if (aid == -1) continue;
    const auto on_site = FakeArchiveState::Of(world_.Site()).Find(aid);
    if (!on_site) continue;
    for (const Part& part : local.parts) {
      const auto deleted = page_deleted_.find({aid, part.file_name});
      if ((copy && !part.on_site) || part.file_name.empty() || deleted == page_deleted_.end() ||
          deleted->second.first != member->mid)
        continue;
      const int step = deleted->second.second;
      // The answer of the deletion may have found no client to take it, or
      // been lost; the member may have changed the archive on the web.
      const auto web = web_changed_.find(aid);
      if (std::max({last_kill_step_, last_leave_step_, lost_step_}) >= step ||
          (web != web_changed_.end() && web->second >= step))
        continue;
      bool there = false;
      for (const FakeArchiveState::Part& held : on_site->parts)
        there |= held.filename == part.file_name;
      if (there || Waiting("/api/archive/video/del", "filename", part.file_name)) continue;
      return std::string(copy ? "the local copy " : "the local archive ") +
             std::to_string(entry.first) + " of archive " + std::to_string(aid) +
             " still holds the part " + part.file_name +
             " the user deleted on the submitted page in step " + std::to_string(step) +
             ", which the site's archive no longer holds";
    }
  }
  return std::string();
}

bool ExploreChecks::FailureToldAfter(int mid, std::size_t from,
                                     const std::function<bool(const QString&)>& counts) const {
  const std::vector<ExploreShown>& shown = world_.Shown();
  for (std::size_t i = from; i < shown.size(); ++i) {
    if (!shown[i].failure || (shown[i].mid != mid && shown[i].mid != -1)) continue;
    if (counts && !counts(shown[i].text)) continue;
    // A box seen as it was shown before, still open as its step ends, is
    // read again then: not a new one.
    bool again = false;
    for (std::size_t j = 0; j < from && j < shown.size() && !again; ++j)
      again = shown[j].in_passing && !shown[i].in_passing && shown[j].step == shown[i].step &&
              shown[j].title == shown[i].title && shown[j].text == shown[i].text;
    if (!again) return true;
  }
  return false;
}

std::string ExploreChecks::CheckSettledCopies() const {
  // With every answer given that concerns it (none waits at the site for
  // its archive), a local copy of a site archive whose files are all up has
  // sent its parts and order, and the order's answer took it off the page:
  // one left is stuck, unless the user was told of a failure, can retry, or
  // has its editor open. (A failure told since the copy last waited for a
  // file may be its order's.)
  UiMainWindow* window = world_.Window();
  const ExploreMember* current = world_.Current();
  if (!window || !current || window->RowsToRestore() > 0 || EditorOpenFlag)
    return std::string();
  // What waits at the site: the aids named, and whether anything waits that
  // names none and may still concern a copy (the submitted list). The upload
  // of a file, the templates and the commit of a new archive concern no copy
  // whose files are all up.
  const FakeReplyGate& gate = FakeReplyGate::Of(world_.Site());
  std::set<std::string> waiting_aids;
  bool waiting_unnamed = false;
  if (!ending_)
    for (const std::string& path : gate.WaitingPaths())
      for (const FakeReplyGate::Params& params : gate.WaitingParams(path)) {
        bool named = false;
        for (const auto& param : params)
          if (param.first == "aid") {
            waiting_aids.insert(param.second);
            named = true;
          }
        waiting_unnamed |= !named && path != "/get_vupload_url" && path != "/api/atp/all" &&
                           path != "/api/archive/add";
      }
  if (waiting_unnamed) return std::string();
  ArchiveStore* store = ArchiveStore::GetInstance();
  for (const auto& entry : store->GetAllUgcInfo()) {
    const ugcInfo& archive = entry.second;
    if (!archive.IsOnSite() || !FakeArchiveState::Of(world_.Site()).Find(archive.aid)) continue;
    if (waiting_aids.count(std::to_string(archive.aid))) continue;
    const auto unsettled = unsettled_step_.find({current->mid, entry.first});
    // The site refuses a part order that names other files than its archive
    // holds. Unless the site was made to refuse or lose a request, or the
    // member changed the archive on the web, since the copy was made, such a
    // refusal is the copy's own fault (a file it left in the site's archive
    // or took out too soon), not a failure that excuses it.
    const auto seen = known_.find({current->mid, entry.first});
    const int made = seen == known_.end() ? 0 : seen->second.seen_step;
    const auto web = web_changed_.find(archive.aid);
    bool made_to_fail = std::max({refused_step_, lost_step_, spoiled_step_}) >= made ||
                        (web != web_changed_.end() && web->second >= made);
    // Nor when the copy holds a file the member removed on the web: its
    // view of the archive was asked for before that.
    for (const videoInfo& part : store->GetVideosOfUgc(entry.first))
      made_to_fail = made_to_fail || web_removed_.count(part.upload.filename) > 0;
    const auto counts = [made_to_fail](const QString& text) {
      return made_to_fail || !IsOrderMismatch(text);
    };
    // Only a failure told after an order cut short by the client's end.
    bool told_after_cut = true;
    const auto cut = order_cut_at_.find({current->mid, entry.first});
    if (cut != order_cut_at_.end()) {
      told_after_cut = false;
      const std::vector<ExploreShown>& shown = world_.Shown();
      for (std::size_t i = cut->second; i < shown.size(); ++i)
        told_after_cut = told_after_cut || (shown[i].failure && shown[i].mid == current->mid &&
                                            counts(shown[i].text));
    }
    // Nor one told before the user deleted a part of the copy (the failed
    // add of that part, say): the copy owes its order from then on.
    const auto deleted = copy_part_deleted_at_.find({current->mid, entry.first});
    if (deleted != copy_part_deleted_at_.end())
      told_after_cut = told_after_cut && FailureToldAfter(current->mid, deleted->second, counts);
    if (told_after_cut &&
        world_.FailureToldSince(current->mid,
                                unsettled == unsettled_step_.end() ? 0 : unsettled->second, counts))
      continue;
    // A copy that owes the site its texts since its edit was refused or
    // lost on the way (the user told) stays for them to go again.
    const auto owed = owed_step_.find({current->mid, entry.first});
    if (archive.edit_owed && owed != owed_step_.end() &&
        world_.FailureToldSince(current->mid, owed->second - 1))
      continue;
    const std::vector<videoInfo> parts = store->GetVideosOfUgc(entry.first);
    if (parts.empty() || !store->IsUgcUploadFinished(entry.first)) continue;
    bool retry = false;
    for (UiUploadingVideoWidget* row :
         window->UploadingPanel()->findChildren<UiUploadingVideoWidget*>())
      if (row->GetArchiveId() == entry.first)
        for (UiUploadVideoItem* item : row->FileList()->Items())
          retry |= !item->RetryButton()->isHidden();
    if (retry) continue;
    std::ostringstream out;
    out << "the local copy " << entry.first << " of archive " << archive.aid
        << " has every file up and nothing on its way, yet stays:";
    for (const videoInfo& part : parts)
      out << " " << part.upload.filename << (part.IsOnSite() ? " (on the site)" : " (not added)");
    return out.str();
  }
  return std::string();
}

void ExploreChecks::NoteArmedSpoils() {
  static const char* const kPaths[] = {
      "/api/archive/add",         "/api/archive/submit",    "/api/archive/edit",
      "/api/archive/updateIndex", "/api/archive/video/add", "/api/archive/video/edit",
      "/api/archive/video/del",   "/api/archive/del"};
  const FakeArchiveState& site = FakeArchiveState::Of(world_.Site());
  bool armed = false;
  for (const char* path : kPaths)
    armed |= site.InjectedReplies(path) > 0 || site.DroppedReplies(path) > 0 ||
             site.AnswersInstead(path) > 0;
  // One armed at the last check may have come in this step.
  if (armed || spoil_armed_) spoiled_step_ = world_.StepNumber();
  spoil_armed_ = armed;
}

void ExploreChecks::NoteUnsettledCopies() {
  const ExploreMember* member = world_.StoreMember();
  if (!world_.Window() || !member) return;
  ArchiveStore* store = ArchiveStore::GetInstance();
  for (const auto& entry : store->GetAllUgcInfo()) {
    if (!entry.second.IsOnSite()) continue;
    const Key key{member->mid, entry.first};
    // The edits of the copy's archive the site took: the copy's own, taken
    // while it owes its texts, leaves it owing nothing, unless that edit's
    // answer was lost (the user told in that step). One the user sent from
    // the submitted page meanwhile may be the one taken.
    int taken = 0;
    if (const auto on_site = FakeArchiveState::Of(world_.Site()).Find(entry.second.aid))
      taken = on_site->edits;
    const auto edits = edits_taken_.find(key);
    bool took_edit = edits != edits_taken_.end() && taken > edits->second;
    edits_taken_[key] = taken;
    const auto owed = owed_step_.find(key);
    const auto page = page_changed_.find(entry.second.aid);
    if (owed != owed_step_.end() && page != page_changed_.end() && page->second >= owed->second)
      took_edit = false;
    if (!entry.second.edit_owed)
      owed_step_.erase(key);
    else if (owed == owed_step_.end() || took_edit)
      owed_step_[key] = world_.StepNumber();
    bool settled = store->IsUgcUploadFinished(entry.first);
    for (const videoInfo& part : store->GetVideosOfUgc(entry.first)) settled &= part.IsOnSite();
    if (!settled) unsettled_step_[{member->mid, entry.first}] = world_.StepNumber();
  }
}

void ExploreChecks::NoteOrdersCutShort() {
  const ExploreMember* member = world_.StoreMember();
  UiMainWindow* window = world_.Window();
  if (!window || !member) return;
  for (const auto& entry : ArchiveStore::GetInstance()->GetAllUgcInfo())
    if (entry.second.IsOnSite() && window->IsCommitInFlight(entry.first))
      order_cut_at_[{member->mid, entry.first}] = world_.Shown().size();
}

void ExploreChecks::NoteRefusedOrders() {
  orders_refused_now_.clear();
  const FakeArchiveState& site = FakeArchiveState::Of(world_.Site());
  for (const FakeArchiveState::Archive& archive : site.All()) {
    const int refused = site.RefusedOrders(archive.aid);
    int& seen = orders_refused_seen_[archive.aid];
    if (refused > seen) orders_refused_now_.insert(archive.aid);
    seen = refused;
  }
}

std::string ExploreChecks::CheckEarlyOrders() const {
  // The site refuses a part order that names other files than its archive
  // holds. A local copy's order names its new files: it goes once the site
  // has added them all, never while the addition of one waits there; and
  // it leaves out a part deleted on the submitted page: it goes once that
  // deletion is answered, never while it waits there.
  const ExploreMember* member = world_.StoreMember();
  if (!world_.Window() || !member) return std::string();
  // A refusal the site was made to give this step says nothing of it.
  if (std::max(refused_step_, spoiled_step_) >= world_.StepNumber()) return std::string();
  for (const ExploreShown& shown : world_.ShownThisStep()) {
    // The site's reason, or the client's own words when the site gave none
    // it reads.
    if (!IsOrderMismatch(shown.text)) continue;
    // Only the copy whose own order the site refused: the words name no
    // archive, and another copy's order may have met another fault.
    for (const auto& entry : ArchiveStore::GetInstance()->GetAllUgcInfo()) {
      const qint64 aid = entry.second.aid;
      if (!ugcInfo::IsSiteAid(aid) || !orders_refused_now_.count(aid)) continue;
      const bool adding = Waiting("/api/archive/video/add", "aid", std::to_string(aid));
      if (!adding && !Waiting("/api/archive/video/del", "aid", std::to_string(aid))) continue;
      return "the part order of the local copy " + std::to_string(entry.first) + " of archive " +
             std::to_string(aid) + " went while " +
             (adding ? "the addition of one of its files"
                     : "a part deletion sent on the submitted page") +
             " waited at the site: the site refused it with " + Quoted(shown.text.toStdString());
    }
  }
  return std::string();
}

qint64 ExploreChecks::SiteAidOf(const Archive& local, int mid) const {
  if (ugcInfo::IsSiteAid(local.aid)) return local.aid;
  if (ugcInfo::IsSiteAid(local.added_aid)) return local.added_aid;
  if (!local.outcome_unknown) return -1;
  qint64 aid = -1;
  for (const FakeArchiveState::Archive& archive : FakeArchiveState::Of(world_.Site()).All()) {
    if (archive.owner_key != OwnerOf(mid)) continue;
    for (const FakeArchiveState::Part& part : archive.parts)
      if (std::find(local.sent_files.begin(), local.sent_files.end(), part.filename) !=
          local.sent_files.end())
        aid = archive.aid;
  }
  return aid;
}

std::string ExploreChecks::CheckOneLocalArchive() const {
  // A site archive has one local archive at most: its local copy, or the
  // one an earlier commit added it for (or may have: a commit of unknown
  // outcome whose files it holds). A second would upload beside it, and the
  // part order of each would leave out the other's parts.
  const ExploreMember* member = world_.StoreMember();
  if (!world_.Window() || !member) return std::string();
  std::map<qint64, qint64> local_of;
  for (const auto& entry : ReadStore(member->mid)) {
    const qint64 aid = SiteAidOf(entry.second, member->mid);
    if (aid == -1) continue;
    const auto added = local_of.emplace(aid, entry.first);
    if (added.second) continue;
    return "the local archives " + std::to_string(added.first->second) + " and " +
           std::to_string(entry.first) + " of member " + std::to_string(member->mid) +
           " both belong to the site's archive " + std::to_string(aid);
  }
  return std::string();
}

std::string ExploreChecks::CheckPaused() const {
  const ExploreMember* current = world_.Current();
  if (!world_.Window() || !current) return std::string();
  for (const auto& entry : ArchiveStore::GetInstance()->GetAllVideoInfo()) {
    const videoInfo& part = entry.second;
    if (part.IsOnSite() || part.upload.finished) continue;
    auto intent = paused_.find({current->mid, entry.first});
    const bool paused = intent != paused_.end() && intent->second;
    if (part.upload.paused == paused) continue;
    return "part " + std::to_string(entry.first) + " " + Quoted(part.eptitle) + " is stored " +
           (part.upload.paused ? "paused" : "running") + " though the user left it " +
           (paused ? "paused" : "running");
  }
  return std::string();
}

std::string ExploreChecks::CheckSiteArchives() const {
  const std::vector<FakeArchiveState::Archive> all = FakeArchiveState::Of(world_.Site()).All();
  std::map<std::string, long long> archive_of_file;
  for (const FakeArchiveState::Archive& archive : all) {
    for (const FakeArchiveState::Part& part : archive.parts) {
      auto seen = archive_of_file.find(part.filename);
      if (seen == archive_of_file.end()) {
        archive_of_file[part.filename] = archive.aid;
        continue;
      }
      std::ostringstream out;
      if (seen->second == archive.aid)
        out << "the site's archive " << archive.aid << " " << Quoted(archive.title)
            << " holds the file " << part.filename << " twice";
      else
        out << "the file " << part.filename << " is in the site's archives " << seen->second
            << " and " << archive.aid << ": an archive reached the site twice";
      return out.str();
    }
  }
  const auto view_of_members_archive_waits = [&](int mid) {
    for (const FakeArchiveState::Archive& other : all)
      if (MidOfOwner(other.owner_key) == mid &&
          Waiting("/api/archive/view", "aid", std::to_string(other.aid)))
        return true;
    // A look-up views each archive a search of the title listed, and a
    // broken search lists archives the site does not have: a view of one
    // of those waiting is the look-up on its way as well.
    for (const FakeReplyGate::Params& params :
         FakeReplyGate::Of(world_.Site()).WaitingParams("/api/archive/view"))
      for (const auto& param : params) {
        if (param.first != "aid") continue;
        const bool on_site = std::any_of(all.begin(), all.end(), [&](const auto& archive) {
          return std::to_string(archive.aid) == param.second;
        });
        if (!on_site) return true;
      }
    return false;
  };
  // An archive the site holds but has not published is known to its member.
  std::vector<FakeReplyGate::Params> submits =
      FakeReplyGate::Of(world_.Site()).WaitingParams("/api/archive/submit");
  for (const FakeArchiveState::Archive& archive : all) {
    if (archive.submitted) continue;
    bool on_its_way = false;
    for (const FakeReplyGate::Params& params : submits)
      for (const auto& param : params)
        if (param.first == "aid" && param.second == std::to_string(archive.aid)) on_its_way = true;
    if (on_its_way) continue;
    const int mid = MidOfOwner(archive.owner_key);
    bool known = false;
    for (const auto& entry : ReadStore(mid)) {
      if (entry.second.aid == archive.aid || entry.second.added_aid == archive.aid) known = true;
      // An earlier commit of unknown outcome: the next one looks for it.
      if (entry.second.outcome_unknown)
        for (const FakeArchiveState::Part& site_part : archive.parts)
          for (const std::string& sent : entry.second.sent_files)
            if (sent == site_part.filename) known = true;
      for (const Part& part : entry.second.parts)
        for (const FakeArchiveState::Part& site_part : archive.parts)
          if (!part.file_name.empty() && part.file_name == site_part.filename) known = true;
    }
    if (known || told_undeleted_.count(archive.aid)) continue;
    // The user deleted the archive it was added for: it is withdrawn from
    // the site (or its withdrawal is on its way, or the user was told it
    // failed, or another member is logged in and the member's database
    // keeps the withdrawal for their next login; a client that ended takes
    // it up as it starts).
    int deleted_in = 0;
    bool all_deleted = !archive.parts.empty();
    for (const FakeArchiveState::Part& part : archive.parts) {
      auto deleted = deleted_files_.find(part.filename);
      if (deleted == deleted_files_.end() || deleted->second.first != mid) {
        all_deleted = false;
        continue;
      }
      deleted_in = std::max(deleted_in, deleted->second.second);
    }
    if (deleted_in > 0) {
      const ExploreMember* current = world_.Current();
      if (!all_deleted || Waiting("/api/archive/del", "aid", std::to_string(archive.aid)) ||
          ((!current || current->mid != mid) && KeptWithdrawals(mid) > 0) ||
          // The withdrawal looks at the archive first.
          Waiting("/api/archive/view", "aid", std::to_string(archive.aid)) ||
          // Or, retitled on the web, looks for it among the member's
          // newest archives, viewing them one by one (or views those a
          // search of its title listed).
          (KeptWithdrawals(mid) > 0 && view_of_members_archive_waits(mid)) ||
          !FakeReplyGate::Of(world_.Site()).WaitingParams("/api/archive/all").empty())
        continue;
      if (world_.FailureToldSince(mid, deleted_in - 1)) {
        // Told, the user deletes it among the submitted ones, or works on
        // it there: a file given to it there changes its files, not that.
        told_undeleted_.insert(archive.aid);
        continue;
      }
      std::ostringstream out;
      out << "the site still holds archive " << archive.aid << " " << Quoted(archive.title)
          << " of member " << mid << ", never submitted, whose files the user deleted by step "
          << deleted_in << ": it was not withdrawn";
      return out.str();
    }
    std::ostringstream out;
    out << "the site holds archive " << archive.aid << " " << Quoted(archive.title) << " of member "
        << mid << ", never submitted, and that member's client knows nothing of it";
    return out.str();
  }
  return std::string();
}

std::string ExploreChecks::CheckDeletedFiles() const {
  for (const FakeArchiveState::Archive& archive : FakeArchiveState::Of(world_.Site()).All()) {
    // An archive that is not submitted is seen by nobody.
    if (!archive.submitted) continue;
    for (const FakeArchiveState::Part& part : archive.parts) {
      auto deleted = deleted_files_.find(part.filename);
      if (deleted == deleted_files_.end()) continue;
      // Its withdrawal is on its way; or kept, cut by the client's end, for
      // the member's next login (checked again then).
      if (Waiting("/api/archive/video/del", "filename", part.filename)) continue;
      const ExploreMember* current = world_.Current();
      if (!current || current->mid != deleted->second.first) continue;
      // A part order refused since tells of no failure of the deletion when
      // the site was not made to refuse or lose anything since: the file
      // left there made the order a mismatch.
      const bool made_to_fail = std::max(refused_step_, lost_step_) >= deleted->second.second;
      const auto counts = [made_to_fail](const QString& text) {
        return made_to_fail || (!text.contains(QString::fromUtf8("调整视频顺序失败")) &&
                                !text.contains(QLatin1String("orders do not match the parts")));
      };
      if (world_.FailureToldSince(deleted->second.first, deleted->second.second, counts) ||
          ToldInDeletionStep(part.filename, counts))
        continue;
      // An earlier commit's answer was lost (or its submission refused): the
      // archive is still on the uploading page as the user left it, and its
      // next commit brings the site's archive to it first.
      if (NextCommitGoesOnWith(deleted->second.first, archive.aid, part.filename)) continue;
      std::ostringstream out;
      out << "the file " << part.filename << " deleted by the user in step "
          << deleted->second.second << " before the site had it is in the site's archive "
          << archive.aid << " " << Quoted(archive.title) << ", and the user was not told";
      return out.str();
    }
  }
  return std::string();
}

bool ExploreChecks::ToldInDeletionStep(const std::string& file,
                                       const std::function<bool(const QString&)>& counts) const {
  auto deleted = deleted_files_.find(file);
  auto from = deleted_told_from_.find(file);
  if (deleted == deleted_files_.end() || from == deleted_told_from_.end()) return false;
  // Only boxes seen as they were shown after the deletion: one shown before
  // it (the add's own failure, say) and still open at the step's end is
  // seen again then.
  const std::vector<ExploreShown>& shown = world_.Shown();
  for (std::size_t i = from->second; i < shown.size(); ++i)
    if (shown[i].in_passing && shown[i].failure && shown[i].step == deleted->second.second &&
        (shown[i].mid == deleted->second.first || shown[i].mid == -1) && counts(shown[i].text))
      return true;
  return false;
}

bool ExploreChecks::NextCommitGoesOnWith(int mid, qint64 aid, const std::string& file) const {
  for (const auto& entry : ReadStore(mid)) {
    const Archive& local = entry.second;
    if (local.added_aid == aid) return true;
    if (local.outcome_unknown &&
        std::find(local.sent_files.begin(), local.sent_files.end(), file) != local.sent_files.end())
      return true;
  }
  return false;
}

std::string ExploreChecks::CheckLocalArchives() {
  for (const ExploreMember& member : ExploreWorld::Members()) {
    const std::map<qint64, Archive> stored = ReadStore(member.mid);
    for (const auto& entry : stored) {
      Known& known = known_[{member.mid, entry.first}];
      if (known.gone) {
        // The same local id again (another database file would not do
        // that): a new archive.
        known = Known();
      }
      if (known.seen_step == 0) {
        known.seen_step = world_.StepNumber();
        NoteSiteTitle(member.mid, entry.second.aid);
      }
      known.last_seen = entry.second;
      // What the user typed last is stored now.
      if (known.confirmed_title == entry.second.title) known.confirmed_title.clear();
    }
    for (auto& entry : known_) {
      if (entry.first.first != member.mid || entry.second.gone) continue;
      if (stored.count(entry.first.second)) continue;
      entry.second.gone = true;
      order_cut_at_.erase(entry.first);
      if (entry.second.deleted) continue;
      const std::string broken = CheckGone(member.mid, entry.second);
      if (!broken.empty()) return broken;
      const std::string titles = CheckCopyPartTitles(member.mid, entry.second);
      if (!titles.empty()) return titles;
    }
  }
  return std::string();
}

std::string ExploreChecks::CheckGone(int mid, const Known& known) const {
  const Archive& last = known.last_seen;
  if (world_.FailureToldSince(mid, known.confirmed_step)) return std::string();
  // A part last seen before its address came is known by its bytes; one
  // that never went up (a file refused, not added) is no part of it.
  // (A killed client may have sent the same bytes twice: the file the
  // site's archives hold counts.) Parts the site had, whose files the
  // member removed on the web, are no part of it any more.
  Archive named = last;
  const std::vector<FakeArchiveState::Archive> all = FakeArchiveState::Of(world_.Site()).All();
  for (Part& part : named.parts) {
    if (!part.file_name.empty()) continue;
    const std::vector<std::string> uploads = UploadsOf(part.path);
    if (!uploads.empty()) part.file_name = uploads.front();
    for (const std::string& upload : uploads)
      for (const FakeArchiveState::Archive& archive : all)
        for (const FakeArchiveState::Part& site_part : archive.parts)
          if (MidOfOwner(archive.owner_key) == mid && site_part.filename == upload)
            part.file_name = upload;
  }
  // The member may delete on the web the site's archive a commit went on
  // with while the answer that ends the commit is still on its way: the
  // archive then leaves with nothing on the site, and that is no loss when
  // every file it had went into the archive the member deleted.
  const qint64 went_on = ugcInfo::IsSiteAid(last.aid) ? last.aid : last.added_aid;
  if (ugcInfo::IsSiteAid(went_on) && web_changed_.count(went_on) &&
      !FakeArchiveState::Of(world_.Site()).Find(went_on) &&
      std::all_of(named.parts.begin(), named.parts.end(), [this](const Part& part) {
        return part.file_name.empty() || web_removed_.count(part.file_name);
      }))
    return std::string();
  named.parts.erase(std::remove_if(named.parts.begin(), named.parts.end(),
                                   [this](const Part& part) {
                                     return part.file_name.empty() ||
                                            (part.on_site && web_removed_.count(part.file_name));
                                   }),
                    named.parts.end());
  std::vector<std::string> files;
  for (const Part& part : named.parts)
    if (!part.file_name.empty()) files.push_back(part.file_name);
  const std::string expected_title =
      known.confirmed_title.empty() ? last.title : known.confirmed_title;
  std::ostringstream out;
  out << "archive " << last.id << " " << Quoted(last.title) << " of member " << mid
      << " left the uploading page without being deleted";
  const FakeArchiveState::Archive* on_site = nullptr;
  for (const FakeArchiveState::Archive& archive : all) {
    if (MidOfOwner(archive.owner_key) != mid) continue;
    if (ugcInfo::IsSiteAid(last.aid) && archive.aid == last.aid) on_site = &archive;
    // The site's archive an earlier commit added is the one the next commit
    // went on with, whatever files the archive was last seen with (a file
    // given on the submitted page may have come and gone within one step).
    if (ugcInfo::IsSiteAid(last.added_aid) && archive.aid == last.added_aid) on_site = &archive;
    for (const FakeArchiveState::Part& part : archive.parts)
      if (std::find(files.begin(), files.end(), part.filename) != files.end()) on_site = &archive;
    if (on_site) break;
  }
  if (!on_site) {
    out << ", and the site holds no archive of its files (" << Join(files) << ")";
    return out.str();
  }
  // What the user gave the site's archive on the submitted page is the
  // user's too: the files given there belong in it (the local archive may
  // have taken them in, and left, within one step), and those they replaced
  // there do not.
  std::set<std::string> given;
  const auto given_paths = page_given_.find(on_site->aid);
  if (given_paths != page_given_.end())
    for (const std::string& path : given_paths->second)
      for (const std::string& upload : UploadsOf(path)) given.insert(upload);
  const auto replaced_there = page_replaced_.find(on_site->aid);
  // Nor do the parts the user deleted there (the local archive takes the
  // deletion as it goes, and may have left within the same step).
  const auto replaced_on_page = [&](const std::string& file) {
    return (replaced_there != page_replaced_.end() && replaced_there->second.count(file) != 0) ||
           page_deleted_.count({on_site->aid, file}) != 0;
  };
  std::vector<std::string> missing;
  for (const std::string& file : files) {
    bool there = false;
    for (const FakeArchiveState::Part& part : on_site->parts) there |= part.filename == file;
    if (!there && !replaced_on_page(file)) missing.push_back(file);
  }
  if (!missing.empty()) {
    out << ": the site's archive " << on_site->aid << " lacks its files " << Join(missing);
    return out.str();
  }
  // A local copy made of a site archive whose commit had not been
  // answered yet (the submitted page lists an archive once it is added):
  // the local archive whose commit added it is still there, and its next
  // commit goes on with it and submits it.
  bool submitted_later = false;
  for (const FakeArchiveState::Part& part : on_site->parts)
    submitted_later = submitted_later || NextCommitGoesOnWith(mid, on_site->aid, part.filename);
  if (!on_site->submitted && !submitted_later &&
      !Waiting("/api/archive/submit", "aid", std::to_string(on_site->aid))) {
    out << ": the site's archive " << on_site->aid << " is not submitted";
    return out.str();
  }
  // A local copy of a submitted archive shares the archive with the
  // submitted page (its title, its other parts and their titles may change
  // there); a new archive is the user's alone.
  // So is an archive an earlier commit added, once the user changed it on
  // the submitted page after the last submit here, or on the web: its
  // title, parts and order are what the user did last, wherever.
  const auto page = page_changed_.find(on_site->aid);
  const bool shared = web_changed_.count(on_site->aid) ||
                      (page != page_changed_.end() && page->second > known.confirmed_step);
  const bool copy = ugcInfo::IsSiteAid(last.aid) || shared;
  if (!copy && on_site->title != expected_title) {
    out << ": the site's archive " << on_site->aid << " has the title " << Quoted(on_site->title)
        << ", the user left " << Quoted(expected_title);
    return out.str();
  }
  std::vector<std::string> extra;
  for (const FakeArchiveState::Part& part : on_site->parts)
    if (std::find(files.begin(), files.end(), part.filename) == files.end() &&
        !given.count(part.filename))
      extra.push_back(part.filename);
  if (!copy && !extra.empty()) {
    out << ": the site's archive " << on_site->aid
        << " has files the user did not leave in it: " << Join(extra);
    return out.str();
  }
  // The parts in the user's order.
  std::vector<Part> parts = named.parts;
  std::stable_sort(parts.begin(), parts.end(),
                   [](const Part& l, const Part& r) { return l.index < r.index; });
  // A part the user deleted there that the site still holds (it refused
  // the deletion, and the local archive took the part back) keeps its place
  // in both.
  const auto site_holds = [&](const std::string& file) {
    for (const FakeArchiveState::Part& part : on_site->parts)
      if (part.filename == file) return true;
    return false;
  };
  std::vector<std::string> local_order;
  for (const Part& part : parts)
    if (!replaced_on_page(part.file_name) || site_holds(part.file_name))
      local_order.push_back(part.file_name);
  std::vector<std::string> site_order = SiteOrder(*on_site);
  site_order.erase(std::remove_if(site_order.begin(), site_order.end(),
                                  [&](const std::string& file) {
                                    return given.count(file) != 0 &&
                                           std::find(files.begin(), files.end(), file) ==
                                               files.end();
                                  }),
                   site_order.end());
  // A part order the user made on the submitted page after the last one
  // made here is the user's (its rows may have slid into place only after
  // the commit went with the order the local archive had); one still on its
  // way there is judged once it has come (the expectations).
  const auto page_order = expectations_.find("order " + std::to_string(on_site->aid));
  const bool page_order_holds =
      page_order != expectations_.end() &&
      (page_order->second.holds() || page_order->second.pending());
  if (!shared && extra.empty() && local_order != site_order && !page_order_holds) {
    out << ": the site's archive " << on_site->aid << " has its files in the order "
        << Join(site_order) << ", the user left " << Join(local_order);
    return out.str();
  }
  for (const Part& part : parts) {
    if (shared || (copy && part.on_site)) continue;
    for (const FakeArchiveState::Part& site_part : on_site->parts) {
      if (site_part.filename != part.file_name || part.title == site_part.eptitle) continue;
      out << ": the site's part " << part.file_name << " has the title "
          << Quoted(site_part.eptitle) << ", the user left " << Quoted(part.title);
      return out.str();
    }
  }
  return std::string();
}

std::string ExploreChecks::CheckCopyPartTitles(int mid, const Known& known) {
  const qint64 aid = known.last_seen.aid;
  const auto archive = ugcInfo::IsSiteAid(aid) ? FakeArchiveState::Of(world_.Site()).Find(aid)
                                               : std::nullopt;
  const auto web = web_changed_.find(aid);
  const auto page = page_changed_.find(aid);
  for (auto it = copy_titles_.begin(); it != copy_titles_.end();) {
    if (it->second.mid != mid || it->second.archive_id != known.last_seen.id) {
      ++it;
      continue;
    }
    const std::string file = it->first;
    const CopyTitle retitled = it->second;
    it = copy_titles_.erase(it);
    // Changed since on the web or the submitted page, or the user was told
    // something failed since (not before: the lost answer of the part's
    // add, told in the same step, leaves the retitle to be sent).
    const bool told = FailureToldAfter(mid, retitled.shown);
    if (!archive || (web != web_changed_.end() && web->second >= retitled.step) ||
        (page != page_changed_.end() && page->second >= retitled.step) || told)
      continue;
    for (const FakeArchiveState::Part& part : archive->parts)
      if (part.filename == file && part.eptitle != retitled.title)
        return "the local copy " + std::to_string(known.last_seen.id) + " of archive " +
               std::to_string(aid) + " left the uploading page with its part " + file +
               " titled " + Quoted(part.eptitle) + " on the site, though the user titled it " +
               Quoted(retitled.title) + " there (step " + std::to_string(retitled.step) +
               ") before the site took it";
  }
  return std::string();
}

std::vector<std::string> ExploreChecks::UploadsOf(const std::string& path) const {
  std::vector<std::string> names;
  const std::string md5 = world_.LocalMd5(path);
  if (md5.empty()) return names;
  FakeUploads& uploads = FakeUploads::Of(world_.Site());
  for (const FakeUploads::Kept& file : uploads.Keep())
    if (Complete(file) && uploads.Md5(file.name) == md5) names.push_back(file.name);
  return names;
}

std::string ExploreChecks::CheckRows() const {
  UiMainWindow* window = world_.Window();
  if (!window || !world_.Current() || window->RowsToRestore() > 0) return std::string();
  std::map<qint64, std::set<qint64>> shown;
  for (UiUploadingVideoWidget* row :
       window->UploadingPanel()->findChildren<UiUploadingVideoWidget*>()) {
    if (row->isHidden()) continue;
    std::set<qint64>& parts = shown[row->GetArchiveId()];
    for (UiUploadVideoItem* item : row->FileList()->Items()) parts.insert(item->GetVideoId());
  }
  std::map<qint64, std::set<qint64>> stored;
  ArchiveStore* store = ArchiveStore::GetInstance();
  for (const auto& entry : store->GetAllUgcInfo()) {
    std::set<qint64>& parts = stored[entry.first];
    for (const videoInfo& part : store->GetVideosOfUgc(entry.first)) parts.insert(part.upload.id);
  }
  if (shown == stored) return std::string();
  std::ostringstream out;
  out << "the uploading page does not list what is stored:";
  for (const auto& entry : stored)
    if (!shown.count(entry.first))
      out << " archive " << entry.first << " " << Quoted(store->GetUgcInfo(entry.first).title)
          << " is stored without a row;";
  for (const auto& entry : shown) {
    if (!stored.count(entry.first)) {
      out << " a row shows archive " << entry.first << ", which is not stored;";
      continue;
    }
    if (entry.second != stored[entry.first])
      out << " the row of archive " << entry.first << " shows other parts than are stored;";
  }
  return out.str();
}

std::string ExploreChecks::CheckPartNumbers() const {
  // Each row of the uploading page lists its archive's parts in the order
  // their stored numbers give: the order the next commit or part order
  // sends (rows still sliding write theirs as they settle).
  UiMainWindow* window = world_.Window();
  if (!window || !world_.Current() || window->RowsToRestore() > 0) return std::string();
  ArchiveStore* store = ArchiveStore::GetInstance();
  for (UiUploadingVideoWidget* row :
       window->UploadingPanel()->findChildren<UiUploadingVideoWidget*>()) {
    if (row->isHidden()) continue;
    const PartRowChain* chain = row->FileList()->findChild<PartRowChain*>();
    if (chain && chain->Animating()) continue;
    std::vector<qint64> listed;
    for (UiUploadVideoItem* item : row->FileList()->Items()) listed.push_back(item->GetVideoId());
    std::vector<qint64> stored;
    std::ostringstream numbers;
    for (const videoInfo& part : store->GetVideosOfUgc(row->GetArchiveId())) {
      stored.push_back(part.upload.id);
      numbers << " " << part.upload.filename << " (" << part.index_order << ")";
    }
    // Other parts than are stored: CheckRows tells of it.
    if (std::set<qint64>(listed.begin(), listed.end()) !=
            std::set<qint64>(stored.begin(), stored.end()) ||
        listed == stored)
      continue;
    std::ostringstream shown;
    for (UiUploadVideoItem* item : row->FileList()->Items())
      shown << " " << store->GetVideoInfo(item->GetVideoId()).upload.filename;
    return "the row of archive " + std::to_string(row->GetArchiveId()) + " lists its parts as" +
           shown.str() + ", their stored numbers order them as" + numbers.str();
  }
  return std::string();
}

std::string ExploreChecks::CheckKeys() const {
  const auto wrong = FakeArchiveState::Of(world_.Site()).ChangesWithOthersKeys();
  if (wrong.empty()) return std::string();
  const FakeArchiveState::ChangeWithOthersKey& first = wrong.front();
  return "the site got a change (" + first.what + ") of archive " + std::to_string(first.aid) +
         " of " + first.archive_owner + " with the key of " + first.key_owner;
}

std::string ExploreChecks::CheckMembers() const {
  FakeArchiveState& site = FakeArchiveState::Of(world_.Site());
  for (const ExploreMember& member : ExploreWorld::Members()) {
    for (const auto& entry : ReadStore(member.mid)) {
      const Archive& archive = entry.second;
      std::ostringstream out;
      out << "member " << member.mid << "'s database holds archive " << archive.id << " "
          << Quoted(archive.title);
      const std::string foreign =
          ForeignIn(archive.title + archive.tags + archive.description, member.mid);
      if (!foreign.empty()) {
        out << " with texts of " << foreign;
        return out.str();
      }
      if (ugcInfo::IsSiteAid(archive.aid)) {
        const auto on_site = site.Find(archive.aid);
        if (on_site && on_site->owner_key != OwnerOf(member.mid)) {
          out << " whose aid " << archive.aid << " is an archive of " << on_site->owner_key;
          return out.str();
        }
      }
      for (const Part& part : archive.parts) {
        const std::string foreign_part = ForeignIn(part.title + part.path, member.mid);
        if (!foreign_part.empty()) {
          out << " with a part of " << foreign_part << ": " << Quoted(part.title);
          return out.str();
        }
        if (part.file_name.empty()) continue;
        const std::string owner = site.FileOwner(part.file_name);
        if (!owner.empty() && owner != OwnerOf(member.mid)) {
          out << " with the upload " << part.file_name << " handed to " << owner;
          return out.str();
        }
      }
    }
  }
  return std::string();
}

std::string ExploreChecks::CheckWindowTexts() const {
  UiMainWindow* window = world_.Window();
  if (!window) return std::string();
  const ExploreMember* current = world_.Current();
  const int mid = current ? current->mid : -1;
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    if (!widget->isVisible()) continue;
    // Logged out, the pages show nobody's data; a window of its own (an
    // editor) is judged once someone logs in.
    if (!current && widget->window() != window) continue;
    QString text;
    if (auto* label = qobject_cast<QLabel*>(widget))
      text = label->text();
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
      text = button->text();
    else if (auto* line = qobject_cast<QLineEdit*>(widget))
      text = line->text();
    else if (auto* edit = qobject_cast<QTextEdit*>(widget))
      text = edit->toPlainText();
    if (text.isEmpty()) continue;
    const std::string foreign = ForeignIn(text.toStdString(), mid);
    if (foreign.empty()) continue;
    std::ostringstream out;
    out << "the window shows " << foreign << "'s " << Quoted(text.toStdString()) << " in a "
        << widget->metaObject()->className() << " while "
        << (current ? "member " + std::to_string(mid) + " is logged in" : "nobody is logged in");
    return out.str();
  }
  if (current) {
    for (const templateInfo& stored : ArchiveStore::GetInstance()->GetTemplateList()) {
      const std::string foreign = ForeignIn(stored.name + stored.title, mid);
      if (foreign.empty()) continue;
      return "the template picker of member " + std::to_string(mid) + " holds the template " +
             Quoted(stored.name) + " of " + foreign;
    }
  }
  return std::string();
}

std::string ExploreChecks::CheckCards() const {
  const std::vector<FakeArchiveState::Archive> all = FakeArchiveState::Of(world_.Site()).All();
  for (const ExploreShown& shown : world_.ShownThisStep()) {
    const std::string text = (shown.title + QLatin1Char('|') + shown.text).toStdString();
    const std::string foreign = ForeignIn(text, shown.mid);
    if (shown.mid != -1 && !foreign.empty())
      return "member " + std::to_string(shown.mid) + " was shown " + Quoted(text) + " of " +
             foreign;
    if (!shown.card || shown.mid == -1) continue;
    if (shown.text != QLatin1String("commit success") &&
        shown.text != QLatin1String("modify video success"))
      continue;
    // A card may name the title the archive had when the user acted: the
    // client names the archive as it knew it then (an order sent after
    // parts were added to a submitted archive carries no title), and a
    // retitle or deletion on the web since is not its doing.
    bool held = web_titles_before_.count({shown.mid, shown.title.toStdString()}) > 0;
    // A title the user gave on the submitted page in the step the card came
    // in, and changed there again within it.
    const auto given = page_titles_.find({shown.mid, shown.title.toStdString()});
    held |= given != page_titles_.end() && given->second == shown.step;
    // The title an archive had before the user retitled it on the submitted
    // page: the answer of a request sent before that names it.
    held |= page_titles_before_.count({shown.mid, shown.title.toStdString()}) > 0;
    for (const FakeArchiveState::Archive& archive : all)
      held |=
          MidOfOwner(archive.owner_key) == shown.mid && archive.title == shown.title.toStdString();
    if (!held)
      return "the card " + Quoted(text) + " names a title no archive of member " +
             std::to_string(shown.mid) + " has on the site";
  }
  return std::string();
}

std::string ExploreChecks::CheckFiles() const {
  FakeUploads& uploads = FakeUploads::Of(world_.Site());
  std::set<std::string> complete;
  for (const FakeUploads::Kept& file : uploads.Keep()) {
    if (!Complete(file)) continue;
    complete.insert(file.name);
    const std::string path = world_.PathOfUpload(file.name);
    const std::string md5 = world_.LocalMd5(path);
    if (md5.empty()) continue;
    const std::string site_md5 = uploads.Md5(file.name);
    if (site_md5 != md5)
      return "the site completed " + file.name + " with other bytes than the user's file " + path;
  }
  for (const FakeArchiveState::Archive& archive : FakeArchiveState::Of(world_.Site()).All()) {
    if (!archive.submitted) continue;
    for (const FakeArchiveState::Part& part : archive.parts) {
      if (complete.count(part.filename)) continue;
      return "the site's submitted archive " + std::to_string(archive.aid) + " " +
             Quoted(archive.title) + " names the file " + part.filename +
             ", which the site does not hold whole";
    }
  }
  return std::string();
}

std::string ExploreChecks::CheckUnsentTitles() const {
  for (const FakeArchiveState::Archive& archive : FakeArchiveState::Of(world_.Site()).All()) {
    const auto typed = unsent_titles_.find(archive.title);
    if (typed == unsent_titles_.end()) continue;
    return "the site's archive " + std::to_string(archive.aid) + " has the title " +
           Quoted(archive.title) + " that member " + std::to_string(typed->second.first) +
           " typed in the editor of the local copy " + std::to_string(typed->second.second) +
           " (never confirmed for submission) and never sent";
  }
  return std::string();
}
