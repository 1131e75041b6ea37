/*
 * Fetches the update configuration for a newer client version, then either downloads the installer
 * with its detached signature or, when a matching installer is already stored, reads the release
 * notes and reports them. Run follows one path: fetch the configuration, compare versions, check
 * the stored file's MD5, then either fetch the notes or download. Each exit fills the task's
 * updateInfo record and hands it to the window through Report, except a start-up check whose
 * download succeeds, which reports nothing. OpenUrl must set the handle's address before each
 * SaveToFile, because the handle keeps the last address it was given.
 */
#include "server/update/GetUpdateInfoTask.h"

#include <QFile>

#include <curl/curl.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "foundation/ClientInfo.h"
#include "foundation/DataDir.h"
#include "foundation/GetJsonValue.h"
#include "foundation/Md5.h"
#include "foundation/SecretMask.h"
#include "platform/Logging.h"
#include "server/update/InstallerTrust.h"
#include "server/transport/QuorApi.h"
#include "server/transport/QuorApiImpl.h"
#include "server/transport/ServerSettings.h"
#include "server/tasks/TaskMessages.h"

namespace {

// Path on the download server that holds the JSON update configuration.
constexpr char kConfigPath[] = "/winclient/uploader/lastest/config.txt";
constexpr char kInstallerName[] = "quorvaneUploader.exe";

// Leading decimal digits (after an optional sign) of a piece; 0 when there
// are none; clamped to the int range.
int PieceToInt(const std::string& piece) {
  std::size_t i = 0;
  bool negative = false;
  // A leading sign is consumed before the digits: "-12" gives -12 and "+7" gives 7.
  if (i < piece.size() && (piece[i] == '-' || piece[i] == '+')) negative = piece[i++] == '-';
  long long value = 0;
  // Digits stop at the first other character, so "3rc1" gives 3 and "rc" gives 0.
  for (; i < piece.size() && piece[i] >= '0' && piece[i] <= '9'; ++i) {
    value = value * 10 + (piece[i] - '0');
    // The check runs after each digit, so value stays below INT_MAX*10+10 and the long long cannot
    // overflow; "99999999999" gives INT_MAX, and its negative gives INT_MIN.
    if (value > INT_MAX) return negative ? INT_MIN : INT_MAX;
  }
  return static_cast<int>(negative ? -value : value);
}

// A reply with no "code" field counts as success, as does an explicit 0; any other code is a
// failure.
bool IsOkCode(int code) { return code == 0 || code == kJsonIntMissing; }

}  // namespace

GetUpdateInfoTask::GetUpdateInfoTask(HWND window, bool startup) : Task(window) {
  info_.startup = startup;
}

std::vector<int> GetUpdateInfoTask::SplitVersion(const std::string& version) {
  std::vector<int> numbers;
  std::string piece;
  // A dot always closes a piece, even an empty one, so "1..2" gives {1, 0, 2}, while a trailing
  // dot adds nothing: "1.2." gives {1, 2}.
  for (char c : version) {
    if (c == '.') {
      numbers.push_back(PieceToInt(piece));
      piece.clear();
    } else {
      piece += c;
    }
  }
  if (!piece.empty()) numbers.push_back(PieceToInt(piece));
  return numbers;
}

bool GetUpdateInfoTask::CompareVersion(const std::vector<int>& config,
                                       const std::vector<int>& client) {
  // Only the common prefix counts: {1,3} against {1,2,9} is newer at the second number, but
  // {1,2,1} against {1,2} is not, because the extra number is ignored.
  const std::size_t common = std::min(config.size(), client.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (config[i] > client[i]) return true;
    if (config[i] < client[i]) return false;
  }
  return false;
}

QString GetUpdateInfoTask::InstallerPath() {
  return GetDataDir() + QLatin1Char('/') + QLatin1String(kInstallerName);
}

QString GetUpdateInfoTask::SignaturePath(const QString& installer) {
  return installer + QStringLiteral(".sig");
}

void GetUpdateInfoTask::Report() {
  // The window receives the address of info_ itself, so it reads the task's own record.
  Notify(WM_TASK_GET_UPDATE_INFO, reinterpret_cast<WPARAM>(&info_));
}

