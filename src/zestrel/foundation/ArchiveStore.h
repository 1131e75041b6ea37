// The in-memory archives and parts of the current user, mirrored in the
// local database, plus the server lists the editor needs (events,
// partitions with a type-name index, templates).
//
// Additions and deletions reach the database at once; edits wait for the
// next SaveUploadInfos. A part's upload state (its uploadInfo) is the upload
// engine's: only the engine changes it here (SetUploadState and its saves),
// in step with its own record; the edits of a part leave it as it is.
// Every member may be called from any thread: the
// maps and lists sit behind one lock, full saves and reloads run one at a
// time, and the store's lock is never held while it waits for another one
// than the database's.
#pragma once

#include <QtGlobal>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "foundation/missionInfo.h"
#include "foundation/PartWithdrawal.h"
#include "foundation/partionInfo.h"
#include "foundation/submitInfo.h"
#include "foundation/templateInfo.h"
#include "foundation/ugcInfo.h"
#include "foundation/uploadInfo.h"
#include "foundation/videoInfo.h"
#include "platform/Singleton.h"

class ArchiveStore {
 public:
  static ArchiveStore* GetInstance();

  // Inserts the archive; writes the new id (-1 on failure) into info and
  // keeps a copy under it. A failed insert keeps nothing.
  void AddUgcInfo(ugcInfo& info);
  // Inserts the part; writes the new id into info.upload.id (-1 on failure)
  // and keeps a copy under it. A failed insert keeps nothing.
  void AddVideoInfo(videoInfo& info);
  // Inserts the archive and its parts in one transaction and keeps them.
  void AddUgcAndVideos(ugcInfo& info, std::vector<videoInfo>& videos);
  // Removes the archive from memory (its parts stay there) and deletes its
  // row and every part row from the database.
  void DeleteUgcInfo(qint64 id);
  // Removes the part from memory when present and from the database.
  void DeleteVideoInfo(qint64 id);
  // As DeleteVideoInfo, and in the same write the other parts of its
  // archive take the numbers (index_order) they have in memory then: a
  // list that renumbered its rows as the part left never has some of them
  // written alone later with a number another part still has on disk.
  void DeleteVideoInfoNumberingTheRest(qint64 id);
  // Deletes the archive and its parts from the database of member `mid`, a
  // member other than the one whose archives the store holds: nothing in
  // memory changes. `cover_path` gets the archive's cover path. False when
  // nothing was deleted.
  static bool DeleteUgcInfoOf(int mid, qint64 id, std::string* cover_path);
  // As DeleteUgcInfo, and in the same write a withdrawal of the site's
  // archive an earlier commit of it may have added is kept (what finds it
  // there), until EndWithdrawal. The withdrawal's id, or -1 when the write
  // failed (the archive is then deleted without it).
  qint64 DeleteUgcInfoWithdrawing(qint64 id, const submitInfo& what);
  // The withdrawals kept, oldest first.
  std::vector<std::pair<qint64, submitInfo>> Withdrawals();
  void EndWithdrawal(qint64 withdrawal_id);
  // The same in the database of member `mid`, as DeleteUgcInfoOf.
  static bool EndWithdrawalOf(int mid, qint64 withdrawal_id);
  // Part withdrawals (see PartWithdrawal), written at once: the new row's
  // id (-1 when the write failed), the rows kept (oldest first), one ended.
  qint64 KeepPartWithdrawal(const PartWithdrawal& withdrawal);
  std::vector<PartWithdrawal> PartWithdrawals();
  void EndPartWithdrawal(qint64 id);
  // As DeleteVideoInfo, and in the same write the part withdrawal is kept
  // and the present parts `numbers` names take their numbers (part id ->
  // index_order), in memory too: no state on disk has the part gone without
  // the withdrawal, or some of the parts after it renumbered and others
  // not. The withdrawal's id, or -1 when that write failed (the part is
  // then deleted without it, the numbers in memory alone).
  qint64 DeleteVideoInfoWithdrawing(qint64 id, const PartWithdrawal& withdrawal,
                                    const std::map<qint64, int>& numbers);
  // As AddVideoInfo, and in the same write part withdrawal `ended` (-1:
  // none) ends and the present parts `numbers` names take their numbers
  // (part id -> index_order), in memory too: no state on disk has the
  // withdrawal ended without the part, or two parts numbered alike as they
  // move to make room for it. A failed write changes nothing.
  void AddVideoInfoEndingWithdrawal(videoInfo& info, qint64 ended,
                                    const std::map<qint64, int>& numbers);

