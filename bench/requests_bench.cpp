// API request benchmark helper, driven by bench/requests.sh.
//
//   bench_requests serve DATA_HOME
//       Runs the stand-in site and writes the client's settings into
//       DATA_HOME's data folder. The site's CA file also holds the system's
//       certificates, so that both sides load a trust store of the size a
//       real client loads. Prints "host HTTPS_HOST", "ca CA_FILE" and
//       "key ACCESS_KEY" (of the demo account), then for every line it reads
//       "connections HTTPS HTTP" (connections the servers accepted so far);
//       exits when its input ends.
//   bench_requests urls KEY COUNT
//       Prints COUNT signed account-information addresses (with DATA_HOME as
//       XDG_DATA_HOME): the addresses the client asks for.
//   bench_requests client KEY COUNT LANES
//       The client's side: COUNT account-information requests, each through
//       a GetUserInfoTask on its own task thread, in LANES chains (a chain
//       starts its next task when the previous one's message arrived, as the
//       window asks for the next page of a list); exits 0 when every request
//       was answered.
//   bench_requests tasks KEY COUNT LANES
//       The same chains of tasks that make no request and only send their
//       message: what the tasks, their threads and messages cost alone.
//   bench_requests transport KEY COUNT
//       The same COUNT requests one after the other through QuorApi on the
//       main thread, without tasks: what the requests cost alone.
// bench/requests.sh times both sides with `bench_upload measure`; the last
// two modes break the client's figure down (bench/README.md).
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "fakesite/FakeAccountRoutes.h"
#include "fakesite/FakeSite.h"
#include "foundation/DataDir.h"
#include "foundation/GetJsonValue.h"
#include "foundation/Profile.h"
#include "foundation/ProfileImpl.h"
#include "foundation/StartupLog.h"
#include "foundation/TaskResult.h"
#include "platform/AtExitManager.h"
#include "platform/Logging.h"
#include "platform/MessageReceiver.h"
#include "server/endpoints/GetUserInfoTask.h"
#include "server/endpoints/PictureFileName.h"
#include "server/transport/QuorApi.h"
#include "server/transport/ServerSettings.h"
#include "server/tasks/TaskMessages.h"

namespace {

constexpr const char kSystemBundle[] = "/etc/ssl/certs/ca-certificates.crt";

int Serve(const std::string& data_home) {
  FakeSite site;
  site.SetRecording(false);
  {
    // The system's certificates after the site's own CA.
    std::ifstream system(kSystemBundle, std::ios::binary);
    std::ofstream ca(site.CaFile(), std::ios::binary | std::ios::app);
    ca << system.rdbuf();
  }
  const QString data_dir = QString::fromStdString(data_home) + QStringLiteral("/Quorugc");
  QDir().mkpath(data_dir);
  if (!site.WriteClientSettings((data_dir + QStringLiteral("/zestrel.ini")).toStdString())) {
    std::cerr << "cannot write the client settings\n";
    return 1;
  }
  std::cout << "host " << site.HttpsHost() << "\n"
            << "ca " << site.CaFile() << "\n"
            << "key " << FakeAccounts::IssueKey(site, FakeAccounts::kDemoMid) << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
    std::cout << "connections " << site.AcceptedConnections(true) << " "
              << site.AcceptedConnections(false) << std::endl;
  }
  return 0;
}

void LogIn(const std::string& key) {
  Profile::GetInstance()->SetCurrentUser(FakeAccounts::kDemoName, FakeAccounts::kDemoMid,
                                         static_cast<int>(std::time(nullptr)) + 86400, key, true);
}

int Urls(const std::string& key, int count) {
  AtExitManager exit_manager;
  QuorApi api;
  ParamMap params;
  params.emplace("access_key", key);
  const std::string address = ServerSettings::Current().Url(ServerKind::kAccountInfo, "/api/myinfo");
  for (int i = 0; i < count; ++i) std::printf("%s\n", api.BuildUrl(address, params, true).c_str());
  return 0;
}

