/*
 * Creates one libcurl easy handle per instance. When a cookie jar path is known, the constructor
 * makes the file owner-only and points both cookie reading and writing at it; curl_easy_cleanup in
 * the destructor is what writes the jar back. ApplyCommonOptions and MakeOwnerOnly are static, so
 * they work on any handle or path.
 */
#include "server/QuorApiImpl.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/DataDir.h"
#include "foundation/Profile.h"
#include "server/ServerSettings.h"

QuorApiImpl::QuorApiImpl() : handle_(curl_easy_init()), cookie_path_(CookieJarPath()) {
  // Without a handle no options are set, and handle() returns null to callers.
  if (!handle_) return;
  if (!cookie_path_.empty()) {
    MakeOwnerOnly(cookie_path_);
    curl_easy_setopt(handle_, CURLOPT_COOKIEFILE, cookie_path_.c_str());
    curl_easy_setopt(handle_, CURLOPT_COOKIEJAR, cookie_path_.c_str());
  }
}

QuorApiImpl::~QuorApiImpl() {
  if (handle_) curl_easy_cleanup(handle_);
}

std::string QuorApiImpl::CookieJarPath() {
  std::string path = Profile::GetInstance()->GetCookiePath();
  if (path.empty()) path = (GetDataDir() + QStringLiteral("/login_cookie.txt")).toStdString();
  return path;
}

void QuorApiImpl::ApplyCommonOptions(CURL* handle) {
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  const std::string ca = ServerSettings::Current().ca_bundle;
  if (!ca.empty()) curl_easy_setopt(handle, CURLOPT_CAINFO, ca.c_str());
}

void QuorApiImpl::MakeOwnerOnly(const std::string& path) {
  // O_CREAT with mode 0600 covers a new file; fchmod covers an existing one, whose mode open
  // leaves unchanged.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ::fchmod(fd, 0600);
    ::close(fd);
  }
}
