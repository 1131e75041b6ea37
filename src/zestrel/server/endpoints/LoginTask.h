// Logs a member in: asks the account server for a fresh RSA key and hash,
// then sends the user name and the hash + password encrypted with that key
// (and the captcha answer when one is given). Ends with WM_TASK_LOGIN:
// TaskResult code, access_key, expires and mid.
//
// Both requests use the cookie jar of the login attempt they belong to (the
// one the captcha was fetched with), none without one; the task keeps the
// jar until it ends.
#pragma once

#include <memory>
#include <string>

#include "server/tasks/Task.h"

class LoginCookieJar;

class LoginTask : public Task {
 public:
  LoginTask(HWND window, std::string user_name, std::string password, std::string captcha,
            std::shared_ptr<LoginCookieJar> jar = nullptr);
  LoginTask(HWND window, std::string user_name, std::string password,
            std::shared_ptr<LoginCookieJar> jar = nullptr);
  ~LoginTask() override;

  const std::shared_ptr<LoginCookieJar>& cookie_jar() const { return jar_; }

 protected:
  void Run() override;
  // Answered whoever is logged in: it begins a login.
  bool ForAnyLogin() const override { return true; }

 private:
  std::string user_name_;
  std::string password_;
  std::string captcha_;
  std::shared_ptr<LoginCookieJar> jar_;
};
