/*
 * Runs a keyword search over the user's submitted archives on a task thread and answers the window
 * with a TaskResult. Without an access key it answers code -1 at once. Otherwise it reads the
 * code, paging and total from the reply, and turns the vlist into archives.
 */
#include "server/endpoints/SearchUploadedVideoTask.h"

#include "foundation/GetJsonValue.h"
#include "foundation/Profile.h"
#include "foundation/TaskResult.h"
#include "platform/Logging.h"
#include "server/endpoints/GetUserUgcTask.h"
#include "server/transport/QuorApi.h"
#include "server/tasks/TaskMessages.h"

SearchUploadedVideoTask::SearchUploadedVideoTask(const std::string& keyword, int page_size,
                                                 int page, HWND window)
    : Task(window), keyword_(keyword), page_size_(page_size), page_(page) {}

void SearchUploadedVideoTask::Run() {
  const std::string access_key = Profile::GetInstance()->GetAccessKey();
  if (access_key.empty()) {
    LOG(INFO) << "access_key empty in get user info";
    // The page that started the search waits for an answer: a refusal lets
    // it show its load-failed view instead of waiting for good.
    TaskResult result;
    result.code = -1;
    Notify(WM_TASK_SEARCH_UPLOADED_VIDEO, reinterpret_cast<WPARAM>(&result));
    return;
  }
  reply_ = QuorApi().SearchUploadedVideo(keyword_, access_key, page_size_, page_);

  TaskResult result;
  result.code = GetJsonValue<int>(reply_, "code");
  result.message = message_;
  std::unique_ptr<nlohmann::json> list = GetJsonValue<JsonList>(reply_, "data.result.vlist");
  result.page = GetJsonValue<int>(reply_, "data.page");
  result.page_count = GetJsonValue<int>(reply_, "data.pagecount");
  result.total = GetJsonValue<int>(reply_, "data.total");
  // The result and the list live on this stack frame until Run returns, so the receiver must read
  // them through the WPARAM pointer while it handles the message.
  result.list = list.get();
  // Any failure (no window, nonzero code, no vlist) zeroes page and page_count and drops the list,
  // so the page sees an empty answer. For example, code 0 without data.result.vlist still takes
  // the else branch.
  if (window() != 0 && result.code == 0 && list) {
    GetUserUgcTask::AppendArchives(*list, "aid", "pubdate", &result.archives);
  } else {
    result.page = 0;
    result.page_count = 0;
    result.list = nullptr;
    LOG(WARNING) << "search data fail";
  }
  Notify(WM_TASK_SEARCH_UPLOADED_VIDEO, reinterpret_cast<WPARAM>(&result));
}
