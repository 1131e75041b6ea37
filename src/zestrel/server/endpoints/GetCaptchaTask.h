// Fetches the captcha picture from the account server. The server's session
// cookie lands in the login attempt's jar, so the login of that attempt
// carries it (without a jar no cookie is kept). Ends with
// WM_TASK_GET_CAPTCHA: WPARAM points at the task's QImage (null when the
// picture did not load); the receiver makes its pixmap from it on the GUI
// thread.
#pragma once

#include <QImage>

#include <memory>

#include "server/tasks/Task.h"

class LoginCookieJar;

class GetCaptchaTask : public Task {
 public:
  explicit GetCaptchaTask(HWND window, std::shared_ptr<LoginCookieJar> jar = nullptr);
  ~GetCaptchaTask() override;

  const QImage& image() const { return image_; }

 protected:
  void Run() override;
  // Answered whoever is logged in: it belongs to a login being made.
  bool ForAnyLogin() const override { return true; }

 private:
  QImage image_;
  std::shared_ptr<LoginCookieJar> jar_;
};
