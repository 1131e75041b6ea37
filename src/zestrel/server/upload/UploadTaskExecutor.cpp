#include "server/upload/UploadTaskExecutor.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Logging.h"
#include "platform/TaskRunner.h"
#include "platform/WorkerPool.h"
#include "server/upload/NotifyDelegate.h"
#include "server/transport/QuorApi.h"
#include "server/transport/QuorApiImpl.h"
#include "server/reports/ReportService.h"

// Idle easy handles whose attempts succeeded. A handle is made with the
// options every block shares (verification, CA bundle, protocols, time-out,
// name cache, reply sink, upload buffer) and keeps them and its connection
// to the upload server for the next block; an attempt sets only what is its
// own (address, headers, form, reply text, error buffer) and clears its
// pointers when it ends. A handle whose attempt failed is cleaned up
// instead of kept.
class UploadTaskExecutor::HandleCache {
 public:
  static constexpr size_t kMaxIdle = 16;

  ~HandleCache() {
    for (CURL* handle : idle_) curl_easy_cleanup(handle);
  }

  CURL* Take() {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      if (!idle_.empty()) {
        CURL* handle = idle_.back();
        idle_.pop_back();
        return handle;
      }
    }
    CURL* handle = curl_easy_init();
    if (handle) ApplySharedOptions(handle);
    return handle;
  }

  void Give(CURL* handle) {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      if (idle_.size() < kMaxIdle) {
        idle_.push_back(handle);
        return;
      }
    }
    curl_easy_cleanup(handle);
  }

 private:
  static void ApplySharedOptions(CURL* handle);

  std::mutex mutex_;
  std::vector<CURL*> idle_;
};

