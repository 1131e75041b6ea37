// Sends one block of at most 1 MiB of a local file to its upload address on
// the worker pool "upload_v_block" and hands the result back to a
// NotifyDelegate on the thread that asked for the block.
#pragma once

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/uploadInfo.h"

class NotifyDelegate;
class WorkerPool;

class UploadTaskExecutor {
 public:
  static constexpr qint64 kBlockSize = 1048576;
  static constexpr size_t kBufferSize = 1048586;
  // libcurl's upload buffer per transfer handle: a whole block and its form.
  static constexpr size_t kUploadBufferSize = kBufferSize + 4096;
  static constexpr int kAttempts = 4;
  static constexpr long kTransferTimeoutSeconds = 60;

  // Creates the pool "upload_v_block" with up to max_threads threads. The
  // delegate is not owned; results reach it through its weak pointer.
  UploadTaskExecutor(int max_threads, NotifyDelegate* delegate);
  // Waits for the blocks still in the pool.
  ~UploadTaskExecutor();
  UploadTaskExecutor(const UploadTaskExecutor&) = delete;
  UploadTaskExecutor& operator=(const UploadTaskExecutor&) = delete;

  // Starts the block at record.offset on the pool and returns at once; the
  // delegate's FinishBlock runs afterwards on the calling thread.
  void UploadBlock(const uploadInfo& record);

  // Takes no further blocks and returns once every block already posted,
  // running or waiting, has ended; their results are still delivered.
  void Shutdown();

  // The block transfer (pool thread): one open of the file, then up to
  // kAttempts attempts, each reading the block from the file into libcurl's
  // buffer as it goes out; writes the three result cells. An attempt ends
  // the block only with a successful reply that gives the size the site
  // holds; a broken transfer, an error status or a reply without that size
  // is followed by the next attempt. A file that shrinks below the announced
  // block while it is sent fails the block at once, without further attempts.
  void DoUploadBlock(const uploadInfo& record, bool* failed, qint64* speed, qint64* server_size);

 private:
  class HandleCache;
  // What a file's blocks share: its base name (UTF-8) and its MIME type,
  // found with its first block.
  struct FileFacts {
    std::string base_name;
    std::string mime_type;
  };
  FileFacts FactsOf(const QString& path);

  std::unique_ptr<WorkerPool> pool_;
  NotifyDelegate* delegate_;
  std::shared_ptr<HandleCache> handles_;
  std::mutex facts_mutex_;
  std::map<QString, FileFacts> facts_;
};

// Speed text shown in the uploading list and used in usage events:
// "小于1KB/S" below 1024 bytes/s, else whole KB/S, MB/S or GB/S (rounded).
QString FormatSpeedText(qint64 bytes_per_second);

// MIME type of a local file, sniffed from its first 256 bytes and its name;
// "application/octet-stream" when unknown or unreadable.
QString GetMimeType(const QString& path);
