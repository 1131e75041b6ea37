/*
 * Builds the client's server addresses and credentials from compiled-in defaults overlaid with
 * keys from an INI file, writes them back in the same layout, and keeps one process-wide copy that
 * is loaded on first use. Current, SetCurrent and Reset share that copy behind one mutex.
 * FromFile, WriteFile and KeyName all take the [servers] key names from one table indexed by
 * ServerKind, so all three spell them alike.
 */
#include "server/transport/ServerSettings.h"

#include <QFile>
#include <QSettings>

#include <memory>
#include <mutex>

#include "foundation/DataDir.h"

namespace {

// Indexed by ServerKind's numeric value, so the order here must follow the enum's order.
const char* const kKeyNames[kServerKindCount] = {
    "account", "account_info", "member",     "archive",      "main_api",
    "statistics", "image_cdn", "static_cdn", "download_cdn",
};

// On the first Current call the lock stays held while the file is read, so callers arriving at the
// same time load it only once.
std::mutex g_mutex;
std::unique_ptr<ServerSettings> g_current;

// Only an absent key keeps fallback; a key that is present wins even when empty or blank, so an
// empty entry clears a default.
std::string ReadValue(QSettings& file, const QString& key, const std::string& fallback) {
  if (!file.contains(key)) return fallback;
  return file.value(key).toString().trimmed().toStdString();
}

}  // namespace

ServerSettings ServerSettings::Defaults() {
  ServerSettings s;
  s.hosts[static_cast<int>(ServerKind::kAccount)] = "account.example.com";
  s.hosts[static_cast<int>(ServerKind::kAccountInfo)] = "account.example.com";
  s.hosts[static_cast<int>(ServerKind::kMember)] = "member.example.com";
  s.hosts[static_cast<int>(ServerKind::kArchiveApi)] = "archive.example.com";
  s.hosts[static_cast<int>(ServerKind::kMainApi)] = "api.example.com";
  s.hosts[static_cast<int>(ServerKind::kStatistics)] = "stats.example.com";
  s.hosts[static_cast<int>(ServerKind::kImageCdn)] = "img.example.com";
  s.hosts[static_cast<int>(ServerKind::kStaticCdn)] = "static.example.com";
  s.hosts[static_cast<int>(ServerKind::kDownloadCdn)] = "dl.example.com";
  s.account_web_host = "account.example.com";
  s.app_key = "0123456789abcdef";
  s.app_secret = "0123456789abcdef0123456789abcdef";
  s.feedback_address = "feedback@example.com";
  return s;
}

ServerSettings ServerSettings::FromFile(const QString& path) {
  // Starting from the defaults lets every key the file lacks keep its compiled-in value, and every
  // value when there is no file.
  ServerSettings s = Defaults();
  if (!QFile::exists(path)) return s;
  QSettings file(path, QSettings::IniFormat);
  for (int i = 0; i < kServerKindCount; ++i)
    s.hosts[i] = ReadValue(file, QStringLiteral("servers/") + kKeyNames[i], s.hosts[i]);
  s.account_web_host = ReadValue(file, QStringLiteral("servers/account_web"), s.account_web_host);
  s.app_key = ReadValue(file, QStringLiteral("app/key"), s.app_key);
  s.app_secret = ReadValue(file, QStringLiteral("app/secret"), s.app_secret);
  s.feedback_address = ReadValue(file, QStringLiteral("feedback/address"), s.feedback_address);
  s.ca_bundle = ReadValue(file, QStringLiteral("tls/ca_bundle"), s.ca_bundle);
  s.publisher_key = ReadValue(file, QStringLiteral("update/publisher_key"), s.publisher_key);
  bool number = false;
  const int poll = file.value(QStringLiteral("review/poll_seconds")).toInt(&number);
  // A non-numeric, missing or out-of-range value, such as 0 or 7200, keeps
  // kDefaultReviewPollSeconds; 60 is taken.
  if (number && poll >= 1 && poll <= 3600) s.review_poll_seconds = poll;
  return s;
}

bool ServerSettings::WriteFile(const QString& path) const {
  QSettings file(path, QSettings::IniFormat);
  // Clearing first drops keys not written below, so afterwards the file holds exactly these
  // values.
  file.clear();
  auto put = [&file](const QString& key, const std::string& value) {
    file.setValue(key, QString::fromStdString(value));
  };
  for (int i = 0; i < kServerKindCount; ++i) put(QStringLiteral("servers/") + kKeyNames[i], hosts[i]);
  put(QStringLiteral("servers/account_web"), account_web_host);
  put(QStringLiteral("app/key"), app_key);
  put(QStringLiteral("app/secret"), app_secret);
  put(QStringLiteral("feedback/address"), feedback_address);
  put(QStringLiteral("tls/ca_bundle"), ca_bundle);
  put(QStringLiteral("update/publisher_key"), publisher_key);
  file.setValue(QStringLiteral("review/poll_seconds"), review_poll_seconds);
  // sync flushes to disk and updates status, so a failed write shows in the result.
  file.sync();
  return file.status() == QSettings::NoError;
}

QString ServerSettings::FilePath() { return GetDataDir() + QStringLiteral("/zestrel.ini"); }

ServerSettings ServerSettings::Current() {
  std::lock_guard<std::mutex> guard(g_mutex);
  if (!g_current) g_current = std::make_unique<ServerSettings>(FromFile(FilePath()));
  return *g_current;
}

void ServerSettings::SetCurrent(const ServerSettings& settings) {
  std::lock_guard<std::mutex> guard(g_mutex);
  g_current = std::make_unique<ServerSettings>(settings);
}

void ServerSettings::Reset() {
  std::lock_guard<std::mutex> guard(g_mutex);
  g_current.reset();
}

std::string ServerSettings::BaseUrl(ServerKind kind) const {
  const bool secure = kind == ServerKind::kAccount || kind == ServerKind::kAccountInfo;
  return std::string(secure ? "https://" : "http://") + hosts[static_cast<int>(kind)];
}

std::string ServerSettings::Url(ServerKind kind, const std::string& path) const {
  return BaseUrl(kind) + path;
}

std::string ServerSettings::CoverUrl(std::string cover) const {
  // Any value starting with "http" counts as a full address, https included; the empty check comes
  // first, so cover[0] is never read on an empty string.
  if (cover.empty() || cover.compare(0, 4, "http") == 0) return cover;
  // "a/b.jpg" becomes BaseUrl(kImageCdn) + "/a/b.jpg", so the path never runs into the host name.
  if (cover[0] != '/') cover.insert(0, 1, '/');
  return BaseUrl(ServerKind::kImageCdn) + cover;
}

std::string ServerSettings::AccountWebUrl(const std::string& path) const {
  return "https://" + account_web_host + path;
}

const char* ServerSettings::KeyName(ServerKind kind) { return kKeyNames[static_cast<int>(kind)]; }