  // Records what is known of the archive's commit, in memory and at once in
  // the database: the aid the site added it under while its submission has
  // not gone through (-1: none), and whether a commit is out whose outcome
  // is unknown; once it is known and the site holds no archive of it, what
  // the commits sent is forgotten. False for an absent id or a failed write.
  bool SetCommitOutcome(qint64 id, qint64 added_aid, bool outcome_unknown);
  // A commit of the archive leaves: its outcome is unknown until an answer
  // says, and the title and server file names it sends join those of the
  // earlier commits (in memory and at once in the database). False for an
  // absent id or a failed write.
  bool NoteCommitSent(qint64 id, const std::string& title, const std::vector<std::string>& files);
  // The same in the database of member `mid`, as DeleteUgcInfoOf.
  static bool SetCommitOutcomeOf(int mid, qint64 id, qint64 added_aid, bool outcome_unknown);
  // Records, in memory and at once in the database, whether an add of the
  // part to its archive on the site is out whose outcome is unknown. False
  // for an absent id or a failed write.
  bool SetAddOutcome(qint64 part_id, bool outcome_unknown);
  // Records, in memory and at once in the database, whether the local copy
  // owes the site an edit (ugcInfo::edit_owed). False for an absent id or a
  // failed write.
  bool SetEditOwed(qint64 id, bool owed);
  // Records, in memory and at once in the database, the server file names
  // the part is still to take out of its archive on the site. False for an
  // absent id or a failed write.
  bool SetReplacedFiles(qint64 part_id, const std::vector<std::string>& files);
  // The title an add gave the part's file on the site (videoInfo's
  // site_title), written at once.
  bool SetSiteTitle(qint64 part_id, const std::string& title);
  // Marks part `part_id` of member `mid` (as DeleteUgcInfoOf) as added to
  // its archive on the site.
  static bool MarkPartAddedOf(int mid, qint64 part_id);

  // Replace a present record; nothing for an absent id. Not saved yet. The
  // commit and add outcomes (above) stay as they are, and a part keeps its
  // upload state: a copy written back whole cannot bring an older one back.
  void UpdateUgcInfo(qint64 id, const ugcInfo& info);
  void UpdateVideoInfo(qint64 id, const videoInfo& info);
  void SetConformAutoSubmit(qint64 id);
  // Change a present record in place under the store's lock, so that no
  // other thread's change made meanwhile is overwritten; false for an
  // absent id. `change` must not call the store; a part keeps its upload
  // state, its add outcome and its replaced files. Not saved yet.
  bool ModifyUgcInfo(qint64 id, const std::function<void(ugcInfo&)>& change);
  bool ModifyVideoInfo(qint64 id, const std::function<void(videoInfo&)>& change);
  // The upload engine's state of a present part (memory only); false for an
  // absent id.
  bool SetUploadState(qint64 id, const uploadInfo& state);

  // Takes the given upload states into their parts, then rewrites every
  // archive row and every part row that still exists.
  void SaveUploadInfos(const std::map<qint64, uploadInfo>& uploads);
  // Rewrites only the rows of those parts, as memory holds them now (the
  // upload engine's saves of the files that moved). Parts gone are left out.
  void SaveVideoRows(const std::vector<qint64>& ids);
  // Rewrites every stored row from memory as it is.
  void SaveAll();
  // Opens the database of the now current user and loads it. Cover files
  // still waiting for a save (below) are left on disk.
  void Reload();

  // Deletes a cover file that an archive no longer uses, but only after
  // the next full save has written the archive rows, and only when none of
  // them, nor any archive in memory, names it: until then the database may
  // still name the file.
  void DeleteCoverAfterSave(const std::string& path);

  // Copies; default records for absent ids.
  ugcInfo GetUgcInfo(qint64 id);
  videoInfo GetVideoInfo(qint64 id);
  std::map<qint64, ugcInfo> GetAllUgcInfo();
  std::map<qint64, videoInfo> GetAllVideoInfo();
  // The archive's parts in part order: ascending index_order, then id.
  std::vector<videoInfo> GetVideosOfUgc(qint64 id);
  // The "videos" of a submission: [{"description","eptitle","filename","index"}...].
  std::string GetVideosJson(qint64 id);
  // The "orders" of a re-ordering: [{"fn","index" (text)}...].
  std::string GetVideoIndexJson(qint64 id);
  // 1 + the number of the archive's parts that finished uploading; 1 for
  // an absent archive.
  int GetNextVideoIndex(qint64 id);
  // Whether every part of the archive has finished (true without parts).
  bool IsUgcUploadFinished(qint64 id);

  void SetMissionList(const std::vector<missionInfo>& list);
  std::vector<missionInfo> GetMissionList();
  // Replaces the partitions and adds child id -> "parent-child" to the
  // type-name index; an id already there keeps its first name.
  void SetPartionList(const std::vector<partionInfo>& list);
  std::vector<partionInfo> GetPartionList();
  std::string GetTypeName(int type_id);
  void SetTemplateList(const std::vector<templateInfo>& list);
  std::vector<templateInfo> GetTemplateList();
  // The first template with that tid, or a default one.
  templateInfo GetTemplate(int tid);

 private:
  friend class Singleton<ArchiveStore>;
  ArchiveStore();
  ~ArchiveStore();

  // The archive's parts in part order; the caller holds mutex_.
  std::vector<const videoInfo*> OrderedParts(qint64 id) const;
  // The parts `numbers` names take their numbers (part id -> index_order)
  // in memory; the caller holds mutex_.
  void NumberParts(const std::map<qint64, int>& numbers);
  // Writes the given copies; the caller holds save_mutex_. Whether the
  // archive rows were written.
  static bool WriteAll(const std::map<qint64, ugcInfo>& archive_copy,
                       const std::map<qint64, videoInfo>& part_copy);

  std::mutex mutex_;       // guards every member below
  std::mutex save_mutex_;  // one full save or reload at a time
  std::map<qint64, ugcInfo> archives;
  std::map<qint64, videoInfo> parts;
  std::vector<missionInfo> missions;
  std::vector<partionInfo> partitions;
  std::map<int, std::string> type_names;
  std::vector<templateInfo> templates;
  // Cover files to delete after the next full save.
  std::vector<std::string> stale_covers;
};
