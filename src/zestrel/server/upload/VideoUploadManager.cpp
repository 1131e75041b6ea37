#include "server/upload/VideoUploadManager.h"

#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/ArchiveStore.h"
#include "platform/Logging.h"
#include "server/reports/ReportService.h"

namespace {

// The file's current size on disk, 0 when it cannot be read.
qint64 SizeOnDisk(const uploadInfo& record) {
  QFileInfo info(QString::fromStdWString(record.filepath));
  return info.isFile() ? info.size() : 0;
}

// bytes over the size on disk in percent, truncated. Without a size on disk
// a finished file shows 100 and any other 0.
int Percent(qint64 bytes, qint64 disk_size, bool finished) {
  if (disk_size <= 0) return finished ? 100 : 0;
  return static_cast<int>(static_cast<double>(bytes) / static_cast<double>(disk_size) * 100);
}

void Report(const char* eid, const std::string& args) {
  ReportService::GetInstance()->AddRecord(eid, args);
}

qint64 SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Whether the engine's state differs from the one last written.
bool Moved(const uploadInfo& now, const uploadInfo& saved) {
  return now.offset != saved.offset || now.paused != saved.paused ||
         now.finished != saved.finished || now.filepath != saved.filepath;
}

std::string FailText(const uploadInfo& record, qint64 speed) {
  return "filename:" + record.filename + ";speed:" + FormatSpeedText(speed).toStdString() +
         ";filesize:" + std::to_string(record.filesize);
}

}  // namespace

VideoUploadManager::VideoUploadManager()
    : clock_(&SteadyMs), write_rows_([](const std::map<qint64, uploadInfo>& rows) {
        std::vector<qint64> ids;
        for (const auto& row : rows) ids.push_back(row.first);
        ArchiveStore::GetInstance()->SaveVideoRows(ids);
      }) {
  qRegisterMetaType<uploadInfo>("uploadInfo");
  // Each change a block makes is reported. This first connection runs on
  // the reporting thread, under the lock, before the report is queued to
  // the window: a window that hears of a change finds it in the store.
  connect(
      this, &VideoUploadManager::sigUpdateProgress, this,
      [this](const uploadInfo& record, int, const QString&, bool, const QString&) {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        MirrorLocked(record.id);
      },
      Qt::DirectConnection);
}

VideoUploadManager::~VideoUploadManager() {
  // Work_Thread may be the thread running this (it then detaches); the
  // executor waits for the blocks still in its pool.
  schedule_thread_.reset();
  work_thread_.reset();
  executor_.reset();
}

std::shared_ptr<VideoUploadManager> VideoUploadManager::Self() {
  return std::static_pointer_cast<VideoUploadManager>(shared_from_this());
}

bool VideoUploadManager::PostWork(void (VideoUploadManager::*body)()) {
  if (!work_thread_) return false;
  auto self = Self();
  return work_thread_->PostTask([self, body] { ((*self).*body)(); });
}

template <typename Arg>
bool VideoUploadManager::PostWork(void (VideoUploadManager::*body)(Arg), Arg arg) {
  if (!work_thread_) return false;
  auto self = Self();
  return work_thread_->PostTask([self, body, arg] { ((*self).*body)(arg); });
}

void VideoUploadManager::SetProgressSaveForTesting(Clock clock, RowWriter writer) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (clock) clock_ = std::move(clock);
  if (writer) write_rows_ = std::move(writer);
}

void VideoUploadManager::Init() {
  // A logout's save may still wait on Work_Thread behind other work: it
  // writes the previous user's upload states through the store, which the
  // caller is about to load with the next user's database. It goes first.
  if (work_thread_) {
    auto done = std::make_shared<WaitableEvent>();
    if (work_thread_->PostTask([done] { done->Signal(); }) &&
        !done->TimedWait(std::chrono::milliseconds(kPostedWorkWaitMs)))
      LOG(WARNING) << "work of the previous login still running";
  }
  stop_event_.Reset();
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    last_save_ms_ = clock_();
  }
  if (!work_thread_) {
    work_thread_ = std::make_unique<Thread>("Work_Thread");
    if (!work_thread_->IsRunning()) work_thread_->Start();
    PostWork(&VideoUploadManager::CreateExecutor);
  }
  if (!schedule_thread_) {
    schedule_thread_ = std::make_unique<Thread>("Schedule_Thread");
    if (!schedule_thread_->IsRunning()) schedule_thread_->Start();
  }
}

