// Runs registered clean-ups in reverse order of registration when the
// manager is destroyed (at the end of main). One manager at a time; a
// second one created while another lives shadows it until it ends.
#pragma once

#include <functional>
#include <vector>

class AtExitManager {
 public:
  AtExitManager();
  ~AtExitManager();
  AtExitManager(const AtExitManager&) = delete;
  AtExitManager& operator=(const AtExitManager&) = delete;

  // Returns false (and drops the callback) when no manager exists.
  static bool RegisterCallback(std::function<void()> callback);
  // Runs and forgets every callback now, newest first.
  static void ProcessCallbacksNow();

 private:
  AtExitManager* previous_;
  std::vector<std::function<void()>> callbacks_;
};
