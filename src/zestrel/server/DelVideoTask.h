// Deletes a whole submitted archive; answers with message 1058.
#pragma once

#include "server/Task.h"

class DelVideoTask : public Task {
 public:
  DelVideoTask(HWND window, int aid);

  int aid() const { return aid_; }

 protected:
  void Run() override;

 private:
  const int aid_;
};