// The record changes at once, the scheduling follows on Work_Thread: a
// change posted with a copy of the record would land after the changes the
// user made meanwhile, and undo them.

void VideoUploadManager::AddUpload(const uploadInfo& record) {
  if (!work_thread_) return;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  PutLocked(record);
}

void VideoUploadManager::StartUpload(const uploadInfo& record) {
  if (!work_thread_) return;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    PutLocked(record);
  }
  PostWork(&VideoUploadManager::DoStartUpload, record.id);
}

void VideoUploadManager::ContinueUpload(qint64 id) {
  ChangeUploadState(id, [](uploadInfo& record) { record.paused = false; });
  PostWork(&VideoUploadManager::DoContinueUpload, id);
}

void VideoUploadManager::PauseUpload(qint64 id) {
  ChangeUploadState(id, [](uploadInfo& record) { record.paused = true; });
  PostWork(&VideoUploadManager::DoPause, id);
}

void VideoUploadManager::DeleteUpload(qint64 id) {
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    uploads_.erase(id);
    saved_.erase(id);
  }
  PostWork(&VideoUploadManager::DoDelete, id);
}

uploadInfo VideoUploadManager::ChangeUploadState(qint64 id,
                                                 const std::function<void(uploadInfo&)>& change) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return ChangeLocked(id, change);
}

void VideoUploadManager::StopAll() {
  if (!PostWork(&VideoUploadManager::DoStopAll)) emit sigSavedToDB();
}

void VideoUploadManager::Logout() { PostWork(&VideoUploadManager::DoLogout); }

void VideoUploadManager::StoreData() { PostWork(&VideoUploadManager::DoStoreData); }

void VideoUploadManager::SetUploadCount(int count) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  upload_count_ = count;
}

void VideoUploadManager::CreateExecutor() {
  executor_ = std::make_shared<UploadTaskExecutor>(kPoolThreads, this);
}

uploadInfo VideoUploadManager::ChangeLocked(qint64 id,
                                            const std::function<void(uploadInfo&)>& change) {
  ArchiveStore* store = ArchiveStore::GetInstance();
  auto it = uploads_.find(id);
  // A file the engine does not know (yet) has the store's copy as its only
  // record; only the engine changes it, under this lock.
  uploadInfo state = it != uploads_.end() ? it->second : store->GetVideoInfo(id).upload;
  if (state.id == -1) return state;
  change(state);
  if (it != uploads_.end()) it->second = state;
  store->SetUploadState(id, state);
  return state;
}

void VideoUploadManager::PutLocked(const uploadInfo& record) {
  // A file handed over for the first time is as the store holds it; one the
  // engine knows keeps what was last written of it.
  saved_.insert({record.id, record});
  uploads_[record.id] = record;
  MirrorLocked(record.id);
}

void VideoUploadManager::MirrorLocked(qint64 id) {
  auto it = uploads_.find(id);
  if (it != uploads_.end()) ArchiveStore::GetInstance()->SetUploadState(id, it->second);
}

void VideoUploadManager::DoStartUpload(qint64 id) {
  stop_event_.Reset();
  std::lock_guard<std::recursive_mutex> guard(lock_);
  auto it = uploads_.find(id);
  if (it == uploads_.end()) return;  // forgotten since it was handed over
  const uploadInfo& stored = it->second;
  if (stored.finished || running_.count(id)) return;
  if (static_cast<int>(running_.size()) < upload_count_) {
    running_.insert(id);
    SendBlockLocked(stored);
    return;
  }
  // A file already waiting keeps its one place in the queue: a second entry
  // would start a second block chain for the same file.
  if (std::find(pending_.begin(), pending_.end(), id) == pending_.end()) pending_.push_back(id);
  emit sigUpdateProgress(stored, Percent(stored.offset, SizeOnDisk(stored), stored.finished),
                         tr("pending"), false, QString());
}

