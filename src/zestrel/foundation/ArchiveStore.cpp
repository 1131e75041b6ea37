/*
 * Keeps in-memory copies of archives (ugcInfo by id) and their parts (videoInfo by upload id),
 * plus mission, partition and template lists, behind mutex_, and mirrors the records to DBHelper.
 * Adds write the database first and key memory by the id it assigns; most setters change memory
 * under mutex_ and then write the row outside the lock. Saves copy both maps under mutex_ and
 * write the copies while holding save_mutex_, and every method holding both takes save_mutex_
 * before mutex_. Some fields belong to their own setters alone (commit outcome, sent titles and
 * files, edit owed; upload state, add outcome, replaced files, site title), and the bulk updates
 * carry them over.
 */
#include "foundation/ArchiveStore.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include "foundation/ArchiveStates.h"
#include "foundation/DBHelper.h"
#include "foundation/JsonText.h"

ArchiveStore* ArchiveStore::GetInstance() { return Singleton<ArchiveStore>::get(); }

ArchiveStore::ArchiveStore() = default;
ArchiveStore::~ArchiveStore() = default;

void ArchiveStore::AddUgcInfo(ugcInfo& info) {
  // The database assigns the id; a negative one means no row was added, and memory then stays
  // without the record.
  info.id = DBHelper::GetInstance()->AddUgcInfo(info);
  if (info.id < 0) return;
  std::lock_guard<std::mutex> guard(mutex_);
  archives.insert({info.id, info});
}

void ArchiveStore::AddVideoInfo(videoInfo& info) {
  // Same as AddUgcInfo: the row id becomes both the part's upload id and its key in parts.
  info.upload.id = DBHelper::GetInstance()->AddVideoInfo(info);
  if (info.upload.id < 0) return;
  std::lock_guard<std::mutex> guard(mutex_);
  parts.insert({info.upload.id, info});
}

void ArchiveStore::AddUgcAndVideos(ugcInfo& info, std::vector<videoInfo>& videos) {
  // On failure nothing enters memory; on success the records go in under the ids they hold after
  // the call.
  if (!DBHelper::GetInstance()->AddUgcAndVideos(info, videos)) return;
  std::lock_guard<std::mutex> guard(mutex_);
  archives.insert({info.id, info});
  for (const videoInfo& video : videos) parts.insert({video.upload.id, video});
}

void ArchiveStore::DeleteUgcInfo(qint64 id) {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // Memory first, so readers stop seeing the archive before its row is deleted.
    archives.erase(id);
  }
  DBHelper::GetInstance()->DeleteUgcInfo(id);
}

qint64 ArchiveStore::DeleteUgcInfoWithdrawing(qint64 id, const submitInfo& what) {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    archives.erase(id);
  }
  const qint64 withdrawal =
      DBHelper::GetInstance()->DeleteUgcInfoWithdrawing(id, what.LookUpRecord());
  // When the withdrawing delete returns -1 the row is deleted plainly instead; the result goes
  // back to the caller either way.
  if (withdrawal == -1) DBHelper::GetInstance()->DeleteUgcInfo(id);
  return withdrawal;
}

std::vector<std::pair<qint64, submitInfo>> ArchiveStore::Withdrawals() {
  std::vector<std::pair<qint64, submitInfo>> withdrawals;
  // Each stored row becomes its id paired with the submitInfo rebuilt from the look-up record, the
  // form DeleteUgcInfoWithdrawing stored it in.
  for (const auto& row : DBHelper::GetInstance()->Withdrawals())
    withdrawals.emplace_back(row.first, submitInfo::FromLookUpRecord(row.second));
  return withdrawals;
}

void ArchiveStore::EndWithdrawal(qint64 withdrawal_id) {
  DBHelper::GetInstance()->EndWithdrawal(withdrawal_id);
}

