#include "ExploreWorld.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QThread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <sstream>

#include "ExploreSiteAnswers.h"
#include "MainWindowEnv.h"
#include "fakesite/FakeAccountRoutes.h"
#include "fakesite/FakeArchiveState.h"
#include "fakesite/FakeReplyGate.h"
#include "fakesite/FakeSiteDemo.h"
#include "fakesite/FakeUploads.h"
#include "foundation/ArchiveStore.h"
#include "foundation/EditorOpenFlag.h"
#include "foundation/HeldArchives.h"
#include "foundation/LoggedOutFlag.h"
#include "foundation/Profile.h"
#include "lists/UiUploadVideoItem.h"
#include "lists/UiUploadedPanel.h"
#include "lists/UiUploadVideoScrollWidget.h"
#include "lists/UiUploadingPanel.h"
#include "lists/UiUploadingVideoWidget.h"
#include "server/endpoints/MonitorArchiveStateTask.h"
#include "server/tasks/Task.h"
#include "server/transport/NetworkCheck.h"
#include "shell/UiMainWindow.h"
#include "shell/UiTitleBar.h"
#include "support/FakeSiteClient.h"
#include "support/TestUtil.h"
#include "widgets/UiConfirmDialog.h"
#include "widgets/UiNoticeDialog.h"
#include "widgets/UiTransparentInformDialog.h"
#include "server/transport/QuorApi.h"
#include "server/transport/QuorApiImpl.h"

namespace {

constexpr int kSettleBoundMs = 20000 * kExploreSlowdown;
// Polls without a change before the world counts as still.
constexpr int kStillPolls = 4;
constexpr int kPollMs = 3;
// Steps a notice card stays before the user closes it.
constexpr int kCardSteps = 3;

// Texts of message boxes and cards that tell of no failure.
bool IsFailureText(const QString& text) {
  static const char* const kFine[] = {
      "pls do not upload same video",
      "pls upload flv or mp4 video",
      "Pls add a video to this archive",
      "Pls wait for all videos uploading complete",
      "the archive info is not complete",
      "has logged in",
      "archive is on its way, pls wait",
      "upload success",
      "commit success",
      "modify video success",
      "check success",
      "Are u sure to delete",
      "Uncompleted upload work?",
      "Unsubmitted archives exist",
  };
  for (const char* fine : kFine)
    if (text.contains(QLatin1String(fine))) return false;
  return true;
}

// Tells of each message box as it is shown.
class BoxWatcher : public QObject {
 public:
  explicit BoxWatcher(std::function<void(UiConfirmDialog*)> saw) : saw_(std::move(saw)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show)
      if (auto* dialog = qobject_cast<UiConfirmDialog*>(watched)) saw_(dialog);
    return false;
  }

 private:
  std::function<void(UiConfirmDialog*)> saw_;
};

// Gives a new database connection the commit hook of the kill at a write.
int HookConnection(sqlite3* db, const char**, const sqlite3_api_routines*);

}  // namespace

