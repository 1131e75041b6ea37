/*
 * Fetches the partition tree under the login's key and rebuilds it as partionInfo entries, each
 * with its subPartionInfo children, posted through WM_TASK_GET_PARTION. The parsed code travels in
 * the result, and WPARAM is 0 only when there is no key or when "data" is not a list.
 */
#include "server/endpoints/GetPartionTask.h"

#include <vector>

#include "foundation/GetJsonValue.h"
#include "foundation/Profile.h"
#include "foundation/SecretMask.h"
#include "foundation/TaskResult.h"
#include "platform/Logging.h"
#include "server/endpoints/JsonFields.h"
#include "server/transport/QuorApi.h"
#include "server/tasks/TaskMessages.h"

GetPartionTask::GetPartionTask(HWND window) : Task(window) {}

void GetPartionTask::Run() {
  const std::string access_key = Profile::GetInstance()->GetAccessKey();
  if (access_key.empty()) {
    LOG(INFO) << "access_key empty in get partion list";
    Notify(WM_TASK_GET_PARTION, 0);
    return;
  }
  reply_ = QuorApi().GetPartion(access_key);
  LOG(INFO) << "Get Partition: " << TextForLog(reply_);
  ParseError();

  std::unique_ptr<nlohmann::json> list = GetJsonValue<JsonList>(reply_, "data");
  if (!list) {
    LOG(WARNING) << "get data fail";
    Notify(WM_TASK_GET_PARTION, 0);
    return;
  }
  std::vector<partionInfo> partitions;
  // Top-level entries and each entry's children are capped separately by the same kMaxPartitions,
  // so all children together can reach that bound squared.
  const std::size_t count = JsonFields::CappedSize(*list, JsonFields::kMaxPartitions, "partitions");
  for (std::size_t i = 0; i < count; ++i) {
    const nlohmann::json& element = (*list)[i];
    // Non-object elements are skipped at both levels, so the result can hold fewer entries than
    // the cap allows.
    if (!element.is_object()) continue;
    partionInfo partition;
    JsonFields::ReadInt(element, "id", &partition.id);
    JsonFields::ReadString(element, "name", &partition.name);
    JsonFields::ReadString(element, "description", &partition.description);
    auto children = element.find("children");
    // A missing or non-array "children" leaves the partition without children instead of failing
    // it.
    if (children != element.end() && children->is_array()) {
      const std::size_t child_count =
          JsonFields::CappedSize(*children, JsonFields::kMaxPartitions, "sub-partitions");
      for (std::size_t c = 0; c < child_count; ++c) {
        const nlohmann::json& child = (*children)[c];
        if (!child.is_object()) continue;
        subPartionInfo sub;
        JsonFields::ReadInt(child, "id", &sub.id);
        JsonFields::ReadString(child, "name", &sub.name);
        JsonFields::ReadString(child, "description", &sub.description);
        partition.children.append(sub);
      }
    }
    partitions.push_back(partition);
  }
  TaskResult result;
  result.code = code_;
  result.message = message_;
  result.partitions = &partitions;
  Notify(WM_TASK_GET_PARTION, reinterpret_cast<WPARAM>(&result));
}
