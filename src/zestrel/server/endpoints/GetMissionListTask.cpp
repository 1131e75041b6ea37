/*
 * Fetches the event list under the login's key and hands it over as missionInfo entries through
 * WM_TASK_GET_MISSION_LIST. The parsed code travels in the result but does not stop the read.
 * WPARAM is 0 only when there is no key or when "data" is not a list.
 */
#include "server/endpoints/GetMissionListTask.h"

#include <vector>

#include "foundation/GetJsonValue.h"
#include "foundation/Profile.h"
#include "foundation/SecretMask.h"
#include "foundation/TaskResult.h"
#include "platform/Logging.h"
#include "server/endpoints/JsonFields.h"
#include "server/transport/QuorApi.h"
#include "server/tasks/TaskMessages.h"

GetMissionListTask::GetMissionListTask(HWND window) : Task(window) {}

void GetMissionListTask::Run() {
  const std::string access_key = Profile::GetInstance()->GetAccessKey();
  if (access_key.empty()) {
    LOG(INFO) << "access_key empty in get mission list ";
    Notify(WM_TASK_GET_MISSION_LIST, 0);
    return;
  }
  reply_ = QuorApi().GetMissionList(access_key);
  LOG(INFO) << "Get Mission List: " << TextForLog(reply_);
  ParseError();

  std::unique_ptr<nlohmann::json> list = GetJsonValue<JsonList>(reply_, "data");
  if (!list) {
    LOG(WARNING) << "get data list fail";
    Notify(WM_TASK_GET_MISSION_LIST, 0);
    return;
  }
  std::vector<missionInfo> missions;
  // At most kMaxMissions elements are read, however long the list is. Elements that are not
  // objects are skipped, so the result can hold fewer missions than count.
  const std::size_t count = JsonFields::CappedSize(*list, JsonFields::kMaxMissions, "events");
  for (std::size_t i = 0; i < count; ++i) {
    const nlohmann::json& element = (*list)[i];
    if (!element.is_object()) continue;
    missionInfo mission;
    JsonFields::ReadInt(element, "id", &mission.id);
    JsonFields::ReadString(element, "title", &mission.title);
    missions.push_back(mission);
  }
  TaskResult result;
  result.code = code_;
  result.message = message_;
  result.missions = &missions;
  Notify(WM_TASK_GET_MISSION_LIST, reinterpret_cast<WPARAM>(&result));
}