bool ArchiveStore::EndWithdrawalOf(int mid, qint64 withdrawal_id) {
  // Like DeleteUgcInfoOf, SetCommitOutcomeOf and MarkPartAddedOf, this calls a static DBHelper
  // function given mid and touches no memory.
  return DBHelper::EndWithdrawalOf(mid, withdrawal_id);
}

qint64 ArchiveStore::KeepPartWithdrawal(const PartWithdrawal& withdrawal) {
  return DBHelper::GetInstance()->KeepPartWithdrawal(withdrawal);
}

std::vector<PartWithdrawal> ArchiveStore::PartWithdrawals() {
  return DBHelper::GetInstance()->PartWithdrawals();
}

void ArchiveStore::EndPartWithdrawal(qint64 id) { DBHelper::GetInstance()->EndPartWithdrawal(id); }

// Sets index_order of each listed part memory holds, skipping unknown ids; it takes no lock, so
// callers must already hold mutex_.
void ArchiveStore::NumberParts(const std::map<qint64, int>& numbers) {
  for (const auto& number : numbers) {
    auto it = parts.find(number.first);
    if (it != parts.end()) it->second.index_order = number.second;
  }
}

void ArchiveStore::AddVideoInfoEndingWithdrawal(videoInfo& info, qint64 ended,
                                                const std::map<qint64, int>& numbers) {
  // In line with the saves: one that copied the old numbers never writes
  // them over these.
  std::lock_guard<std::mutex> order(save_mutex_);
  // Database first: a negative id means neither the part nor the new numbers enter memory.
  info.upload.id = DBHelper::GetInstance()->AddVideoInfoEndingWithdrawal(info, ended, numbers);
  if (info.upload.id < 0) return;
  std::lock_guard<std::mutex> guard(mutex_);
  parts.insert({info.upload.id, info});
  NumberParts(numbers);
}

qint64 ArchiveStore::DeleteVideoInfoWithdrawing(qint64 id, const PartWithdrawal& withdrawal,
                                                const std::map<qint64, int>& numbers) {
  // In line with the saves: one that copied the old numbers never writes
  // them over these.
  std::lock_guard<std::mutex> order(save_mutex_);
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // Memory first, then the rows; a result of -1 falls back to a plain part delete.
    parts.erase(id);
    NumberParts(numbers);
  }
  const qint64 kept =
      DBHelper::GetInstance()->DeleteVideoInfoWithdrawing(id, withdrawal, numbers);
  if (kept == -1) DBHelper::GetInstance()->DeleteVideoInfo(id);
  return kept;
}

bool ArchiveStore::DeleteUgcInfoOf(int mid, qint64 id, std::string* cover_path) {
  return DBHelper::DeleteUgcInfoOf(mid, id, cover_path);
}

bool ArchiveStore::SetCommitOutcome(qint64 id, qint64 added_aid, bool outcome_unknown) {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    auto it = archives.find(id);
    if (it == archives.end()) return false;
    // An id IsSiteAid refuses is kept in memory as -1.
    it->second.added_aid = ugcInfo::IsSiteAid(added_aid) ? added_aid : -1;
    it->second.commit_outcome_unknown = outcome_unknown;
    // What the commits sent stays while the site may hold it: the next
    // commit looks for the archive by it, or takes back from the site's
    // archive only the files they sent.
    if (!outcome_unknown && !ugcInfo::IsSiteAid(added_aid)) {
      // Example: outcome known and no site aid clears both lists; an unknown outcome or a site aid
      // keeps them.
      it->second.sent_titles.clear();
      it->second.sent_files.clear();
    }
  }
  return DBHelper::GetInstance()->SetCommitOutcome(id, added_aid, outcome_unknown);
}

bool ArchiveStore::SetEditOwed(qint64 id, bool owed) {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    auto it = archives.find(id);
    if (it == archives.end()) return false;
    it->second.edit_owed = owed;
  }
  return DBHelper::GetInstance()->SetEditOwed(id, owed);
}

