#include "ArchiveTaskEnv.h"

#include <QFile>
#include <QImage>

#include <ctime>

#include "foundation/ArchiveStore.h"
#include "foundation/DBHelper.h"
#include "foundation/LoggedOutFlag.h"
#include "foundation/Profile.h"
#include "platform/Singleton.h"
#include "server/reports/ReportService.h"
#include "server/transport/ServerSettings.h"
#include "support/FakeSiteClient.h"
#include "server/tasks/Task.h"
#include "server/tasks/TaskMessages.h"

submitInfo SampleSubmit() {
  submitInfo info;
  info.id = 77;
  info.copyright = "1";
  info.title = "my first video";
  info.type_id = 24;
  info.mission_id = -1;
  info.tags = "a,b";
  info.description = "hello";
  info.videos = R"([{"description":"","eptitle":"P1","filename":"srv_name","index":1}])";
  return info;
}

videoInfo SamplePart(const std::string& filename) {
  videoInfo part;
  part.eptitle = "renamed part";
  part.description = "part text";
  part.index_order = 1;
  part.upload.filename = filename;
  return part;
}

bool WriteTestFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool MessageCatcher::HandleWindowMessage(UINT message, WPARAM wparam, LPARAM lparam,
                                         LRESULT* result) {
  CaughtMessage caught;
  caught.message = message;
  caught.wparam = wparam;
  caught.lparam = lparam;
  switch (message) {
    case WM_TASK_DOWN_PIX:
    case WM_TASK_STORE_ARCHIVE_INFO:
    case WM_TASK_RENEW_TOKEN:  // WPARAM is the reply's code itself
      break;
    case WM_TASK_GET_CAPTCHA:
      caught.picture_loaded = !reinterpret_cast<const QImage*>(wparam)->isNull();
      break;
    case WM_TASK_GET_UPDATE_INFO:
      caught.update = *reinterpret_cast<const updateInfo*>(wparam);
      break;
    case WM_TASK_MONITOR_ARCHIVE_STATE:
      caught.title = *reinterpret_cast<const std::string*>(wparam);
      break;
    default:
      if (wparam != 0) {
        TaskResult copy = *reinterpret_cast<const TaskResult*>(wparam);
        if (copy.missions) caught.missions = *copy.missions;
        if (copy.partitions) caught.partitions = *copy.partitions;
        if (copy.part) caught.part = *copy.part;
        caught.had_list = copy.list != nullptr;
        copy.missions = nullptr;
        copy.partitions = nullptr;
        copy.part = nullptr;
        copy.list = nullptr;
        copy.notices = nullptr;
        copy.links = nullptr;
        caught.result = copy;
      }
      break;
  }
  // The monitor's LPARAM is a flag, not the task; it is never stopped.
  if (message != WM_TASK_MONITOR_ARCHIVE_STATE && lparam != 0)
    Task::FromLParam(lparam)->StopSoon();
  caught_.push_back(std::move(caught));
  *result = 0;
  return true;
}

bool MessageCatcher::WaitForCount(std::size_t count, std::chrono::milliseconds timeout) {
  return testutil::WaitUntil([&] { return caught_.size() >= count; }, timeout);
}

void ArchiveTaskTest::SetUp() {
  home_ = std::make_unique<testutil::ScopedDataHome>();
  site_ = std::make_unique<FakeSite>();
  ServerSettings::SetCurrent(testutil::SettingsFor(*site_));
  catcher_ = std::make_unique<MessageCatcher>();
  LogIn();
  // Records left queued by earlier tests are not this test's.
  ReportService::GetInstance()->BuildPostData();
}

void ArchiveTaskTest::TearDown() {
  // Let every task end (a monitor pass, a download after its message)
  // before the store, the profile, the site and the data folder go.
  EXPECT_TRUE(testutil::WaitUntil(
      [] { return Task::WaitForAllTasks(std::chrono::milliseconds(0)); }, std::chrono::seconds(20)));
  // Tasks may have made the store (without a database while logged out).
  Singleton<ArchiveStore>::Destroy();
  Singleton<DBHelper>::Destroy();
  LoggedOutFlag = true;
  catcher_.reset();
  site_.reset();
  ServerSettings::Reset();
  // The profile belongs to this test's data folder.
  Singleton<Profile>::Destroy();
  home_.reset();
}

void ArchiveTaskTest::LogIn() {
  Profile::GetInstance()->SetCurrentUser("tester", kMid, static_cast<int>(std::time(nullptr)) + 86400,
                                         kAccessKey, false);
}

void ArchiveTaskTest::LogOut() { Profile::GetInstance()->ClearCurrentMid(); }

void ArchiveTaskTest::BreakArchiveServer() {
  ServerSettings settings = ServerSettings::Current();
  for (ServerKind kind : {ServerKind::kArchiveApi, ServerKind::kMainApi, ServerKind::kMember,
                          ServerKind::kDownloadCdn})
    settings.hosts[static_cast<int>(kind)] = "127.0.0.1:1";
  ServerSettings::SetCurrent(settings);
}

void ArchiveTaskTest::UseStore() { LoggedOutFlag = false; }

bool ArchiveTaskTest::WaitForUsageRecord(const std::string& eid, const std::string& args) {
  const std::string wanted = "eid=" + eid + "&args=" + args + "\x02";
  // Reading the site's requests and then clearing them in a second step
  // lost a post that arrived in between (its records already left the
  // queue), which under load made this wait in vain: they are taken in one
  // step. The wait ends when the record shows.
  return testutil::WaitUntil([&] {
    // Records still queued in the service, and bodies the site received.
    reported_ += ReportService::GetInstance()->BuildPostData();
    for (const FakeRequest& r : site_->TakeRequestsTo("/vv/pc")) reported_ += r.body;
    return reported_.find(wanted) != std::string::npos;
  });
}
