// Shared set-up of the editor tests: a fresh data folder, a logged-in user
// whose database backs the archive store, and, for the tests that talk to
// the server, the stand-in site that the client's settings point at.
#pragma once

#include <gtest/gtest.h>

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "fakesite/FakeArchiveState.h"
#include "fakesite/FakeSite.h"
#include "foundation/ArchiveStore.h"
#include "foundation/TaskResult.h"
#include "platform/MessageReceiver.h"
#include "support/TestUtil.h"

namespace editor_test {

// Records the completion messages of the tasks a test starts, and stops
// each task.
class TaskCatcher : public MessageReceiver {
 public:
  bool HandleWindowMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;
  std::vector<UINT> messages;
  std::vector<int> codes;  // the result code, -100 for WPARAM 0
};

// Runs the deletions that closed windows asked for (outside an event loop
// processEvents leaves them pending).
void FlushDeletes();

class EditorTest : public ::testing::Test {
 protected:
  static constexpr int kMid = 6060;
  static constexpr const char* kAccessKey = "editor-test-key-01";

  void SetUp() override;
  void TearDown() override;

  // Starts the stand-in site and points the client at it.
  void UseSite();
  FakeArchiveState& SiteState() { return FakeArchiveState::Of(*site_); }

  static ArchiveStore* store() { return ArchiveStore::GetInstance(); }
  // Stores an archive / a part and returns its id.
  static qint64 AddArchive(ugcInfo info);
  static qint64 AddPart(qint64 archive, const std::string& title, const std::string& filename);

  std::unique_ptr<testutil::ScopedDataHome> home_;
  std::unique_ptr<FakeSite> site_;
  std::unique_ptr<TaskCatcher> catcher_;
};

}  // namespace editor_test