ExploreWorld::ExploreWorld(std::uint64_t seed) : seed_(seed), random_(seed) {
  // Every database connection the client opens from now on counts its
  // writes, for a kill at one of them.
  static const bool hooked = [] {
    return sqlite3_auto_extension(reinterpret_cast<void (*)()>(&HookConnection)) == SQLITE_OK;
  }();
  EXPECT_TRUE(hooked) << "no commit hook for the kill at a database write";
  home_ = std::make_unique<testutil::ScopedDataHome>();
  site_ = std::make_unique<FakeSite>();
  settings_ = std::make_unique<testutil::ScopedSiteSettings>(*site_);
  FakeSiteDemo::Fill(*site_);
  // A run sends many blocks; the site need not keep every request.
  site_->SetRecording(false);
  // The client gives up waiting for an answer only where a step says so
  // (the site acts on a request and its answer is lost): a request held
  // over a few steps must not run into the client's own time-out, which
  // would come after some seconds of real time, as the machine allows, and
  // leave the site to act later on a request the client gave up.
  QuorApi::SetTimeoutsForTesting(std::chrono::minutes(10), std::chrono::minutes(10));
  QuorApi::SetStallTimeForTesting(std::chrono::minutes(10));
  box_watcher_ = std::make_unique<BoxWatcher>([this](UiConfirmDialog* dialog) { SawBox(dialog); });
  qApp->installEventFilter(box_watcher_.get());
  {
    auto lock = site_->Lock();
    auto& accounts = site_->Module<FakeAccountState>().accounts;
    accounts.clear();
    for (const ExploreMember& member : Members())
      accounts.push_back(
          FakeAccount{member.name, member.password, member.mid, member.uname, false});
  }
  FakeArchiveState& archives = FakeArchiveState::Of(*site_);
  // Each member has templates of their own.
  for (const ExploreMember& member : Members()) {
    const std::string tag = member.Tag();
    archives.SetTemplatesOf("mid:" + std::to_string(member.mid),
                            nlohmann::json::array({{{"tid", std::to_string(member.mid)},
                                                    {"name", tag + " template"},
                                                    {"title", tag + "_tpl"},
                                                    {"tags", tag + "tpl"},
                                                    {"description", tag + " template text"},
                                                    {"arctype", "Original"},
                                                    {"typeid", "101"}}}));
  }
  // The site's view of an archive says nothing of its parts' states for
  // some archives, and leaves out their numbers for some: the parts it
  // lists are the site's all the same, each the part of its own file.
  archives.SetViewGaps([](long long aid) {
    FakeArchiveState::ViewGaps gaps;
    gaps.part_states = aid % 2 == 0;
    gaps.part_numbers = aid % 3 == 0;
    return gaps;
  });
  // No newer version: no update dialog, no installer download.
  FakeArchiveState::UpdateSettings update;
  update.version = "0.0.0.1";
  archives.SetUpdate(update);
  LoggedOutFlag = true;
  EditorOpenFlag = false;
  UiNoticeDialog::SetCloseDelayForTesting(600000);  // cards stay until the user closes them
  UiTransparentInformDialog::SetCloseDelayForTesting(600000);  // toasts stay until read
  // Closing the window leaves; both warnings ask first.
  ProfileViewData view = Profile::GetInstance()->GetViewData();
  view.close_to_tray = false;
  view.remind_update = false;
  view.remind_with_uploading = true;
  view.remind_with_unsubmitted = true;
  view.remind_with_uploaded = true;
  Profile::GetInstance()->SetViewData(view);
}

ExploreWorld::~ExploreWorld() {
  FakeReplyGate::Of(*site_).OpenAll();
  DestroyWindow();
  testutil::WaitUntil([] { return Task::LiveTaskCount() == 0; }, std::chrono::seconds(30));
  QuorApi::ResetTimeoutsForTesting();
  for (UiNoticeDialog* card : NoticeCards()) delete card;
  UiNoticeDialog::SetCloseDelayForTesting(-1);
  UiTransparentInformDialog::SetCloseDelayForTesting(-1);
  LoggedOutFlag = true;
  EditorOpenFlag = false;
  settings_.reset();
  site_.reset();
  DestroyClientSingletons();
  home_.reset();
}

void ExploreWorld::BeginStep(int number) {
  step_ = number;
  // SplitMix64 of the seed and the number: streams far apart for
  // neighbouring seeds and steps.
  std::uint64_t z = seed_ + 0x9e3779b97f4a7c15ULL * static_cast<std::uint64_t>(number + 1);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  random_.seed(z ^ (z >> 31));
}

int ExploreWorld::Pick(int n) {
  if (n <= 1) return 0;
  return static_cast<int>(random_() % static_cast<std::uint64_t>(n));
}

bool ExploreWorld::Chance(int percent) { return Pick(100) < percent; }

void ExploreWorld::Note(const std::string& text) {
  if (!steps_.empty() && steps_.back().first == step_)
    steps_.back().second += "; " + text;
  else
    steps_.emplace_back(step_, text);
}

