// Downloads one archive cover into the user's local cover cache and answers
// with message 1027: WPARAM 1 when the transfer succeeded, else 0.
//
// The bytes go to the local file's name + ".btemp" and are renamed to the
// local file only after a successful transfer. The local file's name is the
// address's last segment; a name that could leave the cache folder is
// refused and nothing is downloaded.
#pragma once

#include <QString>

#include <cstddef>
#include <string>

#include "server/tasks/Task.h"

class DownPixTask : public Task {
 public:
  // url: the picture's absolute address (UTF-8).
  DownPixTask(HWND window, const std::string& url);

  // The cover's path in the cache; empty when its name was refused.
  const QString& local_path() const { return local_path_; }

 protected:
  void Run() override;

 private:
  const std::string url_;
  const QString local_path_;
};
