// The libcurl easy handle behind one QuorApi, with the cookie jar attached:
// the handle is taken from the kept ones (CurlHandlePool) at the object's
// first transfer; cookies are read from the jar at that transfer and written
// back, to an owner-only file, when the object gives the handle back.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

typedef void CURL;

// A reply body gathered up to a limit, in memory or into a file: a transfer
// that brings more fails (CURLE_FILESIZE_EXCEEDED) instead of growing the
// buffer or the file without end.
struct BoundedReply {
  std::string* body = nullptr;  // the body goes here, or
  std::FILE* file = nullptr;    // ... into this file
  std::size_t limit = 0;
  std::size_t received = 0;
  bool exceeded = false;

  static BoundedReply InMemory(std::string* body, std::size_t limit) {
    BoundedReply reply;
    reply.body = body;
    reply.limit = limit;
    return reply;
  }
  static BoundedReply IntoFile(std::FILE* file, std::size_t limit) {
    BoundedReply reply;
    reply.file = file;
    reply.limit = limit;
    return reply;
  }
};

class QuorApiImpl {
 public:
  // With the jar CookieJarPath gives, or with the one named (empty: none).
  QuorApiImpl();
  explicit QuorApiImpl(std::string cookie_path);
  ~QuorApiImpl();
  QuorApiImpl(const QuorApiImpl&) = delete;
  QuorApiImpl& operator=(const QuorApiImpl&) = delete;

  // The object's handle, taken for requests to url at the first call; null
  // when libcurl could not make one.
  CURL* HandleFor(const std::string& url);
  // Notes the result (CURLcode) of a transfer on the handle: the last one
  // decides whether the handle is kept.
  void Finished(int result) { last_result_ = result; }
  const std::string& cookie_path() const { return cookie_path_; }

  // The jar of a request made for the account at hand: the current user's
  // "cookie.txt" (Profile::GetCookiePath); empty, so without cookies, while
  // no known user is at hand. The login form's requests bring the jar of
  // their attempt instead (LoginCookieJar).
  static std::string CookieJarPath();

  // Applies the options every transfer shares: TLS verification with the
  // configured CA bundle, http/https only, no signals, an end to a dead
  // transfer (nothing moved for the stall time; a slow but live one goes
  // on), and an end to every transfer once they are aborted. Used by the
  // kept handles (CurlHandlePool, which then hands them the shared
  // certificate store) and by the transfers that keep handles of their own
  // (block uploads, pictures, update downloads).
  static void ApplyCommonOptions(CURL* handle);

  // While set, every transfer with the common options ends at once, those
  // running included (at the end of the process).
  static void SetTransfersAborted(bool aborted);

  // Seconds without a byte moved after which a transfer ends (60 unless a
  // test changes it).
  static void SetStallSeconds(long seconds);

  // Runs the transfer set up on handle with its reply body going into
  // reply and returns its CURLcode; a declared or actual size above the
  // limit fails it with CURLE_FILESIZE_EXCEEDED (logged with the limit).
  // The handle keeps no pointer to reply afterwards.
  static int PerformBounded(CURL* handle, BoundedReply* reply);

  // Creates path owner-only when missing and takes other rights off an
  // existing file.
  static void MakeOwnerOnly(const std::string& path);

 private:
  CURL* handle_ = nullptr;
  std::string cookie_path_;
  int last_result_;
};
