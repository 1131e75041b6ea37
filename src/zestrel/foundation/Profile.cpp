/*
 * Keeps the process-wide settings and remembered accounts in a ProfileImpl, which is loaded from
 * the scrambled profile file when the profile is constructed and written back through Save. Each
 * accessor holds the impl's mutex only for its own read or write. Members that change stored data
 * release that mutex before calling Save, which takes save_mutex_ first and the impl's mutex only
 * while turning the settings into text. Construction also queues the impl on Qt's global pool for
 * the device-id fetch. Destruction waits for or cancels that run before the last save.
 */
#include "foundation/Profile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <QUuid>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "foundation/CoverCache.h"
#include "foundation/DataDir.h"
#include "foundation/ProfileImpl.h"
#include "platform/Logging.h"

namespace {

// The profile file's scrambling key; it differs from the log file's.
constexpr unsigned char kProfileMask = 0x5A;

// Microseconds between 1601-01-01 and 1970-01-01 (UTC).
constexpr long long kEpochDeltaMicroseconds = 11644473600LL * 1000000LL;

void Scramble(std::string& bytes) {
  // XOR undoes itself, so the same call scrambles the text on save and unscrambles it on load.
  for (char& c : bytes) c = static_cast<char>(static_cast<unsigned char>(c) ^ kProfileMask);
}

std::string FirstStartTime() {
  const auto since_1970 = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  // Worked: at 1970-01-01 00:00:00 UTC the count is 0, giving "11644473600000000"; each later
  // microsecond adds one.
  return std::to_string(since_1970.count() + kEpochDeltaMicroseconds);
}

bool WriteAll(int fd, const std::string& bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    // write may accept fewer bytes than asked, so the loop moves past what went out and asks
    // again; EINTR retries the same chunk, and any other error fails the whole write.
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

// Writes bytes to a temporary file beside path and renames it over path, so
// a crash or a full disk mid-write leaves the old file as it was. The new
// file is readable and writable by the owner only.
bool ReplaceFile(const QString& path, const std::string& bytes) {
  const QByteArray target = QFile::encodeName(path);
  const QByteArray temp = target + ".tmp";
  const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW,
                        0600);
  if (fd < 0) return false;
  // An old .tmp left behind keeps its mode under O_CREAT, so fchmod forces 0600; fsync puts the
  // bytes on disk before rename makes the name point at them.
  bool ok = ::fchmod(fd, 0600) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
  // close runs even after a failure so the descriptor is never leaked, and its own error also
  // fails the save.
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(temp.constData(), target.constData()) == 0;
  // rename is the only step that touches the target, so on any failure the old file stays whole
  // and only the partial temporary is removed.
  if (!ok) ::unlink(temp.constData());
  return ok;
}

// The current account, or null; the caller holds the settings lock.
template <typename Settings>
auto FindCurrent(Settings& settings) -> decltype(&settings.users.front()) {
  for (auto& user : settings.users) {
    // The first entry with the mid wins, so a file holding two entries for one mid reads the
    // earlier one.
    if (user.mid == settings.current_mid) return &user;
  }
  return nullptr;
}

}  // namespace

Profile* Profile::GetInstance() { return Singleton<Profile>::get(); }

unsigned char Profile::Mask() { return kProfileMask; }

Profile::Profile()
    : file_path_(GetDataDir() + QStringLiteral("/default.json")),
      impl_(std::make_unique<ProfileImpl>()) {
  // A file that is missing gives the defaults. One that is there (or might
  // be: the folder cannot be looked into) but cannot be read also gives the
  // defaults, and is kept as it is: it may hold every remembered account.
  struct stat info {};
  // Only a stat failing with ENOENT counts as missing; any other stat error goes on to the read
  // attempt.
  const bool missing = ::stat(QFile::encodeName(file_path_).constData(), &info) != 0 &&
                       errno == ENOENT;
  if (!missing) {
    QFile file(file_path_);
    QByteArray raw;
    bool read = file.open(QIODevice::ReadOnly);
    if (read) {
      raw = file.readAll();
      // readAll can stop part way, and this check treats a short read as unreadable instead of
      // parsing a truncated text.
      read = file.error() == QFileDevice::NoError;
    }
    if (read) {
      std::string text(raw.constData(), static_cast<size_t>(raw.size()));
      Scramble(text);
      // A text that does not parse still counts as read: the defaults stay, and later saves write
      // over the file.
      impl_->ReadFromText(text);
    } else {
      keep_file_ = true;
      LOG(WARNING) << "the profile cannot be read and is kept as it is, nothing is saved to it: "
                   << file_path_ << " (" << file.errorString() << ")";
    }
  }
  ProfileSettings& settings = impl_->settings;
  // The default 999 makes the first run 1000; the raised value reaches the file at the next Save,
  // at the latest on destruction.
  ++settings.runid;
  // Stamped only when empty, so once saved it keeps the first start for good.
  if (settings.fts.empty()) settings.fts = FirstStartTime();
  // unique_ptr owns the runnable, not the pool; the fetch result is read back under impl_->mutex.
  QThreadPool::globalInstance()->start(impl_.get(), 0);
}

