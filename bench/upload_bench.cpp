// Upload benchmark helper, driven by bench/upload.sh.
//
//   bench_upload serve
//       Runs the stand-in site (upload content counted, not kept), prints
//       "host 127.0.0.1:PORT" and serves until its input ends; then prints
//       "complete N" (files of which every byte arrived) and exits.
//   bench_upload engine HOST FILE...
//       Uploads the files with the upload engine (default upload count) to
//       HOST and prints "engine wall-ms W cpu-ms C peak-kib P" for the
//       process: wall time from the first start to the last finished file,
//       the process's CPU time and its peak resident memory.
//   bench_upload curl CONFIG...
//       Runs one "curl -K CONFIG" per config at once and prints
//       "wall-s W cpu-s C" for all of them together.
//   bench_upload measure PROGRAM ARG...
//       Runs the program and prints "wall-s W cpu-s C" for it.
#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fakesite/FakeSite.h"
#include "fakesite/FakeUploads.h"
#include "foundation/ProfileImpl.h"
#include "platform/AtExitManager.h"
#include "platform/Logging.h"
#include "server/transport/ServerSettings.h"
#include "server/upload/VideoUploadManager.h"

namespace {

int Serve() {
  FakeSite site;
  FakeUploads::Of(site).SetKeepContent(false);
  std::atomic<bool> done{false};
  // The site keeps a record of every request; blocks would pile up there.
  std::thread sweeper([&] {
    while (!done) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      site.ClearRequests();
    }
  });
  std::cout << "host " << site.HttpHost() << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  done = true;
  sweeper.join();
  std::cout << "complete " << FakeUploads::Of(site).CompleteFiles() << std::endl;
  return 0;
}

double CpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3 +
         usage.ru_stime.tv_sec * 1e3 + usage.ru_stime.tv_usec / 1e3;
}

long PeakKib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

int Engine(int argc, char** argv) {
  AtExitManager exit_manager;
  QCoreApplication app(argc, argv);
  logging::SetMinLogLevel(logging::LOG_ERROR);
  const std::string host = argv[2];
  ServerSettings settings = ServerSettings::Defaults();
  for (std::string& h : settings.hosts) h = host;
  ServerSettings::SetCurrent(settings);
  ProfileImpl::SetKelmoFetcher(nullptr);

  auto engine = std::make_shared<VideoUploadManager>();
  int files = argc - 3;
  int finished = 0;
  int failed = 0;
  QObject::connect(engine.get(), &VideoUploadManager::sigUpdateProgress, &app,
                   [&](uploadInfo record, int, QString, bool block_failed, QString) {
                     if (block_failed) {
                       ++failed;
                       engine->ContinueUpload(record.id);
                     }
                     if (record.finished && ++finished == files) app.quit();
                   });
  bool saved = false;
  QObject::connect(engine.get(), &VideoUploadManager::sigSavedToDB, &app, [&] {
    saved = true;
    app.quit();
  });
  engine->Init();

  const double cpu_before = CpuMs();
  const auto started = std::chrono::steady_clock::now();
  for (int i = 0; i < files; ++i) {
    QFileInfo info(QString::fromLocal8Bit(argv[3 + i]));
    uploadInfo record;
    record.id = i + 1;
    record.filepath = info.absoluteFilePath().toStdWString();
    record.filename = info.fileName().toStdString();
    record.upload_url = "http://" + host + "/upload/" + record.filename;
    record.filesize = info.size();
    engine->AddUpload(record);
    engine->StartUpload(record);
  }
  app.exec();
  const double wall_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  const double cpu_ms = CpuMs() - cpu_before;
  engine->StopAll();
  if (!saved) app.exec();
  std::printf("engine wall-ms %.1f cpu-ms %.1f peak-kib %ld failed-blocks %d\n", wall_ms, cpu_ms,
              PeakKib(), failed);
  std::fflush(stdout);
  // Leave without tearing the threads down one by one.
  _exit(finished == files ? 0 : 1);
}

// Runs every command at once, waits for all and prints their wall time and
// their CPU time together.
int Measure(const std::vector<std::vector<std::string>>& commands) {
  const auto started = std::chrono::steady_clock::now();
  std::vector<pid_t> children;
  for (const auto& command : commands) {
    std::vector<char*> args;
    for (const std::string& arg : command) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) {
      std::fprintf(stderr, "cannot run %s\n", args[0]);
      return 1;
    }
    children.push_back(pid);
  }
  int failures = 0;
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failures;
  }
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  const double cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 +
                     usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
  std::printf("wall-s %.3f cpu-s %.3f\n", wall, cpu);
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "serve") return Serve();
  if (argc >= 4 && std::string(argv[1]) == "engine") return Engine(argc, argv);
  if (argc >= 3 && std::string(argv[1]) == "curl") {
    std::vector<std::vector<std::string>> commands;
    for (int i = 2; i < argc; ++i) commands.push_back({"curl", "-K", argv[i]});
    return Measure(commands);
  }
  if (argc >= 3 && std::string(argv[1]) == "measure") {
    return Measure({std::vector<std::string>(argv + 2, argv + argc)});
  }
  std::fprintf(stderr, "usage: bench_upload serve | engine HOST FILE... | curl CONFIG... | measure PROGRAM...\n");
  return 2;
}