namespace {

// The block's bytes as the body of the "files[]" part, read from the file
// straight into libcurl's upload buffer as it sends them.
struct BlockSource {
  int fd;
  qint64 offset;    // of the block in the file
  size_t size;      // bytes the request announces
  size_t position;  // bytes handed to libcurl so far
  bool read_failed;
};

// Reads up to size bytes at offset; returns the count read (short at the end
// of the file or on an error).
size_t ReadAt(int fd, char* buffer, size_t size, qint64 offset) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = pread(fd, buffer + done, size - done, static_cast<off_t>(offset) + done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

size_t ReadBlock(char* buffer, size_t size, size_t count, void* arg) {
  auto* source = static_cast<BlockSource*>(arg);
  const size_t wanted = std::min(size * count, source->size - source->position);
  if (wanted == 0) return 0;
  if (ReadAt(source->fd, buffer, wanted, source->offset + static_cast<qint64>(source->position)) !=
      wanted) {
    // The file shrank (or failed to read) after its length was taken: the
    // announced bytes cannot be sent, so the request is broken off.
    source->read_failed = true;
    return CURL_READFUNC_ABORT;
  }
  source->position += wanted;
  return wanted;
}

int SeekBlock(void* arg, curl_off_t offset, int origin) {
  auto* source = static_cast<BlockSource*>(arg);
  if (origin != SEEK_SET || offset < 0 || static_cast<size_t>(offset) > source->size) {
    return CURL_SEEKFUNC_CANTSEEK;
  }
  source->position = static_cast<size_t>(offset);
  return CURL_SEEKFUNC_OK;
}

// "files"[0]."size" of a successful reply: the bytes the site holds of the
// file. Empty for an error status or a reply without a whole, non-negative
// size, which confirms nothing of the block.
std::optional<qint64> HeldSize(long status, const std::string& reply) {
  if (status < 200 || status > 299) return std::nullopt;
  nlohmann::json value = nlohmann::json::parse(reply, nullptr, false);
  if (!value.is_object()) return std::nullopt;
  auto files = value.find("files");
  if (files == value.end() || !files->is_array() || files->empty()) return std::nullopt;
  const nlohmann::json& first = (*files)[0];
  if (!first.is_object()) return std::nullopt;
  auto size = first.find("size");
  if (size == first.end() || !size->is_number_integer()) return std::nullopt;
  const qint64 held = size->get<qint64>();
  if (held < 0) return std::nullopt;
  return held;
}

const char* const kEmptyParts[] = {"litpic",   "body",  "arctype", "orig_av",
                                   "comefrom", "mission_id", "typeid", "title",
                                   "tags",     "keywords_change", "description"};

curl_mime* BuildForm(CURL* handle, BlockSource* source, const std::string& base_name,
                     const std::string& mime_type) {
  curl_mime* form = curl_mime_init(handle);
  for (const char* name : kEmptyParts) {
    curl_mimepart* part = curl_mime_addpart(form);
    curl_mime_name(part, name);
    curl_mime_data(part, "", 0);
  }
  curl_mimepart* part = curl_mime_addpart(form);
  curl_mime_name(part, "files[]");
  curl_mime_data_cb(part, static_cast<curl_off_t>(source->size), ReadBlock, SeekBlock, nullptr,
                    source);
  curl_mime_filename(part, base_name.c_str());
  curl_mime_type(part, mime_type.c_str());
  return form;
}

}  // namespace

UploadTaskExecutor::UploadTaskExecutor(int max_threads, NotifyDelegate* delegate)
    : pool_(std::make_unique<WorkerPool>("upload_v_block", max_threads)),
      delegate_(delegate),
      handles_(std::make_shared<HandleCache>()) {}

UploadTaskExecutor::~UploadTaskExecutor() { pool_->Shutdown(); }

void UploadTaskExecutor::UploadBlock(const uploadInfo& record) {
  struct Cells {
    bool failed = false;
    qint64 speed = 0;
    qint64 server_size = 0;
  };
  auto cells = std::make_shared<Cells>();
  std::weak_ptr<NotifyDelegate> delegate =
      delegate_ ? delegate_->AsWeakPtr() : std::weak_ptr<NotifyDelegate>();
  std::shared_ptr<TaskRunner> origin = TaskRunner::Current();
  // The pool task holds no reference to the executor: the executor waits for
  // its pool when it goes, so it is never destroyed on a pool thread.
  pool_->PostTask([this, record, cells, delegate, origin] {
    DoUploadBlock(record, &cells->failed, &cells->speed, &cells->server_size);
    Closure reply = [record, cells, delegate] {
      if (std::shared_ptr<NotifyDelegate> target = delegate.lock()) {
        target->FinishBlock(record, &cells->failed, &cells->speed, &cells->server_size);
      }
    };
    if (origin) origin->PostTask(std::move(reply));
    else reply();
  });
}

void UploadTaskExecutor::Shutdown() { pool_->Shutdown(); }

void UploadTaskExecutor::HandleCache::ApplySharedOptions(CURL* handle) {
  // Certificate and host name verified, the configured CA bundle, no
  // signals, and only http and https for an address the server handed out.
  QuorApiImpl::ApplyCommonOptions(handle);
  curl_easy_setopt(handle, CURLOPT_DNS_CACHE_TIMEOUT, 300L);
  curl_easy_setopt(handle, CURLOPT_TIMEOUT, kTransferTimeoutSeconds);
  // A whole block fits: libcurl reads it from the file in one call and hands
  // it to the socket in few writes.
  curl_easy_setopt(handle, CURLOPT_UPLOAD_BUFFERSIZE, static_cast<long>(kUploadBufferSize));
}

UploadTaskExecutor::FileFacts UploadTaskExecutor::FactsOf(const QString& path) {
  {
    std::lock_guard<std::mutex> guard(facts_mutex_);
    auto it = facts_.find(path);
    if (it != facts_.end()) return it->second;
  }
  FileFacts facts{QFileInfo(path).fileName().toStdString(), GetMimeType(path).toStdString()};
  std::lock_guard<std::mutex> guard(facts_mutex_);
  return facts_.emplace(path, std::move(facts)).first->second;
}

void UploadTaskExecutor::DoUploadBlock(const uploadInfo& record, bool* failed, qint64* speed,
                                       qint64* server_size) {
  const auto started = std::chrono::steady_clock::now();
  const QString path = QString::fromStdWString(record.filepath);
  // Not blocking: a named pipe (or a device) in a file's place would hold
  // this pool thread at open(); only a regular file is read.
  int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    *failed = true;
    return;
  }
  struct stat info {};
  const bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  const qint64 length = regular ? static_cast<qint64>(info.st_size) : 0;
  if (record.offset < 0 || record.offset >= length) {
    ::close(fd);
    *failed = true;
    return;
  }
  const size_t n = static_cast<size_t>(std::min(kBlockSize, length - record.offset));
  // The kernel reads ahead the block the request is about to send.
  posix_fadvise(fd, static_cast<off_t>(record.offset), static_cast<off_t>(n),
                POSIX_FADV_SEQUENTIAL);