// Marks the outcome unknown and adds the title and files to the sent lists without duplicates:
// sent_titles {"a"} plus title "a" stays {"a"}.
bool ArchiveStore::NoteCommitSent(qint64 id, const std::string& title,
                                  const std::vector<std::string>& files) {
  std::vector<std::string> titles;
  std::vector<std::string> sent_files;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    auto it = archives.find(id);
    if (it == archives.end()) return false;
    ugcInfo& archive = it->second;
    archive.commit_outcome_unknown = true;
    const auto join = [](std::vector<std::string>& into, const std::string& item) {
      if (std::find(into.begin(), into.end(), item) == into.end()) into.push_back(item);
    };
    join(archive.sent_titles, title);
    for (const std::string& file : files) join(archive.sent_files, file);
    // Copied under the lock so the database write outside it sees the lists as they were together.
    titles = archive.sent_titles;
    sent_files = archive.sent_files;
  }
  return DBHelper::GetInstance()->SetCommitSent(id, titles, sent_files);
}

bool ArchiveStore::SetCommitOutcomeOf(int mid, qint64 id, qint64 added_aid, bool outcome_unknown) {
  return DBHelper::SetCommitOutcomeOf(mid, id, added_aid, outcome_unknown);
}

bool ArchiveStore::SetAddOutcome(qint64 part_id, bool outcome_unknown) {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    auto it = parts.find(part_id);
    if (it == parts.end()) return false;
    it->second.add_outcome_unknown = outcome_unknown;
  }
  return DBHelper::GetInstance()->SetAddOutcome(part_id, outcome_unknown);
}

bool ArchiveStore::SetReplacedFiles(qint64 part_id, const std::vector<std::string>& files) {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    auto it = parts.find(part_id);
    if (it == parts.end()) return false;
    it->second.replaced_files = files;
  }
  return DBHelper::GetInstance()->SetReplacedFiles(part_id, files);
}

bool ArchiveStore::SetSiteTitle(qint64 part_id, const std::string& title) {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    auto it = parts.find(part_id);
    if (it == parts.end()) return false;
    it->second.site_title = title;
  }
  return DBHelper::GetInstance()->SetSiteTitle(part_id, title);
}

bool ArchiveStore::MarkPartAddedOf(int mid, qint64 part_id) {
  return DBHelper::SetPartStateOf(mid, part_id, kVideoAddedState);
}

void ArchiveStore::DeleteVideoInfo(qint64 id) {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    parts.erase(id);
  }
  DBHelper::GetInstance()->DeleteVideoInfo(id);
}

// The numbers are the remaining parts of the same archive with their current index_order, not
// renumbered: parts 5 (1), 6 (2), 7 (3) minus 6 gives {5:1, 7:3}; an id memory lacks gives no
// numbers.
void ArchiveStore::DeleteVideoInfoNumberingTheRest(qint64 id) {
  // In line with the saves: the numbers are those memory has when written,
  // and one that copied older numbers never writes them over these.
  std::lock_guard<std::mutex> order(save_mutex_);
  std::map<qint64, int> numbers;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    auto it = parts.find(id);
    if (it != parts.end()) {
      const qint64 archive_id = it->second.tree_id;
      parts.erase(it);
      for (const auto& entry : parts)
        if (entry.second.tree_id == archive_id) numbers[entry.first] = entry.second.index_order;
    }
  }
  // When the numbering delete fails, the row is still deleted plainly.
  if (!DBHelper::GetInstance()->DeleteVideoInfoNumbering(id, numbers))
    DBHelper::GetInstance()->DeleteVideoInfo(id);
}

// Memory only; the row changes at the next save.
void ArchiveStore::UpdateUgcInfo(qint64 id, const ugcInfo& info) {
  std::lock_guard<std::mutex> guard(mutex_);
  auto it = archives.find(id);
  if (it == archives.end()) return;
  // The commit outcome is SetCommitOutcome's and NoteCommitSent's alone: a
  // copy taken before it changed must not bring the old one back.
  ugcInfo kept = std::move(it->second);
  it->second = info;
  it->second.added_aid = kept.added_aid;
  it->second.commit_outcome_unknown = kept.commit_outcome_unknown;
  it->second.sent_titles = std::move(kept.sent_titles);
  it->second.sent_files = std::move(kept.sent_files);
  it->second.edit_owed = kept.edit_owed;  // SetEditOwed's alone too
}

