#include "foundation/ProfileImpl.h"

#include "foundation/ProfileViewData.h"

#include <QThreadPool>

#include <nlohmann/json.hpp>

#include "foundation/JsonText.h"

namespace {

// Until the server access is wired in, the fetch finds nothing.
std::string NoKelmo() { return std::string(); }

std::mutex& FetcherMutex() {
  static std::mutex m;
  return m;
}

ProfileImpl::KelmoFetcher& Fetcher() {
  static ProfileImpl::KelmoFetcher fetcher = &NoKelmo;
  return fetcher;
}

// A failed request yields an empty text or a small failure object such as
// { "code":7}; a server or proxy that answers with an error status hands
// back its error page. None of these is a device identifier, which is one
// word without blanks or control characters, and keeping one would send it
// with every request and usage report from then on.
bool IsUsableKelmo(const std::string& text) {
  if (text.empty() || text.front() == '{' || text.front() == '<') return false;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F) return false;
  }
  return true;
}

void ReadInt(const nlohmann::json& object, const char* name, int* field) {
  auto it = object.find(name);
  if (it != object.end()) json_text::ToInt(*it, field);
}

void ReadBool(const nlohmann::json& object, const char* name, bool* field) {
  auto it = object.find(name);
  if (it != object.end() && it->is_boolean()) *field = it->get<bool>();
}

void ReadString(const nlohmann::json& object, const char* name, std::string* field) {
  auto it = object.find(name);
  if (it != object.end() && it->is_string()) *field = it->get<std::string>();
}

}  // namespace

ProfileImpl::ProfileImpl() { setAutoDelete(false); }

ProfileImpl::~ProfileImpl() = default;

void ProfileImpl::SetKelmoFetcher(KelmoFetcher fetcher) {
  std::lock_guard<std::mutex> guard(FetcherMutex());
  Fetcher() = fetcher ? std::move(fetcher) : KelmoFetcher(&NoKelmo);
}

void ProfileImpl::run() {
  bool need_fetch = false;
  {
    std::lock_guard<std::mutex> guard(mutex);
    need_fetch = settings.kelmo.empty();
  }
  if (need_fetch) {
    KelmoFetcher fetcher;
    {
      std::lock_guard<std::mutex> guard(FetcherMutex());
      fetcher = Fetcher();
    }
    const std::string kelmo = fetcher();
    if (IsUsableKelmo(kelmo)) {
      std::lock_guard<std::mutex> guard(mutex);
      settings.kelmo = kelmo;
    }
  }
  run_done_.Signal();
}

void ProfileImpl::FinishRun() {
  // At the end of main the application object, and with it Qt's thread pool,
  // is gone already; its destruction waited for the run, so the pool is not
  // touched once the run is done.
  if (run_done_.IsSignaled()) return;
  if (QThreadPool::globalInstance()->tryTake(this)) return;
  run_done_.Wait();
}

void ProfileImpl::ReadFromText(const std::string& text) {
  const nlohmann::json root = json_text::Parse(json_text::StripTrailingCommas(text));
  if (root.is_discarded() || !root.is_object()) return;
  ReadBool(root, "close_to_tray", &settings.close_to_tray);
  ReadInt(root, "current_mid", &settings.current_mid);
  ReadString(root, "fts", &settings.fts);
  ReadString(root, "kelmo", &settings.kelmo);
  ReadBool(root, "remind_update", &settings.remind_update);
  ReadBool(root, "remind_with_unsubmitted", &settings.remind_with_unsubmitted);
  ReadBool(root, "remind_with_uploaded", &settings.remind_with_uploaded);
  ReadBool(root, "remind_with_uploading", &settings.remind_with_uploading);
  ReadInt(root, "runid", &settings.runid);
  ReadInt(root, "upload_count", &settings.upload_count);
  // 0 or less would stall every upload for good: out of range reads as 5.
  settings.upload_count = ProfileViewData::ValidUploadCount(settings.upload_count);
  auto users = root.find("users");
  if (users != root.end() && users->is_array()) {
    settings.users.clear();
    for (const nlohmann::json& entry : *users) {
      if (!entry.is_object()) continue;
      ProfileUser user;
      ReadString(entry, "access_key", &user.access_key);
      ReadInt(entry, "expires", &user.expires);
      ReadBool(entry, "is_auto_login", &user.is_auto_login);
      ReadInt(entry, "mid", &user.mid);
      ReadString(entry, "user_name", &user.user_name);
      settings.users.push_back(std::move(user));
    }
  }
}

std::string ProfileImpl::ToText() const {
  nlohmann::json users = nlohmann::json::array();
  for (const ProfileUser& user : settings.users) {
    users.push_back({{"access_key", user.access_key},
                     {"expires", user.expires},
                     {"is_auto_login", user.is_auto_login},
                     {"mid", user.mid},
                     {"user_name", user.user_name}});
  }
  const nlohmann::json root = {{"close_to_tray", settings.close_to_tray},
                               {"current_mid", settings.current_mid},
                               {"fts", settings.fts},
                               {"kelmo", settings.kelmo},
                               {"remind_update", settings.remind_update},
                               {"remind_with_unsubmitted", settings.remind_with_unsubmitted},
                               {"remind_with_uploaded", settings.remind_with_uploaded},
                               {"remind_with_uploading", settings.remind_with_uploading},
                               {"runid", settings.runid},
                               {"upload_count", settings.upload_count},
                               {"users", users}};
  return json_text::WritePretty(root);
}