void VideoUploadManager::DoContinueUpload(qint64 id) {
  {
    // The flag was cleared at the call. Paused again since (by the user, or
    // by a block that failed), the file stays as it is now.
    std::lock_guard<std::recursive_mutex> guard(lock_);
    auto it = uploads_.find(id);
    if (it == uploads_.end() || it->second.paused) return;
  }
  DoStartUpload(id);
}

void VideoUploadManager::DoPause(qint64 id) {
  // The flag was set at the call: set again here, it would pause a file
  // whose last block finished it meanwhile.
  std::lock_guard<std::recursive_mutex> guard(lock_);
  const bool block_on_its_way = running_.erase(id) != 0;
  PostPushAndRun();
  // A file with a block on its way says "paused" when the block returns;
  // one waiting in the queue has none, and says it now.
  if (block_on_its_way) return;
  auto it = uploads_.find(id);
  if (it == uploads_.end() || it->second.finished || !it->second.paused) return;
  const uploadInfo& stored = it->second;
  emit sigUpdateProgress(stored, Percent(stored.offset, SizeOnDisk(stored), false), tr("paused"),
                         false, QString());
}

void VideoUploadManager::DoDelete(qint64 id) {
  // The record went at the call; one handed over since under the same id
  // (the part's new file) stays.
  std::lock_guard<std::recursive_mutex> guard(lock_);
  running_.erase(id);
  PostPushAndRun();
}

void VideoUploadManager::DoStopAll() {
  stop_event_.Signal();
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    SaveRecordsLocked();
  }
  if (executor_) executor_->Shutdown();
  emit sigSavedToDB();
}

void VideoUploadManager::DoLogout() {
  stop_event_.Signal();
  std::lock_guard<std::recursive_mutex> guard(lock_);
  SaveRecordsLocked();
  uploads_.clear();
  saved_.clear();
  running_.clear();
  pending_.clear();
}

void VideoUploadManager::DoStoreData() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  SaveRecordsLocked();
}

void VideoUploadManager::SaveRecordsLocked() {
  ArchiveStore::GetInstance()->SaveUploadInfos(uploads_);
  saved_ = uploads_;
  last_save_ms_ = clock_();
}

std::map<qint64, uploadInfo> VideoUploadManager::TakeDueRowsLocked(qint64 id, qint64 now) {
  std::map<qint64, uploadInfo> moved;
  bool far = false;
  for (const auto& entry : uploads_) {
    auto saved = saved_.find(entry.first);
    if (saved != saved_.end() && !Moved(entry.second, saved->second)) continue;
    moved.insert(entry);
    if (saved == saved_.end() ||
        std::abs(entry.second.offset - saved->second.offset) >= kSaveBytes) {
      far = true;
    }
  }
  if (moved.empty()) return moved;
  const qint64 since = now - last_save_ms_;
  const bool chain_ended = moved.count(id) && !running_.count(id);
  if (!chain_ended && since < kSaveIntervalMs && !(far && since >= kMinSaveGapMs)) return {};
  for (const auto& entry : moved) saved_[entry.first] = entry.second;
  last_save_ms_ = now;
  return moved;
}

void VideoUploadManager::PostPushAndRun() {
  if (!schedule_thread_) return;
  auto self = Self();
  schedule_thread_->PostTask([self] { self->PushAndRun(); });
}

void VideoUploadManager::PushAndRun() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  while (!pending_.empty() && static_cast<int>(running_.size()) < upload_count_) {
    const qint64 id = pending_.front();
    pending_.pop_front();
    auto it = uploads_.find(id);
    // Deleted, finished or paused while it waited, or started again (it
    // already has its chain): it leaves the queue, and the next file
    // waiting takes the slot. A start puts a paused one back in the queue.
    if (it == uploads_.end() || it->second.finished || it->second.paused || running_.count(id))
      continue;
    running_.insert(id);
    uploadInfo copy = it->second;
    auto self = Self();
    work_thread_->PostTask([self, copy] { self->SendBlock(copy); });
    return;
  }
}

void VideoUploadManager::SendBlock(const uploadInfo& record) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  SendBlockLocked(record);
}

