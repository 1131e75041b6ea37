#include "server/endpoints/GetCaptchaTask.h"

#include <utility>

#include "foundation/SitePicture.h"
#include "platform/Logging.h"
#include "server/transport/LoginCookieJar.h"
#include "server/transport/QuorApi.h"
#include "server/tasks/TaskMessages.h"

GetCaptchaTask::GetCaptchaTask(HWND window, std::shared_ptr<LoginCookieJar> jar)
    : Task(window), jar_(std::move(jar)) {}
GetCaptchaTask::~GetCaptchaTask() = default;

void GetCaptchaTask::Run() {
  std::string bytes;
  {
    QuorApi api(jar_ ? jar_->path() : std::string());
    bytes = api.GetCaptcha();
  }
  // Decoded under the site's bounds, straight to the size the login dialog
  // shows (160 x 40 at most, aspect kept).
  image_ = SitePicture::FromBytes(QByteArray::fromStdString(bytes),
                                  QSize(160, 40), Qt::KeepAspectRatio);
  if (image_.isNull()) LOG(WARNING) << "load data fail";
  Notify(WM_TASK_GET_CAPTCHA, reinterpret_cast<WPARAM>(&image_));
}
