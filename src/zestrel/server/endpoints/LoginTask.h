// Logs a member in: asks the account server for a fresh RSA key and hash,
// then sends the user name and the hash + password encrypted with that key
// (and the captcha answer when one is given). Ends with WM_TASK_LOGIN:
// TaskResult code, access_key, expires and mid.
#pragma once

#include <string>

#include "server/tasks/Task.h"

class LoginTask : public Task {
 public:
  LoginTask(HWND window, std::string user_name, std::string password, std::string captcha);
  LoginTask(HWND window, std::string user_name, std::string password);
  ~LoginTask() override;

 protected:
  void Run() override;
  // Answered whoever is logged in: it begins a login.
  bool ForAnyLogin() const override { return true; }

 private:
  std::string user_name_;
  std::string password_;
  std::string captcha_;
};