Profile::~Profile() {
  // FinishRun comes first so that a fetched kelmo is part of the final write and the pool no
  // longer holds the runnable when impl_ is freed.
  impl_->FinishRun();
  Save();
}

int Profile::GetCurrentMid() {
  std::lock_guard<std::mutex> guard(impl_->mutex);
  return impl_->settings.current_mid;
}

void Profile::ClearCurrentMid() {
  std::lock_guard<std::mutex> guard(impl_->mutex);
  impl_->settings.current_mid = -1;
}

void Profile::SetCurrentUser(const std::string& user_name, int mid, int expires,
                             const std::string& access_key, bool is_auto_login) {
  {
    std::lock_guard<std::mutex> guard(impl_->mutex);
    std::vector<ProfileUser>& users = impl_->settings.users;
    auto same = std::find_if(users.begin(), users.end(),
                             [mid](const ProfileUser& user) { return user.mid == mid; });
    // Erasing and then appending moves a re-login to the end. Example: [A(1), B(2)] and a login of
    // mid 1 give [B, A], and GetUserNames returns A, B.
    if (same != users.end()) users.erase(same);
    ProfileUser user;
    user.mid = mid;
    user.user_name = user_name;
    user.access_key = access_key;
    user.expires = expires;
    user.is_auto_login = is_auto_login;
    users.push_back(std::move(user));
    impl_->settings.current_mid = mid;
  }
  // Save is called outside the block because it takes impl_->mutex itself, and std::mutex is not
  // recursive.
  Save();
}

void Profile::LogoutCurrentUser() {
  {
    std::lock_guard<std::mutex> guard(impl_->mutex);
    if (ProfileUser* user = FindCurrent(impl_->settings)) user->access_key.clear();
    impl_->settings.current_mid = -1;
  }
  Save();
}

bool Profile::SetExpires(int expires) {
  bool found = false;
  {
    std::lock_guard<std::mutex> guard(impl_->mutex);
    if (ProfileUser* user = FindCurrent(impl_->settings)) {
      user->expires = expires;
      found = true;
    }
  }
  Save();
  return found;
}

void Profile::RemoveUser(const std::string& user_name) {
  {
    std::lock_guard<std::mutex> guard(impl_->mutex);
    std::vector<ProfileUser>& users = impl_->settings.users;
    auto match = std::find_if(users.begin(), users.end(), [&](const ProfileUser& user) {
      return user.user_name == user_name;
    });
    if (match != users.end()) users.erase(match);
  }
  Save();
}

std::vector<std::string> Profile::GetUserNames() {
  std::lock_guard<std::mutex> guard(impl_->mutex);
  std::vector<std::string> names;
  const std::vector<ProfileUser>& users = impl_->settings.users;
  for (auto it = users.rbegin(); it != users.rend(); ++it) names.push_back(it->user_name);
  return names;
}

std::string Profile::GetAccessKey() {
  std::lock_guard<std::mutex> guard(impl_->mutex);
  const ProfileUser* user = FindCurrent(impl_->settings);
  return user ? user->access_key : std::string();
}

int Profile::GetExpires() {
  std::lock_guard<std::mutex> guard(impl_->mutex);
  const ProfileUser* user = FindCurrent(impl_->settings);
  return user ? user->expires : -1;
}

bool Profile::IsAutoLogin() {
  std::lock_guard<std::mutex> guard(impl_->mutex);
  const ProfileUser* user = FindCurrent(impl_->settings);
  // With no current account this reports true, the same as ProfileUser's default.
  return user ? user->is_auto_login : true;
}

std::string Profile::GetUserName() {
  std::lock_guard<std::mutex> guard(impl_->mutex);
  const ProfileUser* user = FindCurrent(impl_->settings);
  return user ? user->user_name : std::string();
}