// A task that makes no request: it only sends its message.
class MessageOnlyTask : public Task {
 public:
  explicit MessageOnlyTask(HWND window) : Task(window) {}

 protected:
  void Run() override {
    TaskResult result;
    result.user_name = "-";
    Notify(WM_TASK_GET_USER_INFO, reinterpret_cast<WPARAM>(&result));
  }
};

// Receives the tasks' messages on the main thread, as the window does, and
// starts each chain's next task.
class Chains : public MessageReceiver {
 public:
  Chains(int count, int lanes, bool requests)
      : left_to_start_(count), left_to_answer_(count), lanes_(lanes), requests_(requests) {}

  void Start() {
    for (int i = 0; i < lanes_ && left_to_start_ > 0; ++i) StartOne();
  }

  bool HandleWindowMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override {
    *result = 1;
    if (message != WM_TASK_GET_USER_INFO) return false;
    const auto* info = reinterpret_cast<const TaskResult*>(wparam);
    if (!info || info->user_name.empty()) ++failed_;
    Task::FromLParam(lparam)->StopSoon();
    if (--left_to_answer_ == 0) QCoreApplication::quit();
    else if (left_to_start_ > 0) StartOne();
    return true;
  }

  int failed() const { return failed_; }

 private:
  void StartOne() {
    --left_to_start_;
    if (requests_) StartTask<GetUserInfoTask>(MessageHandle());
    else StartTask<MessageOnlyTask>(MessageHandle());
  }

  int left_to_start_;
  int left_to_answer_;
  int lanes_;
  bool requests_;
  int failed_ = 0;
};

// mode: "client", "tasks" or "transport".
int Client(int argc, char** argv, const std::string& mode, const std::string& key, int count,
           int lanes) {
  AtExitManager exit_manager;
  QuorApi::GlobalInit();
  StartupLog::Init(GetDataDir() + QStringLiteral("/release.log"));
  QCoreApplication app(argc, argv);
  ProfileImpl::SetKelmoFetcher(nullptr);
  LogIn(key);
  {
    // The face is on disk already: every task makes its one request.
    const std::string face = ServerSettings::Current().Url(ServerKind::kImageCdn, "/face/") +
                             std::to_string(FakeAccounts::kDemoMid) + ".bmp";
    QFile file(PictureFileName::PathInFolder(
        QString::fromStdWString(Profile::GetInstance()->GetUserDir()), face));
    file.open(QIODevice::WriteOnly);
  }
  int failed = 0;
  if (mode == "transport") {
    for (int i = 0; i < count; ++i) {
      QuorApi api;
      if (GetJsonValue<std::string>(api.GetMyInfo(key), "uname").empty()) ++failed;
    }
  } else {
    Chains chains(count, lanes, mode == "client");
    chains.Start();
    app.exec();
    Task::WaitForAllTasks(std::chrono::seconds(10));
    failed = chains.failed();
  }
  if (failed > 0) std::fprintf(stderr, "%d requests failed\n", failed);
  std::fflush(stdout);
  const int status = failed == 0 ? 0 : 1;
  QuorApi::GlobalCleanup();
  _exit(status);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc >= 2 ? argv[1] : "";
  if (mode == "serve" && argc == 3) return Serve(argv[2]);
  if (mode == "urls" && argc == 4) return Urls(argv[2], std::atoi(argv[3]));
  if ((mode == "client" || mode == "tasks") && argc == 5)
    return Client(argc, argv, mode, argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
  if (mode == "transport" && argc == 4)
    return Client(argc, argv, mode, argv[2], std::atoi(argv[3]), 1);
  std::fprintf(stderr,
               "usage: bench_requests serve DATA_HOME | urls KEY COUNT | "
               "client|tasks KEY COUNT LANES | transport KEY COUNT\n");
  return 2;
}
