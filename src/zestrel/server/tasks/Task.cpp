#include "server/tasks/Task.h"

#include <condition_variable>
#include <mutex>

#include "foundation/CurrentLogin.h"
#include "foundation/GetJsonValue.h"
#include "foundation/JsonText.h"
#include "foundation/TaskResult.h"
#include "platform/Logging.h"
#include "platform/MessageRegistry.h"
#include "platform/Thread.h"
#include "server/transport/QuorApi.h"
#include "server/transport/QuorApiImpl.h"

namespace {
// Count of task objects alive. Never destroyed: a detached task thread may
// still be ending while the process runs its static destructors.
struct LiveTasks {
  std::mutex mutex;
  std::condition_variable changed;
  int count = 0;
};
LiveTasks& Live() {
  static LiveTasks* live = new LiveTasks;
  return *live;
}
}  // namespace

Task::Task(HWND window) : window_(window), thread_(std::make_unique<Thread>("Task_Thread")) {
  {
    std::lock_guard<std::mutex> guard(Live().mutex);
    ++Live().count;
  }
  thread_->Start();
}

// When the last reference goes on the task's own thread (the usual case),
// the thread handle detaches and its loop ends by itself; elsewhere it stops
// the loop and joins, which returns at once because Run has finished.
Task::~Task() {
  thread_.reset();
  LiveTasks& live = Live();
  std::lock_guard<std::mutex> guard(live.mutex);
  --live.count;
  live.changed.notify_all();
}

bool Task::WaitForAllTasks(std::chrono::milliseconds timeout) {
  LiveTasks& live = Live();
  std::unique_lock<std::mutex> lock(live.mutex);
  return live.changed.wait_for(lock, timeout, [&live] { return live.count == 0; });
}

bool Task::EndAll(std::chrono::milliseconds grace, std::chrono::milliseconds timeout) {
  if (WaitForAllTasks(grace)) return true;
  LOG(WARNING) << LiveTaskCount() << " request tasks still running at exit, transfers ended";
  QuorApiImpl::SetTransfersAborted(true);
  return WaitForAllTasks(timeout);
}

bool Task::EndWorkers(std::chrono::milliseconds timeout) {
  QuorApiImpl::SetTransfersAborted(true);
  if (!Thread::EndOsThreads(timeout)) {
    LOG(ERROR) << "worker threads still running at exit";
    return false;
  }
  QuorApiImpl::SetTransfersAborted(false);
  return true;
}

int Task::LiveTaskCount() {
  LiveTasks& live = Live();
  std::lock_guard<std::mutex> lock(live.mutex);
  return static_cast<int>(live.count);
}

void Task::Init() {
  any_login_ = ForAnyLogin();
  if (!any_login_) {
    member_ = CurrentLogin::Member();
    logins_ = CurrentLogin::Logins();
  }
  std::shared_ptr<Task> self = shared_from_this();
  thread_->PostTask([self] { self->Run(); });
}

void Task::StopSoon() {
  stop_requested_ = true;
  thread_->StopSoon();
}

void Task::ParseError() {
  std::unique_ptr<nlohmann::json> error = GetJsonValue<JsonDict>(reply_, "error");
  if (error) {
    auto text = error->find("message");
    if (text != error->end() && text->is_string()) message_ = text->get<std::string>();
    auto number = error->find("code");
    // A code that is not an int (out of range, a text) is a failure, never
    // a wrapped 0.
    if (number != error->end() && !json_text::ToInt(*number, &code_)) code_ = kJsonIntMissing;
    LOG(INFO) << "parse the json";
  } else {
    code_ = GetJsonValue<int>(reply_, "code");
    LOG(INFO) << "has not the error data";
  }
}

int Task::Take(std::string reply) {
  reply_ = std::move(reply);
  ParseError();
  return code_;
}

bool Task::AnswerLost() const {
  return code_ == kJsonIntMissing || QuorApi::IsTransferFailure(reply_);
}

LRESULT Task::Notify(UINT message, WPARAM wparam) {
  if (!window_) return 0;
  const LPARAM self = reinterpret_cast<LPARAM>(this);
  if (any_login_) return SendMessageW(window_, message, wparam, self);
  // Asked on the GUI thread, where logins begin and end.
  const int member = member_;
  const int logins = logins_;
  return MessageRegistry::Send(window_, message, wparam, self, [member, logins] {
    return CurrentLogin::Member() == member &&
           (member != CurrentLogin::kNobody || CurrentLogin::Logins() == logins);
  });
}

void Task::NotifyWithData(UINT message, qint64 id) {
  ParseError();
  TaskResult result;
  result.code = code_;
  result.message = message_;
  result.id = id;
  result.data = GetJsonValue<JsonDict>(reply_, "data");
  Notify(message, reinterpret_cast<WPARAM>(&result));
}