void Profile::SetLoginName(const std::string& login_name) {
  std::lock_guard<std::mutex> guard(impl_->mutex);
  login_name_ = login_name;
}

std::string Profile::GetKelmo() {
  std::lock_guard<std::mutex> guard(impl_->mutex);
  std::string& kelmo = impl_->settings.kelmo;
  // Made under the lock, so concurrent first callers get the same identifier; it reaches the file
  // only with the next Save.
  if (kelmo.empty()) kelmo = QUuid::createUuid().toString().toStdString() + "ugcWin";
  return kelmo;
}

std::string Profile::GetFts() {
  std::lock_guard<std::mutex> guard(impl_->mutex);
  return impl_->settings.fts;
}

int Profile::GetRunId() {
  std::lock_guard<std::mutex> guard(impl_->mutex);
  return impl_->settings.runid;
}

ProfileViewData Profile::GetViewData() {
  std::lock_guard<std::mutex> guard(impl_->mutex);
  const ProfileSettings& s = impl_->settings;
  ProfileViewData data;
  data.upload_count = s.upload_count;
  data.close_to_tray = s.close_to_tray;
  data.remind_with_uploading = s.remind_with_uploading;
  data.remind_with_unsubmitted = s.remind_with_unsubmitted;
  data.remind_with_uploaded = s.remind_with_uploaded;
  data.remind_update = s.remind_update;
  return data;
}

void Profile::SetViewData(ProfileViewData data) {
  {
    std::lock_guard<std::mutex> guard(impl_->mutex);
    ProfileSettings& s = impl_->settings;
    // A count such as 0 or 9 is stored as 5.
    s.upload_count = ProfileViewData::ValidUploadCount(data.upload_count);
    s.close_to_tray = data.close_to_tray;
    s.remind_with_uploading = data.remind_with_uploading;
    s.remind_with_unsubmitted = data.remind_with_unsubmitted;
    s.remind_with_uploaded = data.remind_with_uploaded;
    s.remind_update = data.remind_update;
  }
  Save();
}

QString Profile::MemberDir(int mid) {
  const QString dir = GetDataDir() + QLatin1Char('/') + QString::number(mid);
  EnsurePrivateDir(dir);
  return dir;
}

std::wstring Profile::GetUserDir() {
  const int mid = GetCurrentMid();
  if (mid < 0) return std::wstring();
  return MemberDir(mid).toStdWString();
}

std::string Profile::GetCookiePath() {
  const std::wstring user_dir = GetUserDir();
  if (!user_dir.empty()) return QString::fromStdWString(user_dir).toStdString() + "/cookie.txt";
  int mid = -1;
  {
    std::lock_guard<std::mutex> guard(impl_->mutex);
    // login_name_ is read under impl_->mutex, which guards it. The mid is copied out so that
    // MemberDir runs without the lock held.
    if (login_name_.empty()) return std::string();
    const std::vector<ProfileUser>& users = impl_->settings.users;
    auto match = std::find_if(users.begin(), users.end(), [&](const ProfileUser& user) {
      return user.user_name == login_name_;
    });
    if (match == users.end()) return std::string();
    mid = match->mid;
  }
  return MemberDir(mid).toStdString() + "/cookie.txt";
}

QString Profile::GetCoverCacheDir() {
  const int mid = GetCurrentMid();
  if (mid < 0) return QString();
  const QString dir = CoverCache::FolderOf(mid);
  EnsurePrivateDir(dir);
  return dir;
}

QString Profile::GetNewCoverPath() {
  const QString dir = GetCoverCacheDir();
  if (dir.isEmpty()) return QString();
  return dir + QLatin1Char('/') +
         QString::number(QDateTime::currentSecsSinceEpoch()) + QStringLiteral(".png");
}

void Profile::Save() {
  // save_mutex_ is always taken before the impl's mutex, so two saves never write the same .tmp at
  // once.
  std::lock_guard<std::mutex> order(save_mutex_);
  if (keep_file_) return;
  std::string bytes;
  {
    std::lock_guard<std::mutex> guard(impl_->mutex);
    bytes = impl_->ToText();
  }
  Scramble(bytes);
  EnsurePrivateDir(QFileInfo(file_path_).absolutePath());
  // The result is ignored; a failed write leaves the old file, and the next Save writes the whole
  // current state again.
  ReplaceFile(file_path_, bytes);
}