void ArchiveStore::UpdateVideoInfo(qint64 id, const videoInfo& info) {
  // Goes through ModifyVideoInfo, so the upload state, add outcome, replaced files and site title
  // survive the replacement.
  ModifyVideoInfo(id, [&info](videoInfo& part) { part = info; });
}

void ArchiveStore::SetConformAutoSubmit(qint64 id) {
  std::lock_guard<std::mutex> guard(mutex_);
  auto it = archives.find(id);
  if (it != archives.end()) it->second.is_conform_autoSubmit = true;
}

// change runs while mutex_ is held; calling back into the store from it would deadlock, as
// std::mutex is not recursive. Nothing is carried over here, unlike UpdateUgcInfo.
bool ArchiveStore::ModifyUgcInfo(qint64 id, const std::function<void(ugcInfo&)>& change) {
  std::lock_guard<std::mutex> guard(mutex_);
  auto it = archives.find(id);
  if (it == archives.end()) return false;
  change(it->second);
  return true;
}

bool ArchiveStore::ModifyVideoInfo(qint64 id, const std::function<void(videoInfo&)>& change) {
  std::lock_guard<std::mutex> guard(mutex_);
  auto it = parts.find(id);
  if (it == parts.end()) return false;
  // The add outcome is SetAddOutcome's alone, as the commit outcome above,
  // the replaced files SetReplacedFiles' and the site title SetSiteTitle's.
  const uploadInfo upload = it->second.upload;
  const bool add_outcome_unknown = it->second.add_outcome_unknown;
  std::vector<std::string> replaced_files = it->second.replaced_files;
  std::string site_title = it->second.site_title;
  change(it->second);
  it->second.upload = upload;
  it->second.add_outcome_unknown = add_outcome_unknown;
  it->second.replaced_files = std::move(replaced_files);
  it->second.site_title = std::move(site_title);
  return true;
}

// Memory only, like the other upload-state path in SaveUploadInfos.
bool ArchiveStore::SetUploadState(qint64 id, const uploadInfo& state) {
  std::lock_guard<std::mutex> guard(mutex_);
  auto it = parts.find(id);
  if (it == parts.end()) return false;
  it->second.upload = state;
  return true;
}

bool ArchiveStore::WriteAll(const std::map<qint64, ugcInfo>& archive_copy,
                            const std::map<qint64, videoInfo>& part_copy) {
  DBHelper* db = DBHelper::GetInstance();
  // Only the archive rows' result is returned; SaveUploadInfos uses it to decide whether queued
  // covers may go.
  const bool archives_written = db->SetUgcInfo(archive_copy);
  db->SetVideoInfo(part_copy);
  return archives_written;
}

// Queues a cover file for removal after the next save that writes the archive rows.
void ArchiveStore::DeleteCoverAfterSave(const std::string& path) {
  if (path.empty()) return;
  std::lock_guard<std::mutex> guard(mutex_);
  stale_covers.push_back(path);
}

