/*
 * Delivers messages to registered receivers, running each handler on the GUI thread. Send
 * dispatches at once when it is already there; otherwise it queues a closure to the GUI thread and
 * blocks the sender on its own Delivery until the message is done or can no longer run. One mutex
 * guards the receiver map, the waiting set, the shutdown flag and each Delivery's state.
 */
#include "platform/MessageRegistry.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "platform/MessageReceiver.h"
#include "platform/Thread.h"

namespace {

struct Delivery {
  // Queued until the GUI thread picks the closure up, Running while the handler runs, Done once
  // the result is stored; only the sender sets Abandoned, and only while Queued, after which the
  // closure returns without dispatching.
  enum State { kQueued, kRunning, kDone, kAbandoned };
  State state = kQueued;
  LRESULT result = 0;
  // Wakes this delivery's sender only: it ended, or a receiver left.
  std::condition_variable changed;
};

struct Registry {
  std::mutex mutex;
  std::unordered_map<HWND, MessageReceiver*> receivers;
  // Senders on other threads waiting for their delivery.
  std::unordered_set<Delivery*> waiting;
  // The first handles are 0x10, 0x20, 0x30, so none is 0, the value Send and IsWindow treat as no
  // window.
  HWND next_handle = 0x10;
  bool shut_down = false;
};

Registry& GetRegistry() {
  static Registry* registry = new Registry;  // lives for the whole process
  return *registry;
}

bool OnGuiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  // Without an application every thread counts as the GUI thread, so Send dispatches directly
  // instead of queuing to an event loop that does not exist.
  return !app || QThread::currentThread() == app->thread();
}

// GUI thread only.
LRESULT Dispatch(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                 const std::function<bool()>& still_wanted) {
  MessageReceiver* receiver = nullptr;
  {
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> guard(r.mutex);
    if (r.shut_down) return 0;
    auto it = r.receivers.find(window);
    if (it == r.receivers.end()) return 0;
    receiver = it->second;
  }
  // Receivers are created and destroyed on the GUI thread, so the pointer
  // stays valid while this handler runs.
  if (still_wanted && !still_wanted()) {
    receiver->DropMessage(message, wparam, lparam);
    return 0;
  }
  LRESULT result = 0;
  receiver->HandleWindowMessage(message, wparam, lparam, &result);
  return result;
}

}  // namespace

HWND MessageRegistry::Register(MessageReceiver* receiver) {
  Registry& r = GetRegistry();
  std::lock_guard<std::mutex> guard(r.mutex);
  HWND handle = r.next_handle;
  r.next_handle += 0x10;
  r.receivers[handle] = receiver;
  return handle;
}

void MessageRegistry::Unregister(HWND window) {
  Registry& r = GetRegistry();
  std::lock_guard<std::mutex> guard(r.mutex);
  r.receivers.erase(window);
  // Each waiting sender wakes to check whether its own window is still registered; one whose
  // delivery is already running keeps waiting until it is done.
  for (Delivery* delivery : r.waiting) delivery->changed.notify_one();
}

bool MessageRegistry::IsRegistered(HWND window) {
  Registry& r = GetRegistry();
  std::lock_guard<std::mutex> guard(r.mutex);
  return r.receivers.count(window) != 0;
}

void MessageRegistry::Shutdown() {
  Registry& r = GetRegistry();
  std::lock_guard<std::mutex> guard(r.mutex);
  r.shut_down = true;
  for (Delivery* delivery : r.waiting) delivery->changed.notify_one();
}

void MessageRegistry::Restart() {
  Registry& r = GetRegistry();
  std::lock_guard<std::mutex> guard(r.mutex);
  r.shut_down = false;
}

LRESULT MessageRegistry::Send(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                              std::function<bool()> still_wanted) {
  if (window == 0) return 0;
  if (OnGuiThread()) return Dispatch(window, message, wparam, lparam, still_wanted);

  Registry& r = GetRegistry();
  // Shared with the queued closure, so the Delivery outlives a sender that abandons it until the
  // closure has seen the Abandoned state.
  auto delivery = std::make_shared<Delivery>();
  {
    std::lock_guard<std::mutex> guard(r.mutex);
    if (r.shut_down || r.receivers.count(window) == 0) return 0;
    // Entered before posting, so any Unregister or Shutdown from here on wakes this sender.
    r.waiting.insert(delivery.get());
  }
  // A loop the handler starts may run on this OS thread once it is free.
  Thread::OsThread* sender = Thread::CurrentOsThread();
  bool posted = QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [delivery, window, message, wparam, lparam, sender, still_wanted] {
        Registry& reg = GetRegistry();
        {
          std::lock_guard<std::mutex> guard(reg.mutex);
          if (delivery->state == Delivery::kAbandoned) return;
          delivery->state = Delivery::kRunning;
        }
        LRESULT result = 0;
        {
          Thread::HandOffScope hand_off(sender);
          result = Dispatch(window, message, wparam, lparam, still_wanted);
        }
        {
          std::lock_guard<std::mutex> guard(reg.mutex);
          delivery->result = result;
          delivery->state = Delivery::kDone;
        }
        delivery->changed.notify_one();
      },
      Qt::QueuedConnection);

  std::unique_lock<std::mutex> lock(r.mutex);
  LRESULT result = 0;
  for (;;) {
    // A closure that could not be queued will never answer, so the sender returns 0 at once.
    if (!posted) break;
    if (delivery->state == Delivery::kDone) {
      result = delivery->result;
      break;
    }
    // Only a Queued delivery is abandoned: once the handler is Running, the sender waits for Done
    // even when the receiver is unregistered or the registry shut down meanwhile.
    if (delivery->state == Delivery::kQueued &&
        (r.shut_down || r.receivers.count(window) == 0)) {
      delivery->state = Delivery::kAbandoned;  // the handler will never run now
      break;
    }
    delivery->changed.wait(lock);
  }
  r.waiting.erase(delivery.get());
  lock.unlock();
  Thread::ResumeAfterMessage();
  return result;
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return MessageRegistry::Send(window, message, wparam, lparam);
}

bool IsWindow(HWND window) { return window != 0 && MessageRegistry::IsRegistered(window); }
