#include "server/transport/CurlHandlePool.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Logging.h"
#include "server/transport/QuorApiImpl.h"
#include "server/transport/ServerSettings.h"
#include "server/transport/TlsTrustStore.h"

namespace {

struct IdleHandle {
  CURL* handle;
  std::string origin;  // of its last request
  std::string trust;   // the CA bundle its connections were verified with
};

struct HandleUse {
  std::string origin;
  std::string trust;
  std::string cookie_jar;  // empty: none
  // The jar's cookies as read at Take, one line each.
  std::vector<std::string> cookies_read;
};

// The handle's cookies in memory, one line each, in libcurl's order.
std::vector<std::string> CookiesOf(CURL* handle) {
  std::vector<std::string> lines;
  curl_slist* list = nullptr;
  if (curl_easy_getinfo(handle, CURLINFO_COOKIELIST, &list) != CURLE_OK) return lines;
  for (curl_slist* item = list; item; item = item->next) lines.emplace_back(item->data);
  curl_slist_free_all(list);
  return lines;
}

// The TLS session and name caches of the handles that trust one CA bundle,
// with a lock per kind of data libcurl asks to lock. A session is only
// resumed by handles that verify peers against the certificates it was
// verified with: a resumed session is not verified again.
struct SharedCaches {
  CURLSH* share = nullptr;
  std::mutex locks[CURL_LOCK_DATA_LAST];
};

// Never destroyed: a detached task thread may still give a handle back
// while the process runs its static destructors.
struct PoolState {
  std::mutex mutex;
  std::vector<IdleHandle> idle;  // most recently given back last
  std::unordered_map<CURL*, HandleUse> in_use;
  bool shut_down = false;
  std::map<std::string, SharedCaches*> caches;  // by CA bundle
};

PoolState& State() {
  static PoolState* state = new PoolState;
  return *state;
}

void LockShare(CURL*, curl_lock_data data, curl_lock_access, void* user) {
  auto* caches = static_cast<SharedCaches*>(user);
  if (data >= 0 && data < CURL_LOCK_DATA_LAST) caches->locks[data].lock();
}

void UnlockShare(CURL*, curl_lock_data data, void* user) {
  auto* caches = static_cast<SharedCaches*>(user);
  if (data >= 0 && data < CURL_LOCK_DATA_LAST) caches->locks[data].unlock();
}

// The share of the handles trusting bundle, made on first use; null (logged)
// when libcurl cannot make one (the handle then keeps caches of its own).
CURLSH* ShareFor(const std::string& bundle) {
  PoolState& state = State();
  std::lock_guard<std::mutex> guard(state.mutex);
  SharedCaches*& caches = state.caches[bundle];
  if (caches) return caches->share;
  caches = new SharedCaches;
  CURLSH* share = curl_share_init();
  // Cookies are not shared: each request reads the jar of the account it
  // is made for. Connections are not shared either: libcurl's shared
  // connection cache is not safe between threads.
  if (!share || curl_share_setopt(share, CURLSHOPT_LOCKFUNC, LockShare) != CURLSHE_OK ||
      curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, UnlockShare) != CURLSHE_OK ||
      curl_share_setopt(share, CURLSHOPT_USERDATA, caches) != CURLSHE_OK ||
      curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION) != CURLSHE_OK ||
      curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS) != CURLSHE_OK) {
    LOG(ERROR) << "curl share setup failed";
    if (share) curl_share_cleanup(share);
    return nullptr;
  }
  caches->share = share;
  return share;
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

std::string CurlHandlePool::OriginOf(const std::string& url) {
  const size_t scheme_end = url.find("://");
  const size_t host_start = scheme_end == std::string::npos ? 0 : scheme_end + 3;
  const size_t host_end = url.find_first_of("/?#", host_start);
  return Lower(url.substr(0, host_end));
}