void ArchiveStore::SaveUploadInfos(const std::map<qint64, uploadInfo>& uploads) {
  // Saves run one at a time in the order their copies were taken, so an
  // older copy never overwrites a newer one; readers are not held up while
  // the rows are written.
  std::lock_guard<std::mutex> order(save_mutex_);
  std::map<qint64, ugcInfo> archive_copy;
  std::map<qint64, videoInfo> part_copy;
  std::vector<std::string> stale;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    for (const auto& entry : uploads) {
      auto it = parts.find(entry.first);
      // Upload states are applied before the copy, so this save writes them.
      if (it != parts.end()) it->second.upload = entry.second;
    }
    archive_copy = archives;
    part_copy = parts;
    // Takes every queued cover; later calls queue into the emptied list.
    stale.swap(stale_covers);
  }
  const bool written = WriteAll(archive_copy, part_copy);
  if (stale.empty()) return;
  std::lock_guard<std::mutex> guard(mutex_);
  if (!written) {
    // The rows may still name these files: keep them for the next save.
    stale_covers.insert(stale_covers.begin(), stale.begin(), stale.end());
    return;
  }
  // A queued file still named by an archive in the written copy or in memory now is neither
  // removed nor queued again.
  std::set<std::string> named;
  for (const auto& entry : archive_copy) named.insert(entry.second.cover_path);
  for (const auto& entry : archives) named.insert(entry.second.cover_path);
  for (const std::string& path : stale) {
    if (!named.count(path)) QFile::remove(QString::fromStdString(path));
  }
}

// Writes only the listed parts memory holds; when none remain, no write is made.
void ArchiveStore::SaveVideoRows(const std::vector<qint64>& ids) {
  // In line with the full saves: an older copy never overwrites a newer one.
  std::lock_guard<std::mutex> order(save_mutex_);
  std::map<qint64, videoInfo> part_copy;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    for (qint64 id : ids) {
      auto it = parts.find(id);
      if (it != parts.end()) part_copy.insert(*it);
    }
  }
  if (!part_copy.empty()) DBHelper::GetInstance()->SetVideoInfo(part_copy);
}

// A full save with no upload changes.
void ArchiveStore::SaveAll() { SaveUploadInfos({}); }

// Reopens the database and loads both maps outside mutex_, then swaps them in; missions,
// partitions, templates and type names stay as they were.
void ArchiveStore::Reload() {
  std::lock_guard<std::mutex> order(save_mutex_);
  DBHelper* db = DBHelper::GetInstance();
  db->Reopen();
  std::map<qint64, ugcInfo> loaded_archives;
  std::map<qint64, videoInfo> loaded_parts;
  db->GetUgcInfo(loaded_archives);
  db->GetVideoInfo(loaded_parts);
  std::lock_guard<std::mutex> guard(mutex_);
  archives.swap(loaded_archives);
  parts.swap(loaded_parts);
  // They belong to the rows just left, which may still name them.
  stale_covers.clear();
}

// An absent id gives a default-constructed ugcInfo; GetVideoInfo does the same.
ugcInfo ArchiveStore::GetUgcInfo(qint64 id) {
  std::lock_guard<std::mutex> guard(mutex_);
  auto it = archives.find(id);
  return it != archives.end() ? it->second : ugcInfo();
}

videoInfo ArchiveStore::GetVideoInfo(qint64 id) {
  std::lock_guard<std::mutex> guard(mutex_);
  auto it = parts.find(id);
  return it != parts.end() ? it->second : videoInfo();
}

std::map<qint64, ugcInfo> ArchiveStore::GetAllUgcInfo() {
  std::lock_guard<std::mutex> guard(mutex_);
  return archives;
}

std::map<qint64, videoInfo> ArchiveStore::GetAllVideoInfo() {
  std::lock_guard<std::mutex> guard(mutex_);
  return parts;
}

// Takes no lock: callers hold mutex_, and the pointers stay valid only while they do. An id
// missing from archives gives an empty list even when parts name it.
std::vector<const videoInfo*> ArchiveStore::OrderedParts(qint64 id) const {
  std::vector<const videoInfo*> ordered;
  if (archives.find(id) == archives.end()) return ordered;
  for (const auto& entry : parts) {
    if (entry.second.tree_id == id) ordered.push_back(&entry.second);
  }
  // Stable, so equal index_order keeps map key order: parts 8 (2) and 4 (2) come out 4 then 8.
  std::stable_sort(ordered.begin(), ordered.end(), [](const videoInfo* a, const videoInfo* b) {
    return a->index_order < b->index_order;
  });
  return ordered;
}

