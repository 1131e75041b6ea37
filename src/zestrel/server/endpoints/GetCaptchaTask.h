// Fetches the captcha picture from the account server. The server's session
// cookie lands in the cookie jar, so the login that follows carries it.
// Ends with WM_TASK_GET_CAPTCHA: WPARAM points at the task's QImage (null
// when the picture did not load); the receiver makes its pixmap from it on
// the GUI thread.
#pragma once

#include <QImage>

#include "server/tasks/Task.h"

class GetCaptchaTask : public Task {
 public:
  explicit GetCaptchaTask(HWND window);
  ~GetCaptchaTask() override;

  const QImage& image() const { return image_; }

 protected:
  void Run() override;
  // Answered whoever is logged in: it belongs to a login being made.
  bool ForAnyLogin() const override { return true; }

 private:
  QImage image_;
};
