/*
 * Queues usage records on a worker thread and posts them through PostRecordsTask. AddRecord fills
 * a record on the caller's thread. The worker appends it to the shared list under its lock, starts
 * a post and restarts the GUI-thread timer. Each post empties the list through BuildBody, then
 * calls PostEnded, which frees its slot and may start one held-back post.
 */
#include "server/reports/ReportService.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include "foundation/ClientInfo.h"
#include "foundation/Profile.h"
#include "platform/Logging.h"
#include "platform/Singleton.h"
#include "server/reports/PostRecordsTask.h"
#include "server/transport/QuorApi.h"

namespace {
std::atomic<int> g_live_shared{0};
}  // namespace

ReportService::Shared::Shared() { ++g_live_shared; }

ReportService::Shared::~Shared() { --g_live_shared; }

int ReportService::Shared::LiveForTesting() { return g_live_shared.load(); }

ReportService* ReportService::GetInstance() { return Singleton<ReportService>::get(); }

ReportService::ReportService()
    : shared_(std::make_shared<Shared>()), timer_(new QTimer(this)), report_thread_("Report_Thread") {
  shared_->header.kelmo = Profile::GetInstance()->GetKelmo();
  shared_->header.fts = Profile::GetInstance()->GetFts();
  shared_->header.osver = QuorApi::GetOsVersion().toStdString();

  // The timer belongs to the GUI thread, whichever thread made the service.
  QCoreApplication* app = QCoreApplication::instance();
  // Moving the service also moves its child timer, so the timer and the queued slot run on the GUI
  // thread's event loop.
  if (app && thread() != app->thread()) moveToThread(app->thread());
  timer_->setInterval(kDefaultTimerIntervalMs);
  connect(timer_, &QTimer::timeout, this, &ReportService::PostNow);
  connect(this, &ReportService::sigRestartTimer, this, &ReportService::sltRestartTimer,
          Qt::QueuedConnection);
  // A QTimer must be started on its own thread: here it starts directly, otherwise through a
  // queued call.
  if (!app || QThread::currentThread() == thread()) {
    timer_->start();
  } else {
    QMetaObject::invokeMethod(timer_, static_cast<void (QTimer::*)()>(&QTimer::start),
                              Qt::QueuedConnection);
  }
  report_thread_.Start();
}

ReportService::~ReportService() {
  // Records still being queued are kept; a later post would carry them.
  report_thread_.Stop();
}

void ReportService::AddRecord(const std::string& eid, const std::string& args) {
  RecordItem item;
  item.time = GetCurrentTimeText();
  item.version = kClientVersion;
  Profile* profile = Profile::GetInstance();
  int mid = profile->GetCurrentMid();
  // A mid of 0 or below leaves mid empty, which is the "nobody logged in" form.
  if (mid > 0) item.mid = std::to_string(mid);
  item.runid = profile->GetRunId();
  item.eid = eid;
  item.args = args;
  report_thread_.PostTask([this, item = std::move(item)]() mutable { DoAddRecord(std::move(item)); });
}

void ReportService::DoAddRecord(RecordItem item) {
  {
    std::lock_guard<std::mutex> guard(shared_->lock);
    shared_->records.push_back(std::move(item));
  }
  StartPost(shared_);
  // Each record restarts the timer, so the timed post comes only after a full interval with no new
  // record.
  emit sigRestartTimer();
}

std::string ReportService::BuildPostData() { return BuildBody(*shared_); }

std::string ReportService::BuildBody(Shared& shared) {
  std::string body;
  std::lock_guard<std::mutex> guard(shared.lock);
  if (shared.records.empty()) return body;
  shared.header.time = GetCurrentTimeText();
  body = shared.header.Format();
  for (const RecordItem& record : shared.records) body += record.Format();
  // The list is cleared under the same lock that read it, so each record goes to exactly one post.
  shared.records.clear();
  return body;
}

void ReportService::StartPost(const std::shared_ptr<Shared>& shared) {
  {
    std::lock_guard<std::mutex> guard(shared->lock);
    // With 4 posts running, a fifth request only sets post_wanted. The count is raised under the
    // lock before the task starts, so two callers cannot both take the last slot.
    if (shared->posts_in_flight >= kMaxPostsInFlight) {
      shared->post_wanted = true;
      return;
    }
    ++shared->posts_in_flight;
  }
  PostRecordsTask::Start(shared);
}

void ReportService::PostEnded(const std::shared_ptr<Shared>& shared) {
  bool again = false;
  {
    std::lock_guard<std::mutex> guard(shared->lock);
    --shared->posts_in_flight;
    if (shared->post_wanted) {
      shared->post_wanted = false;
      // A held-back post starts only when records are still queued, since an earlier post may
      // already have taken them.
      again = !shared->records.empty();
    }
  }
  if (again) StartPost(shared);
}

void ReportService::SetWindow(HWND window) { shared_->window.store(window); }

HWND ReportService::GetWindow() const { return shared_->window.load(); }

void ReportService::SetTimerInterval(int milliseconds) {
  timer_->setInterval(milliseconds);
  timer_->start();
}

int ReportService::TimerInterval() const { return timer_->interval(); }

void ReportService::PostNow() { StartPost(shared_); }

void ReportService::sltRestartTimer() { timer_->start(); }
