// The upload engine's scheduler: keeps the upload state of every file the
// main window hands over, runs up to the upload count of files at once
// (the rest wait in a queue), chains each running file's 1 MiB blocks,
// reports progress with Qt signals and saves the states to the archive store.
//
// A part's upload state is one record: the engine's, which the archive
// store's copy follows. Every change of a record, the window's (through the
// operations below) and the engine's own (a block's result), is made under
// the engine's lock and taken into the store in the same step, so the two
// never differ and every save writes that one state. A change the window
// asks for is made at once, on the caller; only the scheduling it sets off
// (starting, queueing, freeing a slot) runs later on the engine's threads.
// The store takes a change a block made before the window hears of it.
//
// Besides the full saves it is asked for (StopAll, Logout, StoreData), the
// engine writes the upload states of the files that moved while they upload,
// so a crash or a kill loses little work: after a block result it writes,
// through ArchiveStore::SaveVideoRows and on Work_Thread, the rows whose
// offset or flags changed since they were last written, when
//   - a file's chain ended (finished, failed or paused), or
//   - kSaveIntervalMs passed since the last write, or
//   - a file moved kSaveBytes since its last write and kMinSaveGapMs passed.
// Every offset it holds is one the site confirmed (or the one it was handed),
// so a written offset is never ahead of what the site holds.
//
// Public operations are called on the GUI thread. They change records on
// the caller; starting, pausing, deleting and the saves post their work to
// "Work_Thread". The engine must be owned by a std::shared_ptr (its posted
// work and block results hold references).
#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "foundation/uploadInfo.h"
#include "platform/Thread.h"
#include "platform/WaitableEvent.h"
#include "server/upload/NotifyDelegate.h"
#include "server/upload/UploadTaskExecutor.h"

class VideoUploadManager : public QObject, public NotifyDelegate {
  Q_OBJECT

 public:
  static constexpr int kDefaultUploadCount = 5;
  static constexpr int kPoolThreads = 1000;
  static constexpr qint64 kSaveIntervalMs = 5000;
  static constexpr qint64 kSaveBytes = 16 * 1048576;
  static constexpr qint64 kMinSaveGapMs = 1000;
  // How long Init waits for the work posted before it (a logout's save).
  static constexpr qint64 kPostedWorkWaitMs = 30000;

  // Milliseconds of a steady clock.
  using Clock = std::function<qint64()>;
  // Writes the given upload states (the rows that moved).
  using RowWriter = std::function<void(const std::map<qint64, uploadInfo>&)>;

  VideoUploadManager();
  ~VideoUploadManager() override;

  // Waits until the work posted before it has run (a logout's save, which
  // must not reach the next user's store), resets the stop event and
  // creates the threads (and, on Work_Thread, the executor) the first time.
  // Runs on the caller.
  void Init();
  // Takes the record (or replaces the one with its id) at once; before Init
  // nothing.
  void AddUpload(const uploadInfo& record);
  // Takes the record as AddUpload does, then runs or queues the file.
  void StartUpload(const uploadInfo& record);
  // Clears the paused flag at once, then starts the file if the engine
  // holds it.
  void ContinueUpload(qint64 id);
  // Sets the paused flag at once, then takes the file out of the running
  // ones (a block on its way still reports).
  void PauseUpload(qint64 id);
  // Forgets the file at once; its slot is freed afterwards.
  void DeleteUpload(qint64 id);
  // Any other change of a part's upload state (its address, another file,
  // its size): at once, on the caller, to the engine's record when it holds
  // the file and to the store's copy. A file the engine does not hold yet
  // has the store's copy as its only record. Returns the state after the
  // change (id -1 for a part neither holds).
  uploadInfo ChangeUploadState(qint64 id, const std::function<void(uploadInfo&)>& change);
  // Saves every record, waits for the blocks in flight and emits
  // sigSavedToDB; results of those blocks are ignored.
  void StopAll();
  // Saves every record and forgets them all.
  void Logout();
  void StoreData();
  // Runs on the caller; starts nothing by itself.
  void SetUploadCount(int count);
  // Test seams of the saves while uploading: the clock and where the moved
  // rows go. Call before Init; null keeps the default.
  void SetProgressSaveForTesting(Clock clock, RowWriter writer);

  void FinishBlock(const uploadInfo& record, bool* failed, qint64* speed,
                   qint64* server_size) override;

 signals:
  // The stored record after the change, percent, status or speed text,
  // true only when a block failed, remaining-time text (or empty).
  void sigUpdateProgress(uploadInfo record, int percent, QString status, bool failed,
                         QString remaining);
  void sigSavedToDB();

 private:
  std::shared_ptr<VideoUploadManager> Self();
  bool PostWork(void (VideoUploadManager::*body)());
  template <typename Arg>
  bool PostWork(void (VideoUploadManager::*body)(Arg), Arg arg);

  void CreateExecutor();
  // The one way a record changes: under lock_, the engine's record (when it
  // holds the file) and the store's copy change together.
  uploadInfo ChangeLocked(qint64 id, const std::function<void(uploadInfo&)>& change);
  // Takes a record handed over, replacing the one with its id.
  void PutLocked(const uploadInfo& record);
  // The store's copy takes the engine's record of id.
  void MirrorLocked(qint64 id);
  void DoStartUpload(qint64 id);
  void DoContinueUpload(qint64 id);
  void DoPause(qint64 id);
  void DoDelete(qint64 id);
  void DoStopAll();
  void DoLogout();
  void DoStoreData();
  void PushAndRun();
  void PostPushAndRun();
  void SendBlock(const uploadInfo& record);
  void SendBlockLocked(const uploadInfo& record);
  void SaveRecordsLocked();
  void ApplyBlockResultLocked(const uploadInfo& record, bool failed, qint64 speed,
                              qint64 server_size, qint64 disk_size);
  // The moved rows that are due to be written now (marked as written).
  // `now` is read before the block result is applied, so before the next
  // block of the chain goes out.
  std::map<qint64, uploadInfo> TakeDueRowsLocked(qint64 id, qint64 now);

  std::shared_ptr<UploadTaskExecutor> executor_;
  std::recursive_mutex lock_;
  WaitableEvent stop_event_;
  std::unique_ptr<Thread> work_thread_;
  std::unique_ptr<Thread> schedule_thread_;
  std::map<qint64, uploadInfo> uploads_;
  std::set<qint64> running_;
  std::deque<qint64> pending_;
  // ids with a block handed to the executor whose result has not come back.
  std::set<qint64> in_flight_;
  int upload_count_ = kDefaultUploadCount;
  // Per id, the state last written to the store (or as it was handed over).
  std::map<qint64, uploadInfo> saved_;
  qint64 last_save_ms_ = 0;
  Clock clock_;
  RowWriter write_rows_;
};

// "-%02d:%02d:%02d" of hours, minutes and seconds; hours are not limited to
// two digits (450000 seconds give "-125:00:00").
QString FormatRemainingTime(qint64 seconds);