  const FileFacts facts = FactsOf(path);
  char range[96];
  std::snprintf(range, sizeof(range), "Content-Range: bytes %lld-%lld/%lld",
                static_cast<long long>(record.offset),
                static_cast<long long>(record.offset + static_cast<qint64>(n) - 1),
                static_cast<long long>(length));
  curl_slist* headers = nullptr;
  headers = curl_slist_append(headers, "Accept: application/json, text/javascript, */*; q=0.01");
  headers = curl_slist_append(headers, "Accept-Language: zh-CN,en-US;q=0.7,en;q=0.3");
  headers = curl_slist_append(headers, range);
  headers = curl_slist_append(
      headers, ("Content-Disposition: attachment; filename=\"" + facts.base_name + "\"").c_str());
  headers = curl_slist_append(headers, "Connection: keep-alive");

  *failed = true;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    CURL* handle = handles_->Take();
    if (!handle) {
      // Without a handle no attempt can be made; the block fails now.
      LOG(ERROR) << "init the curl error!";
      break;
    }
    BlockSource source{fd, record.offset, n, 0, false};
    curl_mime* form = BuildForm(handle, &source, facts.base_name, facts.mime_type);
    std::string reply;
    char error[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(handle, CURLOPT_URL, record.upload_url.c_str());
    curl_easy_setopt(handle, CURLOPT_MIMEPOST, form);
    // The reply is a small JSON text: one that keeps coming fails the block.
    BoundedReply bounded = BoundedReply::InMemory(&reply, QuorApi::kJsonReplyLimit);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error);
    CURLcode code = static_cast<CURLcode>(QuorApiImpl::PerformBounded(handle, &bounded));
    // Nothing of this attempt may outlive it in the handle.
    curl_easy_setopt(handle, CURLOPT_MIMEPOST, nullptr);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, nullptr);
    curl_mime_free(form);
    if (source.read_failed) {
      // The file changed under the block: no attempt can send it as
      // announced. The block fails like a file that cannot be read.
      LOG(ERROR) << "read file fail!";
      curl_easy_cleanup(handle);
      break;
    }
    long status = 0;
    std::optional<qint64> held;
    if (code == CURLE_OK) {
      curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
      held = HeldSize(status, reply);
    }
    if (!held) {
      // The transfer broke, or the site did not confirm the block (an error
      // status, or no size held): the block is sent again from the same
      // offset. Only a size the site gives with a success moves the file.
      ReportService::GetInstance()->AddRecord(
          "uploadtool_upload_break", "filename:" + record.filename + ";speed:" +
                                         FormatSpeedText(*speed).toStdString() +
                                         ";filesize:" + std::to_string(record.filesize));
      if (code != CURLE_OK) {
        LOG(ERROR) << (error[0] ? error : curl_easy_strerror(code));
      } else {
        LOG(ERROR) << "block not confirmed, status " << status;
      }
      curl_easy_cleanup(handle);
      continue;
    }
    qint64 elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now() - started)
                         .count();
    // A block that took less than a millisecond counts as one millisecond.
    if (elapsed < 1) elapsed = 1;
    *speed = static_cast<qint64>(static_cast<double>(n) * 1000 / elapsed + 0.5);
    *failed = false;
    *server_size = *held;
    handles_->Give(handle);
    break;
  }
  curl_slist_free_all(headers);
  ::close(fd);
}

QString FormatSpeedText(qint64 s) {
  if (s < 1024) return QString::fromUtf8("小于1KB/S");
  if (s < 1048576) return QString::asprintf("%.0fKB/S", static_cast<double>(s) / 1024);
  if (s < 1073741824) return QString::asprintf("%.0fMB/S", static_cast<double>(s) / 1048576);
  return QString::asprintf("%.0fGB/S", static_cast<double>(s) / 1073741824);
}

QString GetMimeType(const QString& path) {
  const QString fallback = QStringLiteral("application/octet-stream");
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    LOG(ERROR) << "open file fail!";
    return fallback;
  }
  QByteArray head = file.read(256);
  file.close();
  static const QMimeDatabase database;
  QMimeType type = database.mimeTypeForFileNameAndData(QFileInfo(path).fileName(), head);
  if (!type.isValid() || type.name().isEmpty()) return fallback;
  return type.name();
}
