// Base of every request task: a reference-counted object with a thread of its
// own ("Task_Thread") on which Run does the work once, then hands the outcome
// to one window with a synchronous SendMessageW.
//
//   auto task = std::make_shared<GetNoticeTask>(window, 5);
//   task->Init();            // or: StartTask<GetNoticeTask>(window, 5);
//
// The creator need not keep the pointer: Init posts Run holding a reference,
// so the task lives until Run has returned and is then normally destroyed on
// its own thread, which lets the thread's loop end by itself (no thread is
// left behind even when no message is sent). The receiver of the completion
// message finds the task in LPARAM and calls StopSoon on it.
#pragma once

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "platform/WindowMessages.h"

class Thread;

class Task : public std::enable_shared_from_this<Task> {
 public:
  // window receives the completion message; 0 means nobody is told.
  explicit Task(HWND window);
  virtual ~Task();
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;

  // Posts Run to the task's thread ("Task::Init"). Call once, right after
  // construction, on a task owned by a std::shared_ptr. The task is then
  // for the member logged in at that moment: its completion message is
  // dropped (the receiver's DropMessage runs instead) when that login has
  // ended by the time it would be handled, unless ForAnyLogin says so.
  void Init();
  // The member the task was started for (CurrentLogin::kNobody while
  // logged out, or for a task whose answer suits any login).
  int ForMember() const { return member_; }

  // Asks the task's thread to end once its pending work is done; does not
  // wait. Called by the receiver while it handles the completion message.
  void StopSoon();
  // Whether StopSoon has been called.
  bool StopRequested() const { return stop_requested_; }

  HWND window() const { return window_; }
  int code() const { return code_; }
  const std::string& message() const { return message_; }
  const std::string& reply() const { return reply_; }

  // Waits until no task object is left in the process (a task started by
  // another task's Run included) or the time is up; true when none is left.
  static bool WaitForAllTasks(std::chrono::milliseconds timeout);
  // The number of task objects in the process now.
  static int LiveTaskCount();
  // At the end of the process, before libcurl's and OpenSSL's global state
  // goes: gives the tasks still running `grace` to end, then ends their
  // transfers at once and waits up to `timeout` more; true when no task is
  // left. A task thread still inside a transfer while that state is freed
  // would use freed memory.
  static bool EndAll(std::chrono::milliseconds grace, std::chrono::milliseconds timeout);
  // The last step before the process ends, once the owners of threads have
  // stopped them (the singletons have gone): ends the transfers still
  // running and waits up to timeout for every worker thread to end (see
  // Thread::EndOsThreads), so that none is still ending, its thread-local
  // state half freed, when the process is. True when none is left; transfers
  // stay ended otherwise.
  static bool EndWorkers(std::chrono::milliseconds timeout);

  // The task a completion message's LPARAM carries.
  static Task* FromLParam(LPARAM lparam) { return reinterpret_cast<Task*>(lparam); }

 protected:
  virtual void Run() = 0;
  // True for a task whose answer is the same whoever is logged in (public
  // lists, notices, the update check, logging in itself): it is handled
  // across logins.
  virtual bool ForAnyLogin() const { return false; }

  // Reads code and message from the kept reply: the "error" object's members
  // when there is one, else the top-level "code" (-1000 when missing).
  void ParseError();
  // Keeps the reply as the task's reply, parses it (ParseError) and returns
  // its code.
  int Take(std::string reply);
  // Whether the kept reply says nothing of what the site did: the transfer
  // failed, or the reply carries no code.
  bool AnswerLost() const;

  // Sends message (WPARAM wparam, LPARAM this task) to the window when it is
  // not 0; returns what the receiver returned.
  LRESULT Notify(UINT message, WPARAM wparam);

  // Parses the kept reply's error fields and sends a result with code,
  // message, id and the reply's "data" object.
  void NotifyWithData(UINT message, qint64 id);

  int code_ = -1;
  std::string message_;
  std::string reply_;

 private:
  HWND window_;
  int member_ = -1;
  int logins_ = 0;  // logins before it started (for one started logged out)
  bool any_login_ = true;
  std::unique_ptr<Thread> thread_;
  std::atomic<bool> stop_requested_{false};
};

// Makes a task and starts it; the returned pointer may be dropped.
template <class T, class... Args>
std::shared_ptr<T> StartTask(Args&&... args) {
  auto task = std::make_shared<T>(std::forward<Args>(args)...);
  task->Init();
  return task;
}