void ExploreWorld::AddToNote(const std::string& text) {
  if (steps_.empty() || steps_.back().first != step_) steps_.emplace_back(step_, std::string());
  steps_.back().second += text;
}

std::string ExploreWorld::StepsText() const {
  std::ostringstream out;
  for (const auto& step : steps_) out << "  " << step.first << ". " << step.second << "\n";
  return out.str();
}

QString ExploreWorld::DataDir() const { return home_->DataDir(); }

const std::vector<ExploreMember>& ExploreWorld::Members() {
  static const std::vector<ExploreMember> members = {
      {FakeAccounts::kDemoMid, FakeAccounts::kDemoName, FakeAccounts::kDemoPassword, "演示用户"},
      {10002, "other", "other1234", "第二用户"},
  };
  return members;
}

const ExploreMember* ExploreWorld::MemberOf(int mid) {
  for (const ExploreMember& member : Members())
    if (member.mid == mid) return &member;
  return nullptr;
}

const ExploreMember* ExploreWorld::Current() const {
  if (!window_ || LoggedOutFlag) return nullptr;
  return MemberOf(Profile::GetInstance()->GetCurrentMid());
}

const ExploreMember* ExploreWorld::StoreMember() const { return MemberOf(store_mid_); }

QString ExploreWorld::NewVideo(const ExploreMember& member) {
  ++files_made_;
  const QString folder = home_->Home() + QStringLiteral("/videos");
  QDir().mkpath(folder);
  const QString path =
      folder +
      QStringLiteral("/%1_f%2.mp4").arg(QString::fromStdString(member.Tag())).arg(files_made_);
  const int size = 1048576 + Pick(2 * 1048576);
  QByteArray bytes(size, '\0');
  std::uint64_t word = random_();
  for (int i = 0; i < size; ++i) {
    if (i % 8 == 0) word = random_();
    bytes[i] = static_cast<char>(word >> ((i % 8) * 8));
  }
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(bytes);
  md5_of_path_[path.toStdString()] =
      QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toStdString();
  return path;
}

std::string ExploreWorld::LocalMd5(const std::string& path) const {
  auto it = md5_of_path_.find(path);
  return it == md5_of_path_.end() ? std::string() : it->second;
}

std::string ExploreWorld::PathOfUpload(const std::string& file_name) const {
  auto it = path_of_upload_.find(file_name);
  return it == path_of_upload_.end() ? std::string() : it->second;
}

void ExploreWorld::StartWindow() {
  NetworkCheck::SetHandlerForTesting([] { return true; });
  window_ = std::make_unique<UiMainWindow>();
  NetworkCheck::SetHandlerForTesting([] { return false; });
  // Review results are not part of the exploration.
  window_->StateMonitor()->Quit();
  window_->show();
}

void ExploreWorld::LeaveWindow() {
  if (!window_) return;
  window_->TitleBar()->CloseButton()->click();
  // Each warning is answered with "leave".
  for (int round = 0; round < 3 && !window_->IsExiting(); ++round) {
    for (UiConfirmDialog* dialog : window_->findChildren<UiConfirmDialog*>()) {
      if (!dialog->isVisible() || dialog->CancelButton()->isHidden()) continue;
      dialog->CancelButton()->click();
      break;
    }
  }
  // The uploads are saved, then every window closes.
  EXPECT_TRUE(testutil::WaitUntil([&] { return window_->IsExiting() && !window_->isVisible(); },
                                  std::chrono::milliseconds(kSettleBoundMs)))
      << "leaving the client did not end";
  DestroyWindow();
  // The process ends as the client's does: request tasks still running have
  // their transfers cut (a request the site holds may still be acted on
  // there, its answer lost), and the next process starts with none.
  EXPECT_TRUE(Task::EndAll(std::chrono::milliseconds(0),
                           std::chrono::milliseconds(kSettleBoundMs)))
      << "request tasks did not end with the client";
  QuorApiImpl::SetTransfersAborted(false);
  // What the site got by then it acts on while the client is away; the
  // answers find nobody. Nothing the ended client sent waits for the next.
  FakeReplyGate& gate = FakeReplyGate::Of(Site());
  std::size_t acted_on = 0;
  for (const std::string& path : gate.WaitingPaths())
    while (gate.Release(path, 0, FakeReplyGate::Outcome::kLoseAnswer)) ++acted_on;
  if (acted_on > 0) Mark("answer lost before");
  if (acted_on > 0)
    AddToNote(" - the site acts on the " + std::to_string(acted_on) +
              " requests on their way, their answers lost");
  for (UiNoticeDialog* card : NoticeCards()) delete card;
  cards_seen_.clear();
  // A new process: the store, the database and the profile are read again.
  DestroyClientSingletons();
  LoggedOutFlag = true;
  EditorOpenFlag = false;
  store_mid_ = -1;
}

