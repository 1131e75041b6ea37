/*
 * Requests one page of the member's submitted archives and gives the window a TaskResult with the
 * code, message, page number, page count and one PresentationInfo per readable archive. Run reads
 * "data.result", "data.pn" and "data.pagenum" from the reply after ParseError. AppendArchives
 * builds the records through JsonFields, which leave a field at its default when its member is
 * missing or of another type.
 */
#include "server/endpoints/GetUserUgcTask.h"

#include "foundation/GetJsonValue.h"
#include "foundation/Profile.h"
#include "foundation/TaskResult.h"
#include "platform/Logging.h"
#include "server/endpoints/JsonFields.h"
#include "server/transport/QuorApi.h"
#include "server/tasks/TaskMessages.h"

GetUserUgcTask::GetUserUgcTask(HWND window, int page) : Task(window), page_(page) {}

void GetUserUgcTask::AppendArchives(const nlohmann::json& list, const char* aid_key,
                                    const char* pubtime_key,
                                    std::vector<PresentationInfo>* out) {
  // A page of 120 archives yields the first 100 and a WARNING line.
  const std::size_t count = JsonFields::CappedSize(list, JsonFields::kMaxArchivesPerPage, "archives");
  for (std::size_t i = 0; i < count; ++i) {
    const nlohmann::json& element = list[i];
    if (!element.is_object()) continue;
    PresentationInfo info;
    JsonFields::ReadString(element, "title", &info.title);
    JsonFields::ReadInt64(element, aid_key, &info.aid);
    JsonFields::ReadString(element, "cover", &info.cover);
    JsonFields::ReadString(element, pubtime_key, &info.pubtime);
    JsonFields::ReadInt(element, "state", &info.state);
    out->push_back(info);
  }
}

void GetUserUgcTask::Run() {
  const std::string access_key = Profile::GetInstance()->GetAccessKey();
  if (access_key.empty()) {
    LOG(INFO) << "access_key empty in get user ugc ";
    TaskResult result;
    // A missing key still sends a TaskResult, with code -1, rather than a WPARAM of 0.
    result.code = -1;
    Notify(WM_TASK_GET_USER_UGC, reinterpret_cast<WPARAM>(&result));
    return;
  }
  reply_ = QuorApi().GetUserUgc(page_, access_key);
  ParseError();

  TaskResult result;
  result.code = code_;
  result.message = message_;
  std::unique_ptr<nlohmann::json> list = GetJsonValue<JsonList>(reply_, "data.result");
  result.page = GetJsonValue<int>(reply_, "data.pn");
  result.page_count = GetJsonValue<int>(reply_, "data.pagenum");
  result.list = list.get();
  if (window() != 0 && code_ == 0 && list) {
    // This reply names the archive id "id" and the publication time "pubtime".
    AppendArchives(*list, "id", "pubtime", &result.archives);
  } else {
    // Page numbers are zeroed on failure even when the reply carried them.
    result.page = 0;
    result.page_count = 0;
    result.list = nullptr;
    LOG(WARNING) << "parse data fail";
  }
  Notify(WM_TASK_GET_USER_UGC, reinterpret_cast<WPARAM>(&result));
}
