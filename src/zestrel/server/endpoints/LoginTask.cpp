#include "server/endpoints/LoginTask.h"

#include <algorithm>

#include "foundation/GetJsonValue.h"
#include "foundation/TaskResult.h"
#include "platform/Logging.h"
#include "server/transport/QuorApi.h"
#include "server/tasks/TaskMessages.h"

LoginTask::LoginTask(HWND window, std::string user_name, std::string password, std::string captcha)
    : Task(window),
      user_name_(std::move(user_name)),
      password_(std::move(password)),
      captcha_(std::move(captcha)) {}

LoginTask::LoginTask(HWND window, std::string user_name, std::string password)
    : LoginTask(window, std::move(user_name), std::move(password), std::string()) {}

LoginTask::~LoginTask() {
  // The password should not outlive the request in memory longer than needed.
  std::fill(password_.begin(), password_.end(), '\0');
}

void LoginTask::Run() {
  std::string hash;
  std::string key;
  {
    QuorApi api;
    const std::string reply = api.GetKey();
    hash = GetJsonValue<std::string>(reply, "hash");
    key = GetJsonValue<std::string>(reply, "key");
  }
  std::string reply;
  {
    QuorApi api;
    reply = api.Login(user_name_, password_, hash, key, captcha_);
  }
  TaskResult result;
  result.code = GetJsonValue<int>(reply, "code");
  result.access_key = GetJsonValue<std::string>(reply, "access_key");
  result.expires = GetJsonValue<int>(reply, "expires");
  result.mid = GetJsonValue<int>(reply, "mid");
  LOG(INFO) << "Get access_key: " << QuorApi::MaskKey(result.access_key);
  Notify(WM_TASK_LOGIN, reinterpret_cast<WPARAM>(&result));
}