namespace {

// `journals`: also the rollback journals of transactions going on.
void CopyFolder(const QString& from, const QString& to, bool journals = true) {
  QDir().mkpath(to);
  const QDir source(from);
  for (const QFileInfo& entry :
       source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
    const QString target = to + QLatin1Char('/') + entry.fileName();
    if (entry.isDir())
      CopyFolder(entry.filePath(), target, journals);
    else if (journals || !entry.fileName().endsWith(QLatin1String("-journal")))
      QFile::copy(entry.filePath(), target);
  }
}

// A kill at a database write of the client: every connection the process
// opens gets a commit hook, which counts the write transactions; at the
// armed one the data folder is copied as it is before that transaction
// commits (the writes before it whole, nothing of it), and from then on
// the site holds every request, so that nothing the client sends after
// that moment reaches it before the kill.
struct WriteKill {
  std::mutex mutex;
  int left = 0;  // write transactions until the kill; 0: not armed
  bool taken = false;
  QString from;
  QString to;
  FakeSite* site = nullptr;
  // Per path, the requests waiting when the copy was taken.
  std::map<std::string, std::size_t> waiting;
};

WriteKill& TheWriteKill() {
  static WriteKill kill;
  return kill;
}

int OnCommit(void*) {
  WriteKill& kill = TheWriteKill();
  std::lock_guard<std::mutex> guard(kill.mutex);
  if (kill.left <= 0 || kill.taken || --kill.left > 0) return 0;
  CopyFolder(kill.from, kill.to, false);
  kill.taken = true;
  FakeReplyGate& gate = FakeReplyGate::Of(*kill.site);
  for (const std::string& path : ExploreSiteAnswers::Paths()) {
    kill.waiting[path] = gate.Waiting(path);
    gate.Hold(path);
  }
  return 0;  // the write goes on: its process is gone all the same
}

int HookConnection(sqlite3* db, const char**, const sqlite3_api_routines*) {
  sqlite3_commit_hook(db, &OnCommit, nullptr);
  return SQLITE_OK;
}

// The database files under the folder.
QStringList Databases(const QString& folder) {
  QStringList found;
  for (const QFileInfo& entry :
       QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
    if (entry.isDir())
      found += Databases(entry.filePath());
    else if (entry.suffix() == QLatin1String("db"))
      found << entry.filePath();
  }
  return found;
}

}  // namespace

void ExploreWorld::ArmKillAtWrite(int writes) {
  const QString kept = home_->Home() + QStringLiteral("/killed");
  QDir(kept).removeRecursively();
  WriteKill& kill = TheWriteKill();
  std::lock_guard<std::mutex> guard(kill.mutex);
  kill.left = writes;
  kill.taken = false;
  kill.from = DataDir();
  kill.to = kept;
  kill.site = site_.get();
  kill.waiting.clear();
  held_before_kill_.clear();
  FakeReplyGate& gate = FakeReplyGate::Of(*site_);
  for (const std::string& path : ExploreSiteAnswers::Paths())
    if (gate.IsHeld(path)) held_before_kill_.insert(path);
}

bool ExploreWorld::KillAtWriteReached() {
  WriteKill& kill = TheWriteKill();
  std::lock_guard<std::mutex> guard(kill.mutex);
  return kill.taken;
}

