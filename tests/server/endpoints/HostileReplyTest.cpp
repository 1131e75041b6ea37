// Every request task against a hostile or broken server: a secret of
// 100,000 characters, a reply that never ends, malformed and non-object
// JSON, every field of the wrong type, an error code outside the int range,
// and a server that takes the request and never answers. For each mode all
// tasks run at once; each must end within its time-out seam with a failure
// result, memory stays bounded, and the log holds neither the access key nor
// a line longer than the bound.
#include "server/ArchiveTaskEnv.h"

#include <QDir>
#include <QFile>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>

#include "foundation/Profile.h"
#include "foundation/SecretMask.h"
#include "foundation/submitInfo.h"
#include "foundation/videoInfo.h"
#include "server/endpoints/CommitVideoTask.h"
#include "server/endpoints/DelPartionTask.h"
#include "server/endpoints/DelVideoTask.h"
#include "server/endpoints/DownPixTask.h"
#include "server/endpoints/EditPartInfoTask.h"
#include "server/endpoints/FeedbackAddTask.h"
#include "server/endpoints/GetCaptchaTask.h"
#include "server/endpoints/GetMissionListTask.h"
#include "server/endpoints/GetNoticeTask.h"
#include "server/endpoints/GetPartionTask.h"
#include "server/endpoints/GetUgcInfoTask.h"
#include "server/update/GetUpdateInfoTask.h"
#include "server/endpoints/GetUserInfoTask.h"
#include "server/endpoints/GetUserTemplateTask.h"
#include "server/endpoints/GetUserUgcTask.h"
#include "server/endpoints/GetVideoStatTask.h"
#include "server/endpoints/GetVideoUploadInfoTask.h"
#include "server/endpoints/LoginTask.h"
#include "server/endpoints/ModifyVideoIndexTask.h"
#include "server/endpoints/ModifyVideoTask.h"
#include "server/transport/QuorApi.h"
#include "server/endpoints/RenewTokenTask.h"
#include "server/endpoints/SearchUploadedVideoTask.h"
#include "server/tasks/Task.h"
#include "server/endpoints/UploadLogFileTask.h"

namespace {

// The client's access key, and what the site puts in its damaged replies.
constexpr char kSecret[] = "hostile-test-access-key-0042";

bool HasResultCodeZero(const CaughtMessage& m) { return m.result && m.result->code == 0; }

struct TaskRow {
  const char* name;
  std::function<std::shared_ptr<Task>(HWND)> make;
  // Whether the message reports success; null when the task reports no
  // outcome (its reply is only logged).
  std::function<bool(const CaughtMessage&)> succeeded;
  // The outcome tells only whether the transfer worked (a picture's bytes
  // are not looked into here): judged only where the transfer fails.
  bool transfer_only = false;
};

std::vector<TaskRow> Rows(const std::string& cover_url) {
  return {
      {"login", [](HWND w) { return std::make_shared<LoginTask>(w, "demo", "demo1234"); },
       HasResultCodeZero},
      {"captcha", [](HWND w) { return std::make_shared<GetCaptchaTask>(w); },
       [](const CaughtMessage& m) { return m.picture_loaded; }},
      {"renewal", [](HWND w) { return std::make_shared<RenewTokenTask>(w); },
       [](const CaughtMessage& m) { return m.wparam == 0; }},
      {"user info", [](HWND w) { return std::make_shared<GetUserInfoTask>(w); },
       [](const CaughtMessage& m) { return m.result && !m.result->user_name.empty(); }},
      {"notices", [](HWND w) { return std::make_shared<GetNoticeTask>(w, 5); }, HasResultCodeZero},
      {"missions", [](HWND w) { return std::make_shared<GetMissionListTask>(w); },
       HasResultCodeZero},
      {"partitions", [](HWND w) { return std::make_shared<GetPartionTask>(w); },
       HasResultCodeZero},
      {"templates", [](HWND w) { return std::make_shared<GetUserTemplateTask>(w); },
       HasResultCodeZero},
      {"archive list", [](HWND w) { return std::make_shared<GetUserUgcTask>(w, 1); },
       HasResultCodeZero},
      {"search", [](HWND w) { return std::make_shared<SearchUploadedVideoTask>("k", 12, 1, w); },
       HasResultCodeZero},
      {"archive view", [](HWND w) { return std::make_shared<GetUgcInfoTask>(w, 5); },
       HasResultCodeZero},
      {"statistics", [](HWND w) { return std::make_shared<GetVideoStatTask>(w, 5); },
       HasResultCodeZero},
      {"upload address", [](HWND w) { return std::make_shared<GetVideoUploadInfoTask>(w, 1); },
       [](const CaughtMessage& m) { return m.result && !m.result->upload_url.empty(); }},
      {"commit", [](HWND w) { return std::make_shared<CommitVideoTask>(w, SampleSubmit()); },
       HasResultCodeZero},
      {"edit", [](HWND w) { return std::make_shared<ModifyVideoTask>(w, 5, SampleSubmit()); },
       HasResultCodeZero},
      {"edit part", [](HWND w) { return std::make_shared<EditPartInfoTask>(w, 5, SamplePart("f1")); },
       HasResultCodeZero},
      {"delete part", [](HWND w) { return std::make_shared<DelPartionTask>(w, 5, "f1"); },
       HasResultCodeZero},
      {"delete", [](HWND w) { return std::make_shared<DelVideoTask>(w, 5); }, HasResultCodeZero},
      {"reorder",
       [](HWND w) {
         return std::make_shared<ModifyVideoIndexTask>(w, 5, R"([{"fn":"f1","index":"1"}])");
       },
       HasResultCodeZero},
      {"cover", [cover_url](HWND w) { return std::make_shared<DownPixTask>(w, cover_url); },
       [](const CaughtMessage& m) { return m.wparam == 1; }, true},
      {"update check", [](HWND w) { return std::make_shared<GetUpdateInfoTask>(w, false); },
       [](const CaughtMessage& m) { return m.update && m.update->list_read; }},
      // Success would start the feedback task: checked by the requests.
      {"log upload", [](HWND w) { return std::make_shared<UploadLogFileTask>(w, "user feedback"); },
       nullptr},
      {"feedback",
       [](HWND w) {
         return std::make_shared<FeedbackAddTask>(w, "user feedback", "http://127.0.0.1:1/l.log");
       },
       nullptr},
  };
}

// A figure of /proc/self/status in kB.
long StatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.compare(0, std::strlen(field), field) == 0) return std::atol(line.c_str() + std::strlen(field) + 1);
  return -1;
}

