#include "server/endpoints/CommitVideoTask.h"

#include "foundation/GetJsonValue.h"
#include "foundation/Profile.h"
#include "foundation/SecretMask.h"
#include "foundation/TaskResult.h"
#include "platform/Logging.h"
#include "server/transport/QuorApi.h"
#include "server/reports/ReportService.h"
#include "server/tasks/TaskMessages.h"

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

void CommitVideoTask::Run() {
  const std::string access_key = Profile::GetInstance()->GetAccessKey();
  if (access_key.empty()) {
    LOG(INFO) << "access_key empty in commit video";
    Notify(WM_TASK_COMMIT_VIDEO, 0);
    return;
  }

  int cover_code = 0;
  if (std::optional<std::string> reply = UploadCover(access_key, &info_)) {
    reply_ = *reply;
    ParseError();
    cover_code = code_;
  }

  int commit_code = -1;
  int submit_code = -1;
  std::string aid_text;
  if (cover_code == 0) {
    reply_ = QuorApi().CommitVideo(access_key, info_);
    LOG(INFO) << "Add archive: " << TextForLog(reply_);
    ParseError();
    commit_code = code_;
    aid_text = GetJsonValue<std::string>(reply_, "data.aid");
    LOG(INFO) << "new aid: " << TextForLog(aid_text) << " with videos: " << info_.videos;

    if (commit_code == 0 && !aid_text.empty()) {
      reply_ = QuorApi().SubmitVideo(access_key, aid_text);
      LOG(INFO) << "Submit archive: " << TextForLog(reply_);
      ParseError();
      submit_code = code_;
    }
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
  Notify(WM_TASK_COMMIT_VIDEO, reinterpret_cast<WPARAM>(&result));
}
