/*
 * Keeps a stack of managers linked through previous_, with the newest on top, and runs the
 * callbacks registered with the top one.
 */
#include "platform/AtExitManager.h"

#include <mutex>

namespace {
std::recursive_mutex g_mutex;
// Newest manager; registrations and runs always act on it alone.
AtExitManager* g_top = nullptr;
}  // namespace

AtExitManager::AtExitManager() {
  std::lock_guard<std::recursive_mutex> guard(g_mutex);
  previous_ = g_top;
  g_top = this;
}

AtExitManager::~AtExitManager() {
  // Runs while this manager is still on top, so callbacks registered during the run also land here
  // and run.
  ProcessCallbacksNow();
  std::lock_guard<std::recursive_mutex> guard(g_mutex);
  g_top = previous_;
}

bool AtExitManager::RegisterCallback(std::function<void()> callback) {
  std::lock_guard<std::recursive_mutex> guard(g_mutex);
  if (!g_top) return false;
  g_top->callbacks_.push_back(std::move(callback));
  return true;
}

void AtExitManager::ProcessCallbacksNow() {
  for (;;) {
    std::function<void()> next;
    {
      std::lock_guard<std::recursive_mutex> guard(g_mutex);
      if (!g_top || g_top->callbacks_.empty()) return;
      next = std::move(g_top->callbacks_.back());
      g_top->callbacks_.pop_back();
    }
    next();  // may register further callbacks; they run next
  }
}
