/*
 * Fetches the captcha bytes through QuorApi and decodes them into the member image_. It then
 * passes the image's address to the window with WM_TASK_GET_CAPTCHA, even when decoding failed.
 */
#include "server/GetCaptchaTask.h"

#include "platform/Logging.h"
#include "server/QuorApi.h"
#include "server/TaskMessages.h"

GetCaptchaTask::GetCaptchaTask(HWND window) : Task(window) {}
GetCaptchaTask::~GetCaptchaTask() = default;

void GetCaptchaTask::Run() {
  std::string bytes;
  {
    QuorApi api;
    bytes = api.GetCaptcha();
  }
  if (!image_.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size())))
    LOG(WARNING) << "load data fail";
  Notify(WM_TASK_GET_CAPTCHA, reinterpret_cast<WPARAM>(&image_));
}