void ExploreWorld::KillWindow() {
  if (!window_) return;
  const QString kept = home_->Home() + QStringLiteral("/killed");
  WriteKill& write_kill = TheWriteKill();
  bool at_write = false;
  std::map<std::string, std::size_t> waiting_then;
  {
    std::lock_guard<std::mutex> guard(write_kill.mutex);
    at_write = write_kill.taken;
    waiting_then = write_kill.waiting;
    write_kill.left = 0;
    write_kill.taken = false;
  }
  // A kill at a write has the data folder of its moment already.
  if (!at_write) {
    QDir(kept).removeRecursively();
    // A write transaction still going on in the upload engine ends first;
    // none starts while the files are copied.
    std::vector<std::unique_ptr<SQLite::Database>> locks;
    for (const QString& path : Databases(DataDir())) {
      try {
        auto db = std::make_unique<SQLite::Database>(path.toStdString(), SQLite::OPEN_READWRITE);
        db->setBusyTimeout(kSettleBoundMs);
        db->exec("BEGIN IMMEDIATE");
        locks.push_back(std::move(db));
      } catch (const SQLite::Exception& e) {
        ADD_FAILURE() << "the database " << path.toStdString() << " could not be held: " << e.what();
      }
    }
    CopyFolder(DataDir(), kept);
    for (auto& db : locks) {
      try {
        db->exec("ROLLBACK");
      } catch (const SQLite::Exception&) {
      }
    }
  }
  Mark("killed before");
  // The process goes: its window, its engine and its request tasks, with
  // whatever they would have saved.
  DestroyWindow();
  EXPECT_TRUE(Task::EndAll(std::chrono::milliseconds(0),
                           std::chrono::milliseconds(kSettleBoundMs)))
      << "request tasks did not end with the client";
  QuorApiImpl::SetTransfersAborted(false);
  FakeReplyGate& gate = FakeReplyGate::Of(Site());
  std::size_t acted_on = 0;
  std::size_t never = 0;
  if (at_write) {
    // What the client sent after the moment of the kill never was; the
    // site holds again only what it held before.
    for (const auto& entry : waiting_then)
      while (gate.Waiting(entry.first) > entry.second &&
             gate.Release(entry.first, entry.second, FakeReplyGate::Outcome::kDrop)) {
      }
    for (const std::string& path : ExploreSiteAnswers::Paths())
      if (!held_before_kill_.count(path)) gate.Unhold(path);
  }
  for (const std::string& path : gate.WaitingPaths()) {
    for (;;) {
      const bool reached = Chance(50);
      if (!gate.Release(path, 0,
                        reached ? FakeReplyGate::Outcome::kLoseAnswer : FakeReplyGate::Outcome::kDrop))
        break;
      ++(reached ? acted_on : never);
    }
  }
  if (acted_on + never > 0) {
    Mark("answer lost before");
    AddToNote(" - of the requests on their way the site acts on " + std::to_string(acted_on) +
              ", " + std::to_string(never) + " never reach it");
  }
  for (UiNoticeDialog* card : NoticeCards()) delete card;
  cards_seen_.clear();
  DestroyClientSingletons();
  // The next process finds the files the killed one left.
  QDir(DataDir()).removeRecursively();
  CopyFolder(kept, DataDir());
  QDir(kept).removeRecursively();
  LoggedOutFlag = true;
  EditorOpenFlag = false;
  store_mid_ = -1;
}

void ExploreWorld::DestroyWindow() {
  if (!window_) return;
  CloseMessageBoxes();
  EXPECT_TRUE(DestroyMainWindow(window_, std::chrono::milliseconds(kSettleBoundMs)));
}