CURL* CurlHandlePool::Take(const std::string& url, const std::string& cookie_jar) {
  const std::string origin = OriginOf(url);
  const std::string trust = TlsTrustStore::BundleFor(ServerSettings::Current().ca_bundle);
  PoolState& state = State();
  CURL* handle = nullptr;
  std::vector<IdleHandle> stale;
  {
    std::lock_guard<std::mutex> guard(state.mutex);
    // A kept connection was verified against the certificates then trusted:
    // once other ones are configured, no such connection is used again.
    auto kept = std::stable_partition(state.idle.begin(), state.idle.end(),
                                      [&trust](const IdleHandle& idle) { return idle.trust == trust; });
    stale.assign(kept, state.idle.end());
    state.idle.erase(kept, state.idle.end());
    if (!state.idle.empty()) {
      // The newest idle handle that last talked to this origin (its
      // connection is the likeliest to be open), else the newest of all.
      auto it = std::find_if(state.idle.rbegin(), state.idle.rend(),
                             [&origin](const IdleHandle& idle) { return idle.origin == origin; });
      auto chosen = it != state.idle.rend() ? std::prev(it.base()) : std::prev(state.idle.end());
      handle = chosen->handle;
      state.idle.erase(chosen);
    }
  }
  for (const IdleHandle& idle : stale) curl_easy_cleanup(idle.handle);
  if (!handle) {
    handle = curl_easy_init();
    if (!handle) {
      LOG(ERROR) << "init the curl error!";
      return nullptr;
    }
    if (CURLSH* share = ShareFor(trust)) curl_easy_setopt(handle, CURLOPT_SHARE, share);
  }
  QuorApiImpl::ApplyCommonOptions(handle);
  TlsTrustStore::Use(handle);
  HandleUse use{origin, trust, cookie_jar, {}};
  if (!use.cookie_jar.empty()) {
    curl_easy_setopt(handle, CURLOPT_COOKIELIST, "ALL");
    curl_easy_setopt(handle, CURLOPT_COOKIEFILE, cookie_jar.c_str());
    curl_easy_setopt(handle, CURLOPT_COOKIEJAR, cookie_jar.c_str());
    // Read now rather than at the first transfer, so that Give can tell
    // whether the requests changed any cookie.
    curl_easy_setopt(handle, CURLOPT_COOKIELIST, "RELOAD");
    use.cookies_read = CookiesOf(handle);
  }
  std::lock_guard<std::mutex> guard(state.mutex);
  state.in_use[handle] = std::move(use);
  return handle;
}

void CurlHandlePool::Give(CURL* handle, int last_result) {
  if (!handle) return;
  PoolState& state = State();
  HandleUse use{std::string(), std::string(), std::string(), {}};
  {
    std::lock_guard<std::mutex> guard(state.mutex);
    auto it = state.in_use.find(handle);
    if (it != state.in_use.end()) {
      use = std::move(it->second);
      state.in_use.erase(it);
    }
  }
  if (!use.cookie_jar.empty()) {
    // The jar is written back after a transfer, as a handle of its own
    // would write it at its clean-up, unless no cookie changed: rewriting
    // the same cookies costs a file replaced on disk per request. libcurl
    // writes the new jar with the rights of the file it replaces, so the
    // file is made owner-only first.
    if (last_result != kNoTransfer && CookiesOf(handle) != use.cookies_read) {
      QuorApiImpl::MakeOwnerOnly(use.cookie_jar);
      curl_easy_setopt(handle, CURLOPT_COOKIELIST, "FLUSH");
    }
    curl_easy_setopt(handle, CURLOPT_COOKIEJAR, nullptr);
    curl_easy_setopt(handle, CURLOPT_COOKIELIST, "ALL");
    // No file: the cookie engine is switched off and its cookies dropped.
    curl_easy_setopt(handle, CURLOPT_COOKIEFILE, nullptr);
  }
  // Every option back to its default; the connections, the certificate
  // store and the TLS sessions stay.
  curl_easy_reset(handle);
  if (last_result == CURLE_OK) {
    std::lock_guard<std::mutex> guard(state.mutex);
    if (!state.shut_down && state.idle.size() < kMaxIdle) {
      state.idle.push_back(IdleHandle{handle, std::move(use.origin), std::move(use.trust)});
      return;
    }
  }
  curl_easy_cleanup(handle);
}

void CurlHandlePool::Shutdown() {
  PoolState& state = State();
  std::vector<IdleHandle> idle;
  {
    std::lock_guard<std::mutex> guard(state.mutex);
    state.shut_down = true;
    idle.swap(state.idle);
  }
  for (const IdleHandle& entry : idle) curl_easy_cleanup(entry.handle);
}
