// Watches freshly committed archives until the site decides on them and
// tells the window once per archive with message 1061: WPARAM points at the
// archive's title (valid during the call), LPARAM is 1 when it passed review
// and 0 when it finally did not. The task is never stopped by the receiver.
//
// Run queries every watched archive, then waits for the poll interval
// (300000 ms) on an event, so the thread sleeps between passes. PollNow
// starts the next pass at once; Quit ends the loop (at exit and in tests).
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "platform/WaitableEvent.h"
#include "server/tasks/Task.h"
#include "server/endpoints/archiveStateInfo.h"

class MonitorArchiveStateTask : public Task {
 public:
  static constexpr std::chrono::milliseconds kPollInterval{300000};

  explicit MonitorArchiveStateTask(HWND window);

  // Watches the archive from the next pass on (GUI thread; any thread will do)
  // for the member logged in now: it is asked about and told of only while
  // that member is logged in.
  void AddAid(qint64 aid);
  // The watched ids in the order they were added.
  std::vector<qint64> WatchedAids();

  // State 101 and an empty title, then, when the reply's "code" is 0, the
  // "state" and "title" of its "data" where present.
  static archiveStateInfo ParseState(const std::string& reply);

  // Seams: the wait between passes, an early pass, the end of the loop.
  void SetPollInterval(std::chrono::milliseconds interval);
  void PollNow();
  void Quit();
  // Passes finished so far.
  int PassCount() const { return passes_.load(); }

 protected:
  void Run() override;
  // Answered whoever is logged in: it runs until the client ends.
  bool ForAnyLogin() const override { return true; }

 private:
  void Pass();
  struct Watched {
    qint64 aid = 0;
    int mid = -1;  // the member who committed it
  };
  bool NextAid(std::size_t position, Watched* watched);
  void RemoveAid(std::size_t position);

  std::vector<Watched> aids_;
  std::mutex lock_;
  WaitableEvent wake_{WaitableEvent::ResetPolicy::AUTOMATIC};
  std::atomic<bool> quit_{false};
  std::atomic<long long> interval_ms_{kPollInterval.count()};
  std::atomic<int> passes_{0};
};
