/*
 * Fetches the upload address and server file name for one local part and passes them to the window
 * in a TaskResult tagged with the part's local row id. An empty access key sends WPARAM 0 instead.
 */
#include "server/endpoints/GetVideoUploadInfoTask.h"

#include "foundation/GetJsonValue.h"
#include "foundation/Profile.h"
#include "foundation/SecretMask.h"
#include "foundation/TaskResult.h"
#include "platform/Logging.h"
#include "server/transport/QuorApi.h"
#include "server/tasks/TaskMessages.h"

GetVideoUploadInfoTask::GetVideoUploadInfoTask(HWND window, qint64 video_id)
    : Task(window), video_id_(video_id) {}

void GetVideoUploadInfoTask::Run() {
  const std::string access_key = Profile::GetInstance()->GetAccessKey();
  if (access_key.empty()) {
    LOG(INFO) << "access_key empty in get upload url info";
    Notify(WM_TASK_GET_VIDEO_UPLOAD_INFO, 0);
    return;
  }
  // The receiver judges by the two texts; the reply's code is not read.
  const std::string reply = QuorApi().GetUploadUrl(access_key);
  TaskResult result;
  // The receiver uses the row id to match this answer to the part that asked for it.
  result.id = video_id_;
  result.upload_url = GetJsonValue<std::string>(reply, "url");
  result.file_name = GetJsonValue<std::string>(reply, "file_name");
  // Only the file name is logged, through TextForLog, and the upload address is not.
  LOG(INFO) << "Get Upload Info: " << TextForLog(result.file_name);
  Notify(WM_TASK_GET_VIDEO_UPLOAD_INFO, reinterpret_cast<WPARAM>(&result));
}
