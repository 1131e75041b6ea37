/*
 * Fetches the signed-in member's archive templates and turns each dictionary in the reply's "data"
 * list into a templateInfo. Run checks the access key, makes the request and runs ParseError,
 * whose code_ decides whether the list is read. ParseTemplate fills each record through the
 * JsonFields readers, a local string-to-int reader, SplitTags and ArcType. The TaskResult is built
 * on Run's stack and goes to the window with WM_TASK_GET_USER_TEMPLATE.
 */
#include "server/endpoints/GetUserTemplateTask.h"

#include <sstream>

#include "foundation/GetJsonValue.h"
#include "foundation/Profile.h"
#include "foundation/TagText.h"
#include "foundation/TaskResult.h"
#include "platform/Logging.h"
#include "server/endpoints/JsonFields.h"
#include "server/transport/QuorApi.h"
#include "server/tasks/TaskMessages.h"

namespace {

// A decimal integer held in a JSON string, read the way a stream reads it
// (leading digits count); the field keeps its value when nothing is read.
void ReadIntText(const nlohmann::json& dict, const char* key, int* out) {
  // These ids arrive as JSON strings, so a member of any other type reads as empty text and leaves
  // *out unchanged.
  std::string text;
  JsonFields::ReadString(dict, key, &text);
  if (text.empty()) return;
  std::istringstream in(text);
  int value = 0;
  // For example, "42abc" gives 42 and "-7" gives -7, while "abc" or a value past the int range
  // fails the read and keeps *out.
  if (in >> value) *out = value;
}

}  // namespace

GetUserTemplateTask::GetUserTemplateTask(HWND window) : Task(window) {}

std::vector<std::string> GetUserTemplateTask::SplitTags(const std::string& tags) {
  return tag_text::Split(tags);
}

int GetUserTemplateTask::ArcType(const std::string& text) {
  if (text == "Original") return 1;
  if (text == "Copy") return 2;
  return 0;
}

templateInfo GetUserTemplateTask::ParseTemplate(const nlohmann::json& element) {
  templateInfo info;
  ReadIntText(element, "tid", &info.tid);
  ReadIntText(element, "typeid", &info.type_id);
  JsonFields::ReadString(element, "name", &info.name);
  JsonFields::ReadString(element, "title", &info.title);
  JsonFields::ReadString(element, "description", &info.description);
  std::string tags;
  JsonFields::ReadString(element, "tags", &tags);
  info.tags = SplitTags(tags);
  std::string arctype;
  JsonFields::ReadString(element, "arctype", &arctype);
  // A missing or non-string arctype leaves the text empty, which ArcType maps to 0.
  info.arctype = ArcType(arctype);
  return info;
}

void GetUserTemplateTask::Run() {
  const std::string access_key = Profile::GetInstance()->GetAccessKey();
  if (access_key.empty()) {
    LOG(INFO) << "access_key empty in get user template ";
    // A WPARAM of 0 marks the missing key, and no TaskResult is built.
    Notify(WM_TASK_GET_USER_TEMPLATE, 0);
    return;
  }
  reply_ = QuorApi().GetUserTemplate(access_key);
  ParseError();

  std::unique_ptr<nlohmann::json> list = GetJsonValue<JsonList>(reply_, "data");
  TaskResult result;
  result.code = code_;
  result.list = list.get();
  // The list is read only when there is a window, the server code is 0 and "data" was a list;
  // otherwise the result carries just the code.
  if (window() != 0 && code_ == 0 && list) {
    // At most kMaxTemplates elements are read: a reply with 45 gives 30 and one WARNING line.
    const std::size_t count = JsonFields::CappedSize(*list, JsonFields::kMaxTemplates, "templates");
    for (std::size_t i = 0; i < count; ++i) {
      const nlohmann::json& element = (*list)[i];
      // Non-dictionary elements are skipped, so templates can hold fewer than count entries.
      if (element.is_object()) result.templates.push_back(ParseTemplate(element));
    }
  } else {
    result.page = 0;
    result.page_count = 0;
    result.list = nullptr;
    LOG(WARNING) << "parse data fail";
  }
  // Both result and the list it points into live on this frame, so the pointer is only good until
  // Run returns.
  Notify(WM_TASK_GET_USER_TEMPLATE, reinterpret_cast<WPARAM>(&result));
}
