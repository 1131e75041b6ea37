/*
 * Implements the shared editor-test fixture. SetUp makes a fresh data folder and logs in a user
 * whose login lasts one day. TearDown waits for running tasks and deletes every leftover window.
 * It then destroys the store, database and profile singletons and removes the folder last. UseSite
 * is optional, and TearDown resets the server settings only when it ran. TaskCatcher records each
 * task completion message and tells the task it names to stop.
 */
#include "EditorTestEnv.h"

#include <QApplication>
#include <QPointer>

#include <ctime>

#include "foundation/DBHelper.h"
#include "foundation/EditorOpenFlag.h"
#include "foundation/LoggedOutFlag.h"
#include "foundation/Profile.h"
#include "platform/Singleton.h"
#include "server/transport/ServerSettings.h"
#include "server/tasks/Task.h"
#include "support/FakeSiteClient.h"

namespace editor_test {

void FlushDeletes() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// When set, wparam points at the task's TaskResult, and lparam names the task, which is asked to
// stop. Returning true marks the message as handled, with a result of 0.
bool TaskCatcher::HandleWindowMessage(UINT message, WPARAM wparam, LPARAM lparam,
                                      LRESULT* result) {
  messages.push_back(message);
  codes.push_back(wparam ? reinterpret_cast<const TaskResult*>(wparam)->code : -100);
  if (lparam) Task::FromLParam(lparam)->StopSoon();
  *result = 0;
  return true;
}

void EditorTest::SetUp() {
  // The data folder exists before the user is set, and it outlives every singleton destroyed in
  // TearDown. The login expiry is now plus 86400 seconds, one day ahead.
  home_ = std::make_unique<testutil::ScopedDataHome>();
  Profile::GetInstance()->SetCurrentUser("tester", kMid,
                                         static_cast<int>(std::time(nullptr)) + 86400, kAccessKey,
                                         false);
  LoggedOutFlag = false;
  EditorOpenFlag = false;
}

void EditorTest::TearDown() {
  // WaitForAllTasks with a zero timeout only checks and does not wait. WaitUntil polls it, and the
  // expectation fails if tasks are still running when it gives up.
  EXPECT_TRUE(testutil::WaitUntil(
      [] { return Task::WaitForAllTasks(std::chrono::milliseconds(0)); }));
  // Windows closed by the test are deleted later: let that happen first.
  testutil::PumpEvents();
  // Windows go into QPointers first. Deleting one window also deletes any others it owns, whose
  // pointers then read null, so delete is handed nullptr instead of a freed widget.
  QList<QPointer<QWidget>> windows;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (!widget->parentWidget()) windows.append(widget);
  for (const QPointer<QWidget>& window : windows) delete window.data();
  testutil::PumpEvents();
  EditorOpenFlag = false;
  // The store and database singletons are destroyed before the profile, and the data folder is
  // removed only after all of them.
  Singleton<ArchiveStore>::Destroy();
  Singleton<DBHelper>::Destroy();
  LoggedOutFlag = true;
  catcher_.reset();
  // site_ is set only by UseSite, so the settings pointing at it are reset only in that case.
  if (site_) {
    site_.reset();
    ServerSettings::Reset();
  }
  Singleton<Profile>::Destroy();
  home_.reset();
}

void EditorTest::UseSite() {
  site_ = std::make_unique<FakeSite>();
  ServerSettings::SetCurrent(testutil::SettingsFor(*site_));
  catcher_ = std::make_unique<TaskCatcher>();
}

// The id is read from `info` after the store call, so it is whatever AddUgcInfo leaves there.
// AddPart reads part.upload.id the same way.
qint64 EditorTest::AddArchive(ugcInfo info) {
  store()->AddUgcInfo(info);
  return info.id;
}

qint64 EditorTest::AddPart(qint64 archive, const std::string& title, const std::string& filename) {
  videoInfo part;
  part.tree_id = archive;
  part.eptitle = title;
  part.upload.filename = filename;
  store()->AddVideoInfo(part);
  return part.upload.id;
}

}  // namespace editor_test
