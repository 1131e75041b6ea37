#include "server/endpoints/DownPixTask.h"

#include <QFile>

#include <curl/curl.h>

#include <cstdio>

#include "foundation/DataDir.h"
#include "foundation/Profile.h"
#include "foundation/SecretMask.h"
#include "platform/Logging.h"
#include "server/endpoints/PictureFileName.h"
#include "server/transport/CurlHandlePool.h"
#include "server/transport/QuorApi.h"
#include "server/transport/QuorApiImpl.h"
#include "server/tasks/TaskMessages.h"

DownPixTask::DownPixTask(HWND window, const std::string& url)
    : Task(window),
      url_(url),
      local_path_(PictureFileName::PathInFolder(Profile::GetInstance()->GetCoverCacheDir(), url)) {}

void DownPixTask::Run() {
  if (local_path_.isEmpty()) {
    LOG(ERROR) << "refused cover file name, the url is " << TextForLog(url_);
    Notify(WM_TASK_DOWN_PIX, 0);
    return;
  }
  // A kept handle: the covers of a page come from one host, over the
  // connections the earlier covers opened.
  CURL* curl = CurlHandlePool::Take(url_);
  if (!curl) {
    Notify(WM_TASK_DOWN_PIX, 0);
    return;
  }
  const QString temp_path = local_path_ + QStringLiteral(".btemp");
  LOG(INFO) << "start download cover, filename is " << temp_path;
  std::FILE* file = OpenPrivateFile(temp_path);
  if (!file) {
    CurlHandlePool::Give(curl, CurlHandlePool::kNoTransfer);
    Notify(WM_TASK_DOWN_PIX, 0);
    return;
  }

  // The kept handle comes with TLS as every transfer and the end of a dead
  // transfer; no more than a picture's size is written.
  curl_easy_setopt(curl, CURLOPT_URL, url_.c_str());
  BoundedReply bounded = BoundedReply::IntoFile(file, QuorApi::kPictureReplyLimit);
  // An error page is no picture: an HTTP error status fails the transfer.
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  // Cover addresses come from server replies: only web addresses are fetched.
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  const CURLcode code = static_cast<CURLcode>(QuorApiImpl::PerformBounded(curl, &bounded));
  LOG(INFO) << "curl return";

  std::fclose(file);
  LOG(INFO) << "the filepath is " << temp_path;
  if (QFile::exists(temp_path)) {
    if (code != CURLE_OK && !url_.empty()) {
      LOG(ERROR) << "download pix error:" << TextForLog(url_) << " , the error is "
                 << curl_easy_strerror(code);
      QFile::remove(temp_path);
    } else {
      // A cover already in the cache is kept: the rename then fails and
      // leaves the temporary file.
      QFile::rename(temp_path, local_path_);
      LOG(INFO) << "rename the file";
    }
  }
  LOG(INFO) << "close the task";
  CurlHandlePool::Give(curl, code);
  Notify(WM_TASK_DOWN_PIX, code == CURLE_OK ? 1 : 0);
}
