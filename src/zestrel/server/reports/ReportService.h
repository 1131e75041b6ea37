// Collects usage-report records from any thread and posts them to the
// statistics server: a post starts as soon as a record is queued, and again
// when the timer runs out after a quiet period.
#pragma once

#include <QObject>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Thread.h"
#include "platform/WindowMessages.h"
#include "server/reports/RecordItem.h"
#include "server/reports/ReportHeader.h"

class QTimer;

class ReportService : public QObject {
  Q_OBJECT

 public:
  // At most this many posts run at once. A statistics server that never
  // answers holds at most this many task threads; records that arrive
  // meanwhile wait in the list and go out with the next post that can start.
  static constexpr int kMaxPostsInFlight = 4;
  static constexpr int kDefaultTimerIntervalMs = 600000;

  static ReportService* GetInstance();

  ReportService();
  ~ReportService() override;

  // Callable from any thread; the record is made here and queued on
  // "Report_Thread". Returns at once.
  void AddRecord(const std::string& eid, const std::string& args);

  // The body of every queued record (empty when none is queued); empties
  // the list. Called by the post task on its thread.
  std::string BuildPostData();
  // Posts the queued records now (the timer, or the client is leaving).
  // GUI thread.
  void PostNow();

  // Window told by each finished post (0: nobody). Set by the main window.
  void SetWindow(HWND window);
  HWND GetWindow() const;

  // The quiet-period timer; tests shorten it. GUI thread.
  void SetTimerInterval(int milliseconds);
  int TimerInterval() const;

  // State shared with the post tasks, which may outlive the service.
  struct Shared {
    Shared();
    ~Shared();
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;
    // How many shared states live: a service's lives on in its post tasks
    // after the service is gone. Tests wait for 0 before they change the
    // server address, so that no late post reaches the next test's server.
    static int LiveForTesting();

    std::mutex lock;
    ReportHeader header;
    std::vector<RecordItem> records;
    int posts_in_flight = 0;
    bool post_wanted = false;
    std::atomic<HWND> window{0};
  };
  // Starts a post task unless kMaxPostsInFlight already run; then the post
  // is started when one of them ends.
  static void StartPost(const std::shared_ptr<Shared>& shared);
  // Called by a post task when its post has ended.
  static void PostEnded(const std::shared_ptr<Shared>& shared);
  static std::string BuildBody(Shared& shared);

 signals:
  void sigRestartTimer();

 private slots:
  void sltRestartTimer();

 private:
  void DoAddRecord(RecordItem item);

  std::shared_ptr<Shared> shared_;
  QTimer* timer_;
  Thread report_thread_;
};
