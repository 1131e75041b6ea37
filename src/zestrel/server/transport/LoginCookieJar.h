// The cookie jar of one login attempt. The login form's requests (key,
// login, captcha) read and write it instead of any account's jar, so that
// the session the account server opens with a captcha picture goes with the
// login that answers it, and with nothing else: not with another person's
// login typed later, nor with the account's own requests until the login
// has succeeded.
//
// Each jar is a file of its own in the data folder, made empty and
// owner-only. The last reference removes it: the form lets go of its jar
// when the attempt ends, while a task still on its way keeps the file until
// it is done with it. A successful login moves the jar's cookies into the
// account's jar first (CopyInto).
#pragma once

#include <memory>
#include <string>

class LoginCookieJar {
 public:
  // A new, empty jar; null (logged) when its file cannot be made.
  static std::shared_ptr<LoginCookieJar> Create();
  ~LoginCookieJar();
  LoginCookieJar(const LoginCookieJar&) = delete;
  LoginCookieJar& operator=(const LoginCookieJar&) = delete;

  const std::string& path() const { return path_; }

  // Adds the jar's cookies to the jar file at account_jar, made owner-only
  // (and created when missing): a cookie of the same name, domain and path
  // replaces the one there, the account's other cookies stay.
  void CopyInto(const std::string& account_jar) const;

  // Removes every login attempt's jar file from the data folder: at a
  // logout none may be left, also none that a killed client left behind.
  static void RemoveAll();

 private:
  explicit LoginCookieJar(std::string path);

  std::string path_;
};
