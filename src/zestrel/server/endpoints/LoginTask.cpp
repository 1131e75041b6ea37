/*
 * Runs the two-step login. GetKey fetches the hash and key, then Login sends them with the user
 * name, password and optional captcha, each request through its own QuorApi built on the same
 * cookie-jar path. The reply's code, access_key, expires and mid go to the window in a TaskResult.
 */
#include "server/endpoints/LoginTask.h"

#include <algorithm>

#include "foundation/GetJsonValue.h"
#include "foundation/TaskResult.h"
#include "platform/Logging.h"
#include "server/transport/LoginCookieJar.h"
#include "server/transport/QuorApi.h"
#include "server/tasks/TaskMessages.h"

LoginTask::LoginTask(HWND window, std::string user_name, std::string password, std::string captcha,
                     std::shared_ptr<LoginCookieJar> jar)
    : Task(window),
      user_name_(std::move(user_name)),
      password_(std::move(password)),
      captcha_(std::move(captcha)),
      jar_(std::move(jar)) {}

LoginTask::LoginTask(HWND window, std::string user_name, std::string password,
                     std::shared_ptr<LoginCookieJar> jar)
    : LoginTask(window, std::move(user_name), std::move(password), std::string(), std::move(jar)) {}

LoginTask::~LoginTask() {
  // The password should not outlive the request in memory longer than needed.
  std::fill(password_.begin(), password_.end(), '\0');
}

void LoginTask::Run() {
  const std::string jar = jar_ ? jar_->path() : std::string();
  std::string hash;
  std::string key;
  {
    // The key request's QuorApi is destroyed at the end of this block, before the login request's
    // QuorApi is built on the same jar path.
    QuorApi api(jar);
    const std::string reply = api.GetKey();
    hash = GetJsonValue<std::string>(reply, "hash");
    key = GetJsonValue<std::string>(reply, "key");
  }
  std::string reply;
  {
    QuorApi api(jar);
    reply = api.Login(user_name_, password_, hash, key, captcha_);
  }
  TaskResult result;
  result.code = GetJsonValue<int>(reply, "code");
  result.access_key = GetJsonValue<std::string>(reply, "access_key");
  result.expires = GetJsonValue<int>(reply, "expires");
  result.mid = GetJsonValue<int>(reply, "mid");
  // Only the masked form of the access key is written to the log.
  LOG(INFO) << "Get access_key: " << QuorApi::MaskKey(result.access_key);
  // result lives on this frame, so the pointer is only good until Run returns.
  Notify(WM_TASK_LOGIN, reinterpret_cast<WPARAM>(&result));
}
