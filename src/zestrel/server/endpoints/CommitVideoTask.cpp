#include "server/endpoints/CommitVideoTask.h"

#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/GetJsonValue.h"
#include "foundation/PresentationInfo.h"
#include "foundation/Profile.h"
#include "foundation/SecretMask.h"
#include "foundation/TaskResult.h"
#include "foundation/ugcInfo.h"
#include "platform/Logging.h"
#include "server/endpoints/GetUserUgcTask.h"
#include "server/endpoints/JsonFields.h"
#include "server/transport/QuorApi.h"
#include "server/reports/ReportService.h"
#include "server/tasks/TaskMessages.h"

namespace {

// Archives per page of the look-up's search, as the list pages ask.
constexpr int kSearchPageSize = 12;

}  // namespace

CommitVideoTask::CommitVideoTask(HWND window, const submitInfo& info)
    : Task(window), info_(info) {}

std::optional<std::string> CommitVideoTask::UploadCover(const std::string& access_key,
                                                        submitInfo* info) {
  if (info->cover_path.empty()) {
    LOG(INFO) << "No Cover";
    return std::nullopt;
  }
  std::string reply = QuorApi().UploadCover(access_key, info->cover_path);
  LOG(INFO) << "Upload cover: " << TextForLog(reply);
  info->cover = GetJsonValue<std::string>(reply, "data");
  return reply;
}

CommitVideoTask::Found CommitVideoTask::LookUp(const std::string& access_key,
                                               std::string* aid_text) {
  LOG(INFO) << "commit outcome unknown, looking on the site for " << TextForLog(info_.title);
  const std::vector<std::string> files =
      JsonFields::PartFileNames(nlohmann::json::parse(info_.videos, nullptr, false));
  for (int page = 1, pages = 1; page <= pages; ++page) {
    reply_ = QuorApi().SearchUploadedVideo(info_.title, access_key, kSearchPageSize, page);
    ParseError();
    std::unique_ptr<nlohmann::json> list = GetJsonValue<JsonList>(reply_, "data.result.vlist");
    if (code_ != 0 || !list) {
      LOG(WARNING) << "look-up search failed, code " << code_;
      return Found::kUnknown;
    }
    pages = GetJsonValue<int>(reply_, "data.pagecount");
    std::vector<PresentationInfo> archives;
    GetUserUgcTask::AppendArchives(*list, "aid", "pubdate", &archives);
    if (archives.empty()) break;
    for (const PresentationInfo& candidate : archives) {
      if (candidate.title.toStdString() != info_.title || !ugcInfo::IsSiteAid(candidate.aid))
        continue;
      reply_ = QuorApi().GetUgcInfo(candidate.aid, access_key);
      ParseError();
      std::unique_ptr<nlohmann::json> parts = GetJsonValue<JsonList>(reply_, "data.videos");
      if (code_ != 0 || !parts) {
        LOG(WARNING) << "look-up view of archive " << candidate.aid << " failed, code " << code_;
        return Found::kUnknown;
      }
      if (JsonFields::PartFileNames(*parts) == files) {
        LOG(INFO) << "archive " << candidate.aid << " on the site holds these files";
        *aid_text = std::to_string(candidate.aid);
        return Found::kYes;
      }
      LOG(INFO) << "archive " << candidate.aid << " on the site holds other files";
    }
  }
  LOG(INFO) << "no archive of that title with these files on the site";
  return Found::kNo;
}

void CommitVideoTask::Run() {
  const std::string access_key = Profile::GetInstance()->GetAccessKey();
  if (access_key.empty()) {
    LOG(INFO) << "access_key empty in commit video";
    Notify(WM_TASK_COMMIT_VIDEO, 0);
    return;
  }

  int cover_code = 0;
  int commit_code = -1;
  int submit_code = -1;
  std::string aid_text;
  bool outcome_unknown = false;
  Found found = Found::kNo;
  if (ugcInfo::IsSiteAid(info_.added_aid)) {
    aid_text = std::to_string(info_.added_aid);
    LOG(INFO) << "archive " << aid_text << " was added before, it is only submitted";
    found = Found::kYes;
  } else if (info_.outcome_unknown) {
    found = LookUp(access_key, &aid_text);
  }

  if (found == Found::kYes) {
    commit_code = 0;
  } else if (found == Found::kUnknown) {
    // Adding now could put the archive on the site twice.
    outcome_unknown = true;
  } else {
    if (std::optional<std::string> reply = UploadCover(access_key, &info_)) {
      reply_ = *reply;
      ParseError();
      cover_code = code_;
    }
    if (cover_code == 0) {
      reply_ = QuorApi().CommitVideo(access_key, info_);
      LOG(INFO) << "Add archive: " << TextForLog(reply_);
      ParseError();
      commit_code = code_;
      aid_text = GetJsonValue<std::string>(reply_, "data.aid");
      LOG(INFO) << "new aid: " << TextForLog(aid_text) << " with videos: " << info_.videos;
      // Only a reply of the site's that refuses, or that names the aid,
      // says what became of the archive.
      outcome_unknown = aid_text.empty() &&
                        (commit_code == 0 || commit_code == kJsonIntMissing ||
                         QuorApi::IsTransferFailure(reply_));
    }
  }

  if (commit_code == 0 && !aid_text.empty()) {
    reply_ = QuorApi().SubmitVideo(access_key, aid_text);
    LOG(INFO) << "Submit archive: " << TextForLog(reply_);
    ParseError();
    submit_code = code_;
  }

  const int code = submit_code | commit_code | cover_code;
  if (code == 0) ReportService::GetInstance()->AddRecord("uploadtool_pop_arc_finish_show", "");
  if (window() == 0) return;

  ReportService::GetInstance()->AddRecord("uploadtool_arc_submit_success", "AVID:" + aid_text);
  TaskResult result;
  result.code = code;
  result.message = message_;
  result.id = info_.id;
  result.aid_text = aid_text;
  result.outcome_unknown = outcome_unknown;
  Notify(WM_TASK_COMMIT_VIDEO, reinterpret_cast<WPARAM>(&result));
}