bool ExploreWorld::UploadsIdle() const {
  if (!window_ || LoggedOutFlag) return true;
  if (window_->RowsToRestore() > 0) return false;
  // Rows that show a failed upload wait for the user (or their retry timer).
  std::map<qint64, bool> failed;
  for (UiUploadingVideoWidget* row :
       window_->UploadingPanel()->findChildren<UiUploadingVideoWidget*>())
    for (UiUploadVideoItem* item : row->FileList()->Items())
      failed[item->GetVideoId()] = !item->FailedLabel()->isHidden();
  for (const auto& entry : ArchiveStore::GetInstance()->GetAllVideoInfo()) {
    const videoInfo& part = entry.second;
    if (part.IsOnSite() || part.upload.finished || part.upload.paused) continue;
    if (part.upload.filename.empty() || part.upload.upload_url.empty()) continue;
    if (failed[entry.first]) continue;
    return false;
  }
  return true;
}

bool ExploreWorld::Settle(std::string* why) {
  FakeReplyGate& gate = FakeReplyGate::Of(*site_);
  FakeUploads& uploads = FakeUploads::Of(*site_);
  QElapsedTimer timer;
  timer.start();
  int still = 0;
  std::vector<long long> last;
  for (;;) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(kPollMs);
    const int kept = window_ ? 1 : 0;  // the window's state monitor
    const int tasks = Task::LiveTaskCount() - kept;
    const int held = static_cast<int>(gate.WaitingTotal());
    const bool tasks_done = tasks <= held;
    const bool uploads_done = UploadsIdle();
    const std::vector<long long> now = {static_cast<long long>(uploads.Attempts().size()), tasks,
                                        held};
    if (tasks_done && uploads_done && now == last) {
      if (++still >= kStillPolls) return true;
    } else {
      still = 0;
    }
    last = now;
    if (timer.elapsed() > kSettleBoundMs) {
      std::ostringstream out;
      out << "the step did not settle within " << kSettleBoundMs << " ms: " << tasks
          << " request tasks running, " << held << " requests held by the site"
          << (uploads_done ? "" : ", an upload neither finishes, nor pauses, nor fails");
      *why = out.str();
      return false;
    }
  }
}

void ExploreWorld::SawBox(UiConfirmDialog* dialog) {
  // Questions (delete? leave?) are answered by the steps themselves.
  if (!dialog->OkButton()->isHidden() || !dialog->CancelButton()->isHidden()) return;
  const ExploreMember* member = Current();
  ExploreShown shown;
  shown.step = StepNumber();
  shown.mid = member ? member->mid : -1;
  shown.title = dialog->TitleLabel()->text();
  shown.text = dialog->MessageLabel()->text();
  shown.failure = IsFailureText(shown.title + QLatin1Char('|') + shown.text);
  shown.in_passing = true;
  shown_.push_back(shown);
}

void ExploreWorld::Observe() {
  const ExploreMember* member = Current();
  const int mid = member ? member->mid : -1;
  if (member) store_mid_ = member->mid;
  const int step = StepNumber();
  if (window_) {
    for (UiConfirmDialog* dialog : window_->findChildren<UiConfirmDialog*>()) {
      if (!dialog->isVisible()) continue;
      // Questions (delete? leave?) are answered by the steps themselves.
      if (!dialog->OkButton()->isHidden() || !dialog->CancelButton()->isHidden()) continue;
      ExploreShown shown;
      shown.step = step;
      shown.mid = mid;
      shown.title = dialog->TitleLabel()->text();
      shown.text = dialog->MessageLabel()->text();
      shown.failure = IsFailureText(shown.title + QLatin1Char('|') + shown.text);
      shown_.push_back(shown);
    }
    // Toasts: read once, then closed.
    for (UiTransparentInformDialog* toast : window_->findChildren<UiTransparentInformDialog*>()) {
      if (toast->isVisible()) {
        ExploreShown shown;
        shown.step = step;
        shown.mid = mid;
        shown.text = toast->TextLabel()->text();
        shown.failure = IsFailureText(shown.text);
        shown_.push_back(shown);
      }
      delete toast;
    }
  }
  for (UiNoticeDialog* card : NoticeCards()) {
    auto seen = cards_seen_.find(card);
    if (seen == cards_seen_.end()) {
      cards_seen_[card] = step;
      ExploreShown shown;
      shown.step = step;
      shown.mid = mid;
      shown.card = true;
      shown.title = card->TitleLabel()->text();
      shown.text = card->MessageLabel()->text();
      shown.failure = IsFailureText(shown.text);
      shown_.push_back(shown);
    } else if (step - seen->second >= kCardSteps) {
      cards_seen_.erase(seen);
      delete card;
    }
  }
  // Which local file each upload file name stands for, as the store says.
  if (window_ && store_mid_ != -1) {
    for (const auto& entry : ArchiveStore::GetInstance()->GetAllVideoInfo()) {
      const uploadInfo& upload = entry.second.upload;
      if (upload.filename.empty() || upload.filepath.empty()) continue;
      path_of_upload_.emplace(upload.filename,
                              QString::fromStdWString(upload.filepath).toStdString());
    }
  }
}

