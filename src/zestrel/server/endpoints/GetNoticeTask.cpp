/*
 * Fetches count_ notices without a login key and turns the members of the "data" object into two
 * parallel lists, with one message and one link per member, posted through WM_TASK_GET_NOTICE.
 */
#include "server/endpoints/GetNoticeTask.h"

#include <string>
#include <vector>

#include "foundation/GetJsonValue.h"
#include "foundation/SecretMask.h"
#include "foundation/TaskResult.h"
#include "platform/Logging.h"
#include "server/endpoints/JsonFields.h"
#include "server/transport/QuorApi.h"
#include "server/tasks/TaskMessages.h"

GetNoticeTask::GetNoticeTask(HWND window, int count) : Task(window), count_(count) {}
GetNoticeTask::~GetNoticeTask() = default;

void GetNoticeTask::Run() {
  {
    QuorApi api;
    reply_ = api.GetNotice(count_);
  }
  LOG(INFO) << "Get Notice: " << TextForLog(reply_);
  ParseError();
  std::unique_ptr<nlohmann::json> data = GetJsonValue<JsonDict>(reply_, "data");
  if (!data) {
    LOG(WARNING) << "get data fail";
    Notify(WM_TASK_GET_NOTICE, 0);
    return;
  }
  std::vector<std::string> notices;
  std::vector<std::string> links;
  // A missing or non-string field yields an empty string, so notices and links always grow
  // together and stay the same length.
  auto text_of = [](const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  // The object keeps its members ordered by key.
  const std::size_t count = JsonFields::CappedSize(*data, JsonFields::kMaxNotices, "notices");
  // A member whose value is not a non-empty array starting with an object is skipped without
  // counting. For example, with five members, a cap of three and the second one skipped, the
  // first, third and fourth are taken.
  for (const auto& member : data->items()) {
    if (notices.size() >= count) break;
    const nlohmann::json& value = member.value();
    if (!value.is_array() || value.empty() || !value.front().is_object()) continue;
    notices.push_back(text_of(value.front(), "message"));
    links.push_back(text_of(value.front(), "link"));
  }
  TaskResult result;
  result.code = code_;
  result.message = message_;
  result.notices = &notices;
  result.links = &links;
  Notify(WM_TASK_GET_NOTICE, reinterpret_cast<WPARAM>(&result));
}