class HostileReplyTest : public ArchiveTaskTest {
 protected:
  void SetUp() override {
    ArchiveTaskTest::SetUp();
    // A renewal is only tried for an account that logs in by itself.
    Profile::GetInstance()->SetCurrentUser("tester", kMid, static_cast<int>(std::time(nullptr)) + 86400,
                                           kSecret, true);
    ASSERT_TRUE(QDir().mkpath(home_->DataDir()));
    ASSERT_TRUE(WriteTestFile(home_->DataDir() + "/release.log", QByteArray(4096, 'L')));
    QuorApi::SetTimeoutsForTesting(std::chrono::seconds(2), std::chrono::seconds(2));
    QuorApi::SetStallTimeForTesting(std::chrono::seconds(2));
  }
  void TearDown() override {
    site_->SetDamage(FakeDamage::kNone);
    QuorApi::ResetTimeoutsForTesting();
    ArchiveTaskTest::TearDown();
  }

  // Runs every task at once against the damaged site; checks the outcomes.
  void RunAll(FakeDamage damage, const char* mode, bool transfer_fails = false) {
    testutil::ScopedLogFile log;
    site_->SetDamage(damage, kSecret);
    const std::vector<TaskRow> rows = Rows(site_->HttpUrl("/cover/c1.png"));
    std::map<LPARAM, const TaskRow*> started;
    std::vector<std::shared_ptr<Task>> held;  // no address is reused meanwhile
    const std::size_t before = catcher_->caught().size();
    for (const TaskRow& row : rows) {
      held.push_back(row.make(window()));
      started[reinterpret_cast<LPARAM>(held.back().get())] = &row;
      held.back()->Init();
    }
    // Each task ends by its time-out seam (2 s) or sooner; the wait only
    // bounds a failure.
    std::map<const TaskRow*, CaughtMessage> answered;
    EXPECT_TRUE(testutil::WaitUntil(
        [&] {
          for (std::size_t i = before; i < catcher_->caught().size(); ++i) {
            auto it = started.find(catcher_->caught()[i].lparam);
            if (it != started.end()) answered.emplace(it->second, catcher_->caught()[i]);
          }
          return answered.size() == rows.size();
        },
        std::chrono::seconds(120)))
        << mode << ": " << answered.size() << " of " << rows.size() << " answered";
    held.clear();
    EXPECT_TRUE(testutil::WaitUntil([] { return Task::WaitForAllTasks(std::chrono::milliseconds(0)); },
                                    std::chrono::seconds(120)))
        << mode;
    for (const auto& entry : answered) {
      if (entry.first->succeeded && (transfer_fails || !entry.first->transfer_only)) {
        EXPECT_FALSE(entry.first->succeeded(entry.second)) << mode << ", " << entry.first->name;
      }
    }
    // The log upload failed, so only the feedback row filed feedback.
    EXPECT_LE(site_->RequestsTo("/x/feedback/add").size(), 1u) << mode;
    site_->SetDamage(FakeDamage::kNone);

    const std::string text = log.Text();
    EXPECT_EQ(std::string::npos, text.find(kSecret)) << mode;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
      EXPECT_LT(line.size(), kLogTextLimit + 256) << mode << ": " << line.substr(0, 200);
    site_->ClearRequests();
  }
};

TEST_F(HostileReplyTest, EveryTaskFailsCleanlyOnEveryDamagedReply) {
  const std::pair<FakeDamage, const char*> modes[] = {
      {FakeDamage::kHugeSecret, "huge secret"},   {FakeDamage::kTruncated, "truncated"},
      {FakeDamage::kNotObject, "not an object"},  {FakeDamage::kWrongTypes, "wrong types"},
      {FakeDamage::kCodeOutOfRange, "code out of range"},
  };
  for (const auto& mode : modes) RunAll(mode.first, mode.second);
  RunAll(FakeDamage::kStall, "stall", true);
}

TEST_F(HostileReplyTest, AReplyThatNeverEndsIsCutAtItsLimitAndMemoryStaysBounded) {
  // Peak resident memory from here on (writing 5 resets the high-water mark).
  std::ofstream("/proc/self/clear_refs") << "5";
  const long start_kb = StatusKb("VmRSS:");
  RunAll(FakeDamage::kHugeBody, "huge body", true);
  const long peak_kb = StatusKb("VmHWM:");
  // 23 tasks at once, each holding at most one reply of the JSON limit (and
  // a copy): far below the 256 MiB that each reply would bring unbounded.
  EXPECT_LT(peak_kb - start_kb, 23L * 3 * (QuorApi::kJsonReplyLimit / 1024) + 256 * 1024)
      << "peak " << peak_kb << " kB, start " << start_kb << " kB";
}

}  // namespace