void VideoUploadManager::SendBlockLocked(const uploadInfo& record) {
  // A file paused and started again while its block was on the way keeps
  // that block: its result goes on with the chain. A second block now would
  // run two chains for one file, each sending every block and finishing it.
  if (!executor_ || in_flight_.count(record.id)) return;
  in_flight_.insert(record.id);
  executor_->UploadBlock(record);
}

void VideoUploadManager::FinishBlock(const uploadInfo& record, bool* failed, qint64* speed,
                                     qint64* server_size) {
  const qint64 id = record.id;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    in_flight_.erase(id);
  }
  if (stop_event_.IsSignaled()) return;
  const qint64 disk_size = SizeOnDisk(record);
  std::map<qint64, uploadInfo> due;
  RowWriter writer;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    const qint64 now = clock_();
    ApplyBlockResultLocked(record, *failed, *speed, *server_size, disk_size);
    MirrorLocked(id);  // also what the result changed without a report
    due = TakeDueRowsLocked(id, now);
    if (!due.empty()) writer = write_rows_;
  }
  // Written after the next block went out, outside the lock; the full saves
  // run on this thread too, so the writes keep their order.
  if (writer) writer(due);
}

void VideoUploadManager::ApplyBlockResultLocked(const uploadInfo& record, bool failed,
                                                qint64 speed, qint64 server_size,
                                                qint64 disk_size) {
  const qint64 id = record.id;
  const int start_percent = Percent(record.offset, disk_size, false);

  auto it = uploads_.find(id);
  if (it == uploads_.end()) {
    running_.erase(id);
    return;
  }
  uploadInfo& stored = it->second;
  // The id was deleted and given to another file while this block was on the
  // way (a part whose file was replaced): the result is not that file's. It
  // changes nothing; a new file that was started meanwhile waited for this
  // block and now sends its own first one.
  if (stored.filepath != record.filepath || stored.upload_url != record.upload_url) {
    if (running_.count(id)) SendBlockLocked(stored);
    return;
  }

  // A block that went through while the file vanished from disk (or became
  // empty) cannot finish the file: it fails like a block that could not be
  // read, instead of reporting success.
  if (failed || disk_size <= 0) {
    stored.paused = true;
    stored.offset = record.offset;
    running_.erase(id);
    PostPushAndRun();
    const qint64 reported = failed ? speed : 0;
    Report("uploadtool_upload_fail", FailText(stored, reported));
    emit sigUpdateProgress(stored, start_percent,
                           tr("<font color='#ff709f' font-size='14px'>upload failed</font>"),
                           true, QString());
    return;
  }

  const qint64 next =
      std::min({record.offset + UploadTaskExecutor::kBlockSize, disk_size, server_size});
  const QString speed_text = FormatSpeedText(speed);
  if (next == disk_size) {
    stored.paused = false;
    stored.finished = true;
    stored.offset = next;
    running_.erase(id);
    PostPushAndRun();
    Report("uploadtool_upload_success", "speed:" + speed_text.toStdString());
    emit sigUpdateProgress(stored, 100, tr("upload success"), false, QString());
    return;
  }

  const int percent = Percent(next, disk_size, false);
  const qint64 remaining_seconds = speed > 0 ? (disk_size - next) / speed : 0;
  const QString remaining = FormatRemainingTime(remaining_seconds);
  stored.offset = next;

  if (!running_.count(id)) {
    emit sigUpdateProgress(stored, percent, tr("paused"), false, QString());
    return;
  }
  if (record.offset == 5 * UploadTaskExecutor::kBlockSize) {
    Report("uploadtool_upload_5sec", "speed:" + speed_text.toStdString());
  }
  emit sigUpdateProgress(stored, percent, speed_text, false, remaining);
  SendBlockLocked(stored);
}

QString FormatRemainingTime(qint64 seconds) {
  const qint64 hours = seconds / 3600;
  const qint64 minutes = (seconds - hours * 3600) / 60;
  return QString::asprintf("-%02lld:%02lld:%02lld", static_cast<long long>(hours),
                           static_cast<long long>(minutes), static_cast<long long>(seconds % 60));
}
