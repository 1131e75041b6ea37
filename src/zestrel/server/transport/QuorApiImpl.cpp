/*
 * Runs each QuorApi's transfers on one libcurl easy handle, taken from CurlHandlePool at first use
 * and given back with the last transfer's result when the object is destroyed. Process-wide
 * atomics hold the stall time and an abort flag. ApplyCommonOptions copies the stall time into
 * each handle it sets up and connects AbortWhenAsked to the flag. PerformBounded installs
 * AppendBounded so that a reply stops at its limit, in memory or in a file.
 */
#include "server/transport/QuorApiImpl.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <utility>

#include "foundation/Profile.h"
#include "platform/Logging.h"
#include "server/transport/CurlHandlePool.h"
#include "server/transport/ServerSettings.h"

namespace {

constexpr long kDefaultStallSeconds = 60;
// Each handle copies this value when it is set up, so a change reaches only handles set up
// afterwards.
std::atomic<long> g_stall_seconds{kDefaultStallSeconds};
std::atomic<bool> g_transfers_aborted{false};

// libcurl asks this often while a transfer runs (name lookup, connection,
// TLS handshake, waiting for a reply): a non-zero answer ends it with
// CURLE_ABORTED_BY_CALLBACK.
int AbortWhenAsked(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return g_transfers_aborted.load() ? 1 : 0;
}

size_t AppendBounded(char* data, size_t size, size_t count, void* user) {
  auto* reply = static_cast<BoundedReply*>(user);
  const size_t n = size * count;
  // received never passes limit, so the subtraction cannot wrap. Example: limit 8, received 5,
  // chunk of 4: 4 > 3, so the whole chunk is refused and none of it is kept.
  if (n > reply->limit - reply->received) {
    reply->exceeded = true;
    return 0;  // less than given: libcurl ends the transfer
  }
  reply->received += n;
  // A short fwrite count after a write error also makes libcurl end the transfer.
  if (reply->file) return std::fwrite(data, 1, n, reply->file);
  reply->body->append(data, n);
  return n;
}

}  // namespace

QuorApiImpl::QuorApiImpl() : QuorApiImpl(CookieJarPath()) {}

QuorApiImpl::QuorApiImpl(std::string cookie_path)
    : cookie_path_(std::move(cookie_path)), last_result_(CurlHandlePool::kNoTransfer) {}

QuorApiImpl::~QuorApiImpl() { CurlHandlePool::Give(handle_, last_result_); }

CURL* QuorApiImpl::HandleFor(const std::string& url) {
  // The handle is taken only once; later calls return it even for another url.
  if (!handle_) handle_ = CurlHandlePool::Take(url, cookie_path_);
  return handle_;
}

std::string QuorApiImpl::CookieJarPath() { return Profile::GetInstance()->GetCookiePath(); }

void QuorApiImpl::ApplyCommonOptions(CURL* handle) {
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  // Below one byte a second for the stall time: the peer is gone.
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, g_stall_seconds.load());
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, g_stall_seconds.load());
  curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &AbortWhenAsked);
  // Without this, libcurl never calls the xferinfo callback, and the abort flag would go unseen.
  curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
#if LIBCURL_VERSION_NUM >= 0x075700
  // An ended transfer does not wait for a name lookup still running.
  curl_easy_setopt(handle, CURLOPT_QUICK_EXIT, 1L);
#endif
  const std::string ca = ServerSettings::Current().ca_bundle;
  if (!ca.empty()) curl_easy_setopt(handle, CURLOPT_CAINFO, ca.c_str());
}

void QuorApiImpl::MakeOwnerOnly(const std::string& path) {
  // Without O_TRUNC the jar's contents stay. The 0600 mode applies only on creation, which is why
  // fchmod follows for an existing file.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ::fchmod(fd, 0600);
    ::close(fd);
  }
}

void QuorApiImpl::SetTransfersAborted(bool aborted) { g_transfers_aborted = aborted; }

void QuorApiImpl::SetStallSeconds(long seconds) {
  // Zero or negative seconds fall back to 60.
  g_stall_seconds = seconds > 0 ? seconds : kDefaultStallSeconds;
}

int QuorApiImpl::PerformBounded(CURL* handle, BoundedReply* reply) {
  curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(reply->limit));
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, AppendBounded);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, reply);
  const CURLcode code = curl_easy_perform(handle);
  // The handle may be kept for later use, so it must not point at the caller's reply once this
  // returns.
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, nullptr);
  // Size refusals come from two places: AppendBounded refusing a chunk, or MAXFILESIZE rejecting a
  // declared size. Both end the same way. An in-memory body is emptied and its memory freed; a
  // file keeps what was written.
  if (!reply->exceeded && code != CURLE_FILESIZE_EXCEEDED) return code;
  LOG(ERROR) << "reply refused, larger than " << reply->limit << " bytes";
  if (reply->body) {
    reply->body->clear();
    reply->body->shrink_to_fit();
  }
  return CURLE_FILESIZE_EXCEEDED;
}
