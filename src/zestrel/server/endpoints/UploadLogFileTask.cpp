/*
 * Uploads the client's log file with the profile's key, kelmo and member id, then hands the
 * returned address to a FeedbackAddTask. Every path ends with the same message, WPARAM 0, so the
 * receiver tells success apart through sent().
 */
#include "server/endpoints/UploadLogFileTask.h"

#include "foundation/DataDir.h"
#include "foundation/GetJsonValue.h"
#include "foundation/Profile.h"
#include "platform/Logging.h"
#include "server/endpoints/FeedbackAddTask.h"
#include "server/transport/QuorApi.h"
#include "server/tasks/TaskMessages.h"

UploadLogFileTask::UploadLogFileTask(HWND window, std::string feedback)
    : Task(window), feedback_(std::move(feedback)) {}
UploadLogFileTask::~UploadLogFileTask() = default;

void UploadLogFileTask::Run() {
  Profile* profile = Profile::GetInstance();
  const std::string access_key = profile->GetAccessKey();
  if (access_key.empty()) {
    Notify(WM_TASK_UPLOAD_LOG_FILE, 0);
    return;
  }
  const std::string mid = std::to_string(profile->GetCurrentMid());
  const std::string kelmo = profile->GetKelmo();
  const std::string path = (GetDataDir() + QStringLiteral("/release.log")).toStdString();
  std::string reply;
  {
    QuorApi api;
    reply = api.UploadLogFile(access_key, kelmo, mid, path);
  }
  if (GetJsonValue<int>(reply, "code") == 0) {
    std::unique_ptr<nlohmann::json> data = GetJsonValue<JsonDict>(reply, "data");
    if (!data) {
      LOG(WARNING) << "get url fail";
    } else {
      auto url = data->find("url");
      // Only a non-empty string "url" counts; a missing, non-string or empty one leaves sent_
      // false and files no feedback.
      const std::string address =
          url != data->end() && url->is_string() ? url->get<std::string>() : std::string();
      if (!address.empty()) {
        // sent_ is set before the final message so that its receiver reads true.
        sent_ = true;
        StartTask<FeedbackAddTask>(window(), feedback_, address);
      }
    }
  }
  Notify(WM_TASK_UPLOAD_LOG_FILE, 0);
}