std::vector<videoInfo> ArchiveStore::GetVideosOfUgc(qint64 id) {
  std::lock_guard<std::mutex> guard(mutex_);
  std::vector<videoInfo> copies;
  for (const videoInfo* part : OrderedParts(id)) copies.push_back(*part);
  return copies;
}

std::string ArchiveStore::GetVideosJson(qint64 id) {
  std::lock_guard<std::mutex> guard(mutex_);
  nlohmann::json list = nlohmann::json::array();
  for (const videoInfo* part : OrderedParts(id)) {
    list.push_back({{"description", part->description},
                    {"eptitle", part->eptitle},
                    {"filename", part->upload.filename},
                    {"index", part->index_order}});
  }
  return json_text::WriteCompact(list);
}

std::string ArchiveStore::GetVideoIndexJson(qint64 id) {
  std::lock_guard<std::mutex> guard(mutex_);
  nlohmann::json list = nlohmann::json::array();
  // Numbered by their places: the site orders the files by these numbers,
  // and two parts the store numbers alike (their list order comes from
  // the order they were stored in) would be ordered as the site pleases.
  int place = 0;
  for (const videoInfo* part : OrderedParts(id)) {
    // Example: index_order 3, 3, 7 becomes "1", "2", "3", sent as strings.
    list.push_back({{"fn", part->upload.filename}, {"index", std::to_string(++place)}});
  }
  return json_text::WriteCompact(list);
}

// Counts only finished parts: two of three finished gives 3; an unknown archive gives 1.
int ArchiveStore::GetNextVideoIndex(qint64 id) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (archives.find(id) == archives.end()) return 1;
  int finished = 0;
  for (const auto& entry : parts) {
    if (entry.second.tree_id == id && entry.second.upload.finished) ++finished;
  }
  return 1 + finished;
}

// True for an unknown archive or one without parts.
bool ArchiveStore::IsUgcUploadFinished(qint64 id) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (archives.find(id) == archives.end()) return true;
  for (const auto& entry : parts) {
    if (entry.second.tree_id == id && !entry.second.upload.finished) return false;
  }
  return true;
}

void ArchiveStore::SetMissionList(const std::vector<missionInfo>& list) {
  std::lock_guard<std::mutex> guard(mutex_);
  missions = list;
}

std::vector<missionInfo> ArchiveStore::GetMissionList() {
  std::lock_guard<std::mutex> guard(mutex_);
  return missions;
}

void ArchiveStore::SetPartionList(const std::vector<partionInfo>& list) {
  std::lock_guard<std::mutex> guard(mutex_);
  partitions = list;
  for (const partionInfo& partition : partitions) {
    for (const subPartionInfo& child : partition.children) {
      // insert keeps a name already stored for a child id, and names from earlier lists stay;
      // parent "A" and child "B" give "A-B".
      type_names.insert({child.id, partition.name + "-" + child.name});
    }
  }
}

std::vector<partionInfo> ArchiveStore::GetPartionList() {
  std::lock_guard<std::mutex> guard(mutex_);
  return partitions;
}

std::string ArchiveStore::GetTypeName(int type_id) {
  std::lock_guard<std::mutex> guard(mutex_);
  auto it = type_names.find(type_id);
  return it != type_names.end() ? it->second : std::string();
}

void ArchiveStore::SetTemplateList(const std::vector<templateInfo>& list) {
  std::lock_guard<std::mutex> guard(mutex_);
  templates = list;
}

std::vector<templateInfo> ArchiveStore::GetTemplateList() {
  std::lock_guard<std::mutex> guard(mutex_);
  return templates;
}

// The first template with the tid; a default templateInfo when none matches.
templateInfo ArchiveStore::GetTemplate(int tid) {
  std::lock_guard<std::mutex> guard(mutex_);
  for (const templateInfo& t : templates) {
    if (t.tid == tid) return t;
  }
  return templateInfo();
}
