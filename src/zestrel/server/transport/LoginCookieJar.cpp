#include "server/transport/LoginCookieJar.h"

#include <curl/curl.h>
#include <stdlib.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include <utility>

#include "foundation/DataDir.h"
#include "platform/Logging.h"
#include "server/transport/QuorApiImpl.h"

namespace {

// Jar files are "login_cookie_" + six random characters + ".txt"; the
// pattern also takes in the single "login_cookie.txt" that all first logins
// once shared.
const char kPrefix[] = "login_cookie";
const char kSuffix[] = ".txt";

}  // namespace

std::shared_ptr<LoginCookieJar> LoginCookieJar::Create() {
  QByteArray name = QFile::encodeName(GetDataDir() + QLatin1Char('/') + QLatin1String(kPrefix) +
                                      QStringLiteral("_XXXXXX") + QLatin1String(kSuffix));
  // Made owner-only (0600) under a name no other jar has.
  const int fd = ::mkstemps(name.data(), static_cast<int>(sizeof(kSuffix) - 1));
  if (fd < 0) {
    LOG(ERROR) << "login cookie jar not made";
    return nullptr;
  }
  ::close(fd);
  return std::shared_ptr<LoginCookieJar>(new LoginCookieJar(name.toStdString()));
}

LoginCookieJar::LoginCookieJar(std::string path) : path_(std::move(path)) {}

LoginCookieJar::~LoginCookieJar() { ::unlink(path_.c_str()); }

void LoginCookieJar::CopyInto(const std::string& account_jar) const {
  if (account_jar.empty()) return;
  CURL* handle = curl_easy_init();
  if (!handle) {
    LOG(ERROR) << "init the curl error!";
    return;
  }
  // libcurl writes the new jar with the rights of the file it replaces.
  QuorApiImpl::MakeOwnerOnly(account_jar);
  // The files are read in this order; a cookie read later replaces an
  // earlier one of the same name, domain and path.
  curl_easy_setopt(handle, CURLOPT_COOKIEFILE, account_jar.c_str());
  curl_easy_setopt(handle, CURLOPT_COOKIEFILE, path_.c_str());
  curl_easy_setopt(handle, CURLOPT_COOKIELIST, "RELOAD");
  curl_easy_setopt(handle, CURLOPT_COOKIEJAR, account_jar.c_str());
  // The clean-up writes the jar.
  curl_easy_cleanup(handle);
}

void LoginCookieJar::RemoveAll() {
  const QDir dir(GetDataDir());
  const QStringList names =
      dir.entryList({QLatin1String(kPrefix) + QLatin1Char('*') + QLatin1String(kSuffix)},
                    QDir::Files | QDir::Hidden);
  for (const QString& name : names) QFile::remove(dir.filePath(name));
}
