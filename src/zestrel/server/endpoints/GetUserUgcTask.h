// Fetches one page of the user's submitted archives; answers with message
// 1042.
#pragma once

#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/PresentationInfo.h"
#include "server/tasks/Task.h"

class GetUserUgcTask : public Task {
 public:
  GetUserUgcTask(HWND window, int page);

  int page() const { return page_; }

  // Appends one PresentationInfo per dictionary element of list (others are
  // skipped), reading "title", "cover" and "state" and the aid and
  // publication time from the given keys.
  static void AppendArchives(const nlohmann::json& list, const char* aid_key,
                             const char* pubtime_key, std::vector<PresentationInfo>* out);

 protected:
  void Run() override;

 private:
  const int page_;
};
