// libcurl easy handles kept between the API requests of all task threads.
//
// A kept handle keeps its open connections, so the next request to the same
// host skips the TCP and TLS handshakes. The handles that trust the same CA
// bundle share one TLS session cache and one name cache, so a handle that
// opens a new connection can resume a session another handle negotiated;
// every new TLS connection verifies its peer against the certificate store
// loaded once for the process (TlsTrustStore). Connections themselves are
// never shared between handles: each is used by the one thread that holds
// its handle.
//
// A request takes a handle, sets its own options and hands it back when it
// is done. Nothing of one request reaches the next: every option goes back
// to libcurl's defaults, and a cookie jar given to Take is written back (when
// a cookie changed) and dropped from the handle's memory before the handle
// is kept; a handle taken without a jar has no cookie engine.
//
// The block uploads keep handles of their own (UploadTaskExecutor).
#pragma once

#include <cstddef>
#include <string>

typedef void CURL;

class CurlHandlePool {
 public:
  // At most this many idle handles are kept; more are cleaned up.
  static constexpr std::size_t kMaxIdle = 8;

  // A handle for requests to url, with the options every transfer shares
  // (QuorApiImpl::ApplyCommonOptions). An idle handle whose last request
  // went to the same scheme, host and port is preferred. With cookie_jar,
  // cookies are read from that file at the first transfer and written back
  // by Give. Null (logged) when libcurl cannot make a handle.
  static CURL* Take(const std::string& url, const std::string& cookie_jar = std::string());

  // What Give is told when no transfer ran on the handle.
  static constexpr int kNoTransfer = -1;

  // Ends the handle's use, given the result (CURLcode) of its last transfer:
  // writes the cookie jar back when a transfer changed a cookie, forgets
  // every option and cookie, and keeps the handle when that transfer
  // succeeded and there is room; otherwise cleans it up with its
  // connections. handle may be null.
  static void Give(CURL* handle, int last_result);

  // Cleans up every idle handle; handles given back afterwards are cleaned
  // up too. Called before libcurl's global clean-up.
  static void Shutdown();

  // "scheme://host:port" of url (lower-case scheme and host), the key
  // handles are matched by.
  static std::string OriginOf(const std::string& url);
};
