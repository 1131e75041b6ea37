// The libcurl easy handle behind one QuorApi, with the cookie jar attached:
// cookies are read at the start of each transfer and written back, to an
// owner-only file, when the handle is cleaned up.
#pragma once

#include <string>

typedef void CURL;

class QuorApiImpl {
 public:
  QuorApiImpl();
  ~QuorApiImpl();
  QuorApiImpl(const QuorApiImpl&) = delete;
  QuorApiImpl& operator=(const QuorApiImpl&) = delete;

  CURL* handle() const { return handle_; }
  const std::string& cookie_path() const { return cookie_path_; }

  // The jar used for this request: the current user's "cookie.txt", or,
  // while no known user is at hand (a first login), the data folder's
  // "login_cookie.txt", so that a captcha's session cookie reaches the login
  // that follows whatever name is typed.
  static std::string CookieJarPath();

  // Applies the options every transfer shares: TLS verification with the
  // configured CA bundle, http/https only, no signals. Used by the other
  // transports on their own handles too.
  static void ApplyCommonOptions(CURL* handle);

  // Creates path owner-only when missing and takes other rights off an
  // existing file.
  static void MakeOwnerOnly(const std::string& path);

 private:
  CURL* handle_;
  std::string cookie_path_;
};