void GetUpdateInfoTask::Run() {
  const std::string config =
      QuorApi().CheckOutUpdate(ServerSettings::Current().Url(ServerKind::kDownloadCdn, kConfigPath));
  if (!IsOkCode(GetJsonValue<int>(config, "code"))) {
    info_.failed = true;
    Report();
    LOG(WARNING) << "get update info fail";
    return;
  }
  info_.version = GetJsonValue<std::string>(config, "version");
  const std::string info_url = GetJsonValue<std::string>(config, "infourl");
  info_.exeurl = GetJsonValue<std::string>(config, "exeurl");
  info_.md5 = GetJsonValue<std::string>(config, "md5");

  const QString path = InstallerPath();
  const bool newer = CompareVersion(SplitVersion(info_.version), SplitVersion(kClientVersion));
  // Without a newer version or without a notes address nothing is offered, and any installer left
  // from earlier is deleted with its signature.
  if (!newer || info_url.empty()) {
    Report();
    InstallerTrust::Discard(path);
    LOG(INFO) << "the local version is " << kClientVersion << ", the new version is "
              << TextForLog(info_.version);
    return;
  }

  if (QFile::exists(path)) {
    // Exact comparison: the digest is lower-case hex, so a configuration
    // written in upper case never matches. A file that cannot be read has no
    // digest and never matches either, not even a configuration without one.
    const std::string digest = GetFileMd5(QFile::encodeName(path).toStdString());
    // A configuration with an empty md5 never matches a readable file either, so in that case the
    // stored installer is deleted.
    if (digest.empty() || digest != info_.md5) {
      Report();
      InstallerTrust::Discard(path);
      return;
    }
    const std::string notes = QuorApi().CheckOutUpdate(info_url);
    if (!IsOkCode(GetJsonValue<int>(notes, "code"))) {
      info_.failed = true;
      LOG(WARNING) << "get update list fail";
      Report();
      return;
    }
    // The notes' "status" marks the update as forced.
    info_.forced = GetJsonValue<bool>(notes, "status");
    if (std::unique_ptr<nlohmann::json> list = GetJsonValue<JsonList>(notes, "data")) {
      for (const nlohmann::json& element : *list) {
        // Non-object entries are skipped, but an object without a string "feature" still adds an
        // empty line, so the list keeps one entry per object.
        if (!element.is_object()) continue;
        std::string feature;
        auto it = element.find("feature");
        if (it != element.end() && it->is_string()) feature = it->get<std::string>();
        info_.feature.push_back(QString::fromStdString(feature).toStdWString());
      }
    } else {
      LOG(WARNING) << "get data fail";
    }
    info_.list_read = true;
    // From here on exeurl holds the local installer path rather than the download address, and
    // that path is what the window gets.
    info_.exeurl = path.toStdString();
    Report();
    return;
  }

  // No installer yet: a check the user asked for answers now; the download
  // only prepares the next check.
  if (!info_.startup) Report();
  // Each failure from here on reports and returns; only a completed download ends without a
  // report.
  CURL* internet = curl_easy_init();
  if (!internet) {
    LOG(ERROR) << "init internet fail";
    Report();
    return;
  }
  curl_easy_setopt(internet, CURLOPT_USERAGENT, "AutoUpdateAgent");
  // The signature comes first: a stored installer always has its signature
  // beside it. An installer without one would never run, so nothing is kept
  // when either transfer fails (the next check tries again).
  const QString signature = SignaturePath(path);
  // Both addresses are checked before anything is fetched.
  if (!OpenUrl(internet, info_.exeurl) || !OpenUrl(internet, info_.exeurl + ".sig")) {
    LOG(ERROR) << "fail to init session";
    curl_easy_cleanup(internet);
    Report();
    return;
  }
  // A failed signature download leaves no file behind, because SaveToFile removes its temporary
  // one.
  if (!SaveToFile(internet, signature)) {
    LOG(ERROR) << "download signature fail";
    curl_easy_cleanup(internet);
    Report();
    return;
  }
  // The handle still points at the ".sig" address from the check above, so it is pointed back at
  // the installer before this transfer.
  if (!OpenUrl(internet, info_.exeurl) || !SaveToFile(internet, path)) {
    LOG(ERROR) << "download file fail";
    curl_easy_cleanup(internet);
    // The signature saved above is deleted along with any installer, so a signature never stays
    // without its installer.
    InstallerTrust::Discard(path);
    Report();
    return;
  }
  curl_easy_cleanup(internet);
}

bool GetUpdateInfoTask::OpenUrl(CURL* internet, const std::string& url) {
  // The address is parsed and re-encoded, so characters such as spaces are escaped before the
  // handle gets it.
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), &curl_url_cleanup);
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), CURLU_URLENCODE) != CURLUE_OK)
    return false;
  char* scheme = nullptr;
  if (curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) return false;
  const std::string scheme_text = scheme;
  curl_free(scheme);
  // Schemes such as file or ftp are refused here, and the protocol options below hold redirects to
  // http and https as well.
  if (scheme_text != "http" && scheme_text != "https") return false;
  char* canonical = nullptr;
  if (curl_url_get(parsed.get(), CURLUPART_URL, &canonical, 0) != CURLUE_OK) return false;
  curl_easy_setopt(internet, CURLOPT_URL, canonical);
  curl_free(canonical);
  curl_easy_setopt(internet, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(internet, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(internet, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(internet, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // An error page is never taken for the installer.
  curl_easy_setopt(internet, CURLOPT_FAILONERROR, 1L);
  return true;
}

bool GetUpdateInfoTask::SaveToFile(CURL* request, const QString& path) {
  // The temporary file sits beside path, so rename replaces path in one step within one file
  // system, and a partly written installer never carries the final name.
  QByteArray temp_name = QFile::encodeName(path) + ".XXXXXX";
  const int fd = mkstemp(temp_name.data());
  if (fd < 0) return false;
  // When fdopen fails, fd has no owner, so it is closed and the temporary file removed by hand;
  // after a successful fdopen, fclose closes fd.
  std::FILE* file = fdopen(fd, "wb");
  if (!file) {
    ::close(fd);
    ::unlink(temp_name.constData());
    return false;
  }
  // TLS as every transfer, a dead transfer ends, and no more than an
  // installer's size is written.
  QuorApiImpl::ApplyCommonOptions(request);
  BoundedReply bounded = BoundedReply::IntoFile(file, kInstallerLimit);
  const CURLcode code = static_cast<CURLcode>(QuorApiImpl::PerformBounded(request, &bounded));
  const bool closed = std::fclose(file) == 0;
  // A failed transfer, a failed close (which can lose buffered data) or a failed rename all remove
  // the temporary file, so path keeps whatever it held before.
  if (code != CURLE_OK || !closed || std::rename(temp_name.constData(), QFile::encodeName(path).constData()) != 0) {
    if (code != CURLE_OK) LOG(ERROR) << "download error, " << curl_easy_strerror(code);
    ::unlink(temp_name.constData());
    return false;
  }
  return true;
}
