// Searches the user's submitted archives by keyword; answers with message
// 1057.
#pragma once

#include <string>

#include "server/tasks/Task.h"

class SearchUploadedVideoTask : public Task {
 public:
  // keyword is UTF-8.
  SearchUploadedVideoTask(const std::string& keyword, int page_size, int page, HWND window);

  const std::string& keyword() const { return keyword_; }
  int page() const { return page_; }

 protected:
  void Run() override;

 private:
  const std::string keyword_;
  const int page_size_;
  const int page_;
};
