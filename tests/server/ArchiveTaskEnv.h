// Shared set-up of the archive, update, cover and monitor task tests: a
// stand-in site the client's settings point at, a data folder of its own, a
// logged-in test account, and a window that records every completion
// message (copying what the message carries, the way a real receiver does)
// and stops the task.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fakesite/FakeArchiveState.h"
#include "fakesite/FakeSite.h"
#include "foundation/TaskResult.h"
#include "foundation/submitInfo.h"
#include "foundation/videoInfo.h"
#include "platform/MessageReceiver.h"
#include "server/update/updateInfo.h"
#include "support/TestUtil.h"

// One completion message as the window saw it.
struct CaughtMessage {
  UINT message = 0;
  WPARAM wparam = 0;
  LPARAM lparam = 0;
  // Messages carrying a TaskResult (WPARAM not 0): a copy whose borrowed
  // pointers are cleared; what they pointed at is copied beside it.
  std::optional<TaskResult> result;
  std::vector<missionInfo> missions;
  std::vector<partionInfo> partitions;
  std::optional<videoInfo> part;
  bool had_list = false;
  // 1040
  std::optional<updateInfo> update;
  // 1061
  std::string title;
  // 1029: whether the captcha picture (a QImage) loaded
  bool picture_loaded = false;
};

// A submission of one part (server file "srv_name"), and a part with the
// server file name given.
submitInfo SampleSubmit();
videoInfo SamplePart(const std::string& filename);

// Writes bytes to a new file at path; false when it cannot.
bool WriteTestFile(const QString& path, const QByteArray& bytes);

class MessageCatcher : public MessageReceiver {
 public:
  bool HandleWindowMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;

  // Waits (pumping the GUI loop) until count messages have arrived.
  bool WaitForCount(std::size_t count,
                    std::chrono::milliseconds timeout = std::chrono::seconds(20));
  const std::vector<CaughtMessage>& caught() const { return caught_; }
  const CaughtMessage& last() const { return caught_.back(); }

 private:
  std::vector<CaughtMessage> caught_;
};

class ArchiveTaskTest : public ::testing::Test {
 protected:
  static constexpr int kMid = 4321;
  static constexpr const char* kAccessKey = "key-for-tests-0001";

  void SetUp() override;
  void TearDown() override;

  // Makes a test account current / leaves nobody logged in.
  void LogIn();
  void LogOut();
  // Points the archive API server (and the others of the same scheme) at a
  // port where nothing listens.
  void BreakArchiveServer();
  // Opens the logged-in user's database behind the archive store; the store
  // and the database are closed again at tear-down.
  void UseStore();
  // Whether a usage record with the event and (encoded) arguments was made;
  // everything reported so far is kept in reported_.
  bool WaitForUsageRecord(const std::string& eid, const std::string& args);

  // Starts the task and waits for its one message.
  template <class T, class... Args>
  CaughtMessage RunTask(Args&&... args) {
    const std::size_t before = catcher_->caught().size();
    auto task = std::make_shared<T>(std::forward<Args>(args)...);
    task->Init();
    task.reset();
    EXPECT_TRUE(catcher_->WaitForCount(before + 1));
    return catcher_->caught().back();
  }

  HWND window() const { return catcher_->MessageHandle(); }
  FakeArchiveState& state() { return FakeArchiveState::Of(*site_); }

  std::unique_ptr<testutil::ScopedDataHome> home_;
  std::unique_ptr<FakeSite> site_;
  std::unique_ptr<MessageCatcher> catcher_;
  std::string reported_;
};