void ExploreWorld::CloseMessageBoxes() {
  if (!window_) return;
  for (UiConfirmDialog* dialog : window_->findChildren<UiConfirmDialog*>()) delete dialog;
}

namespace {

std::map<std::pair<std::string, std::string>, long long>& ReachCounts() {
  static std::map<std::pair<std::string, std::string>, long long> counts;
  return counts;
}

}  // namespace

std::vector<std::string> ExploreWorld::States() const {
  std::vector<std::string> states;
  if (FakeReplyGate::Of(*site_).WaitingTotal() > 0) states.push_back("request held");
  if (FakeReplyGate::Of(*site_).Waiting("/api/archive/video/del") > 0)
    states.push_back("part deletion held");
  const ExploreMember* current = Current();
  if (!window_) return states;
  if (!current) {
    states.push_back("logged out");
  } else {
    if (current->mid != Members().front().mid) states.push_back("second member");
    bool held = false;
    bool unknown = false;
    bool copy = false;
    bool adding = false;
    bool going_up = false;
    for (const auto& entry : ArchiveStore::GetInstance()->GetAllUgcInfo()) {
      held |= HeldArchives::Contains(entry.first);
      unknown |= entry.second.commit_outcome_unknown || entry.second.added_aid != -1;
      copy |= entry.second.IsOnSite();
      if (!entry.second.IsOnSite()) continue;
      going_up |= !HeldArchives::ContainsSiteAid(entry.second.aid) &&
                  !ArchiveStore::GetInstance()->IsUgcUploadFinished(entry.first);
      for (const auto& params : FakeReplyGate::Of(*site_).WaitingParams("/api/archive/video/add"))
        for (const auto& param : params)
          adding |= param.first == "aid" && param.second == std::to_string(entry.second.aid);
    }
    if (held) states.push_back("archive held");
    if (unknown) states.push_back("earlier commit on site");
    if (copy) states.push_back("local copy");
    if (adding) states.push_back("copy's file adding");
    if (going_up) states.push_back("copy's file going up");
    if (window_->CurrentPage() == window_->UploadedPanel()) states.push_back("submitted page");
  }
  if (EditorOpenFlag) states.push_back("editor open");
  for (const std::string& mark : marks_) states.push_back(mark);
  return states;
}

void ExploreWorld::CountAction(const std::string& action, const std::vector<std::string>& states) {
  ++ReachCounts()[{action, "all"}];
  for (const std::string& state : states) ++ReachCounts()[{action, state}];
}

void PrintReach() {
  for (const auto& entry : ReachCounts())
    std::printf("explore-reach: %s|%s|%lld\n", entry.first.first.c_str(),
                entry.first.second.c_str(), entry.second);
}

std::vector<ExploreShown> ExploreWorld::ShownThisStep() const {
  std::vector<ExploreShown> now;
  for (const ExploreShown& shown : shown_)
    if (shown.step == StepNumber() && !shown.in_passing) now.push_back(shown);
  return now;
}

bool ExploreWorld::FailureToldSince(int mid, int step,
                                    const std::function<bool(const QString&)>& counts) const {
  for (const ExploreShown& shown : shown_)
    if (shown.failure && shown.step > step && (shown.mid == mid || shown.mid == -1) &&
        (!counts || counts(shown.text)))
      return true;
  return false;
}
