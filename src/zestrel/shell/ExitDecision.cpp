/*
 * Picks the exit warning from the store's parts and the reminder settings, and keeps the two flags
 * of the save-and-quit path.
 */
#include "shell/ExitDecision.h"

#include "foundation/ArchiveStore.h"
#include "foundation/ArchiveStates.h"
#include "foundation/ProfileViewData.h"

namespace {

// The archive is on the server and has been submitted.
bool IsSubmitted(const ugcInfo& info) { return info.IsOnSite() && info.state != kLocalArchiveState; }

}  // namespace

int ExitDecision::CountUnfinishedUploads(ArchiveStore& store) {
  int count = 0;
  for (const auto& entry : store.GetAllVideoInfo())
    if (!entry.second.upload.finished) ++count;
  return count;
}

ExitDecision::Warning ExitDecision::Decide(ArchiveStore& store, std::vector<qint64> part_ids,
                                           const std::vector<qint64>& waiting_archives,
                                           const ProfileViewData& settings,
                                           const std::function<void(const char*)>& report) {
  // Unfinished uploads are reported even when their reminder is off; the check then falls through
  // to the unsubmitted archives.
  if (CountUnfinishedUploads(store) > 0) {
    report("uploadtool_video_unfinish_quit_tip_show");
    if (settings.remind_with_uploading) return Warning::kUnfinishedUploads;
  }
  // part_ids is a copy, so the parts of the waiting archives are appended without touching the
  // caller's list.
  for (qint64 archive_id : waiting_archives)
    for (const videoInfo& part : store.GetVideosOfUgc(archive_id)) part_ids.push_back(part.upload.id);
  // The first part whose archive is not submitted ends the loop, so this reminder is reported at
  // most once.
  for (qint64 part_id : part_ids) {
    if (IsSubmitted(store.GetUgcInfo(store.GetVideoInfo(part_id).tree_id))) continue;
    report("uploadtool_arc_unfinish_quit_tip_show");
    return settings.remind_with_unsubmitted ? Warning::kUncommittedArchives : Warning::kNone;
  }
  return Warning::kNone;
}

bool ExitDecision::Begin() {
  if (begun_) return false;
  begun_ = true;
  return true;
}

// Reads and clears the flag, so a second call returns false until PowerOffAfterSave sets it again.
bool ExitDecision::TakePowerOff() {
  const bool power_off = power_off_;
  power_off_ = false;
  return power_off;
}
