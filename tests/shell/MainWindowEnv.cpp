#include "MainWindowEnv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>

#include "fakesite/FakeAccountRoutes.h"
#include "foundation/ArchiveStore.h"
#include "foundation/CurrentLogin.h"
#include "foundation/DBHelper.h"
#include "foundation/LoggedOutFlag.h"
#include "foundation/Profile.h"
#include "platform/MessageRegistry.h"
#include "platform/Singleton.h"
#include "server/endpoints/MonitorArchiveStateTask.h"
#include "server/tasks/Task.h"
#include "server/upload/VideoUploadManager.h"
#include "widgets/UiConfirmDialog.h"
#include "shell/UiMainWindow.h"
#include "widgets/UiNoticeDialog.h"

void MainWindowTest::SetUp() {
  home_ = std::make_unique<testutil::ScopedDataHome>();
  site_ = std::make_unique<FakeSite>();
  settings_ = std::make_unique<testutil::ScopedSiteSettings>(*site_);
  LoggedOutFlag = true;
  UiNoticeDialog::SetCloseDelayForTesting(600000);  // cards stay until a test closes them
}

void MainWindowTest::TearDown() {
  DestroyWindow();
  EXPECT_TRUE(WaitForTasks());
  UiNoticeDialog::SetCloseDelayForTesting(-1);
  LoggedOutFlag = true;
  settings_.reset();
  site_.reset();
  DestroyClientSingletons();
  home_.reset();
}

void DestroyClientSingletons() {
  Singleton<ArchiveStore>::Destroy();
  Singleton<DBHelper>::Destroy();
  Singleton<Profile>::Destroy();
}

bool DestroyMainWindow(std::unique_ptr<UiMainWindow>& window, std::chrono::milliseconds bound) {
  if (!window) return true;
  // The engine's logout save runs later on its Work_Thread, and that posted
  // work keeps the engine alive past the window: it could still be writing
  // to the archive store when TearDown destroys the store (a write into
  // freed memory). Its destroyed() comes after its threads and its block
  // pool have ended, so nothing of it uses the store or the profile after.
  auto engine_gone = std::make_shared<std::atomic<bool>>(false);
  QObject::connect(window->UploadManager(), &QObject::destroyed,
                   [engine_gone] { *engine_gone = true; });
  // Stop the uploads before the window goes, as a logout does.
  window->UploadManager()->Logout();
  window.reset();
  return testutil::WaitUntil([&] { return engine_gone->load(); }, bound);
}

void MainWindowTest::DestroyWindow() {
  if (!window_) return;
  CloseDialogs();
  EXPECT_TRUE(DestroyMainWindow(window_));
}

UiMainWindow* MainWindowTest::Window() {
  if (!window_) {
    window_ = std::make_unique<UiMainWindow>();
    // The monitor polls for as long as the window lives; tests that wait for
    // every task end it at once.
    if (quit_monitor_) window_->StateMonitor()->Quit();
  }
  return window_.get();
}

void MainWindowTest::StoreAccount() {
  access_key_ = FakeAccounts::IssueKey(*site_, FakeAccounts::kDemoMid);
  Profile::GetInstance()->SetCurrentUser(FakeAccounts::kDemoName, FakeAccounts::kDemoMid,
                                         static_cast<int>(std::time(nullptr)) + 86400, access_key_,
                                         true);
}

void MainWindowTest::LogIn() {
  StoreAccount();
  LoggedOutFlag = false;
  Window()->sltLoginSuccess();
}

QString MainWindowTest::MakeVideo(const QString& name, qint64 size) {
  const QString path = home_->Home() + QStringLiteral("/videos/") + name;
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  if (size > 0 && size <= 4 * 1048576) {
    QByteArray bytes(static_cast<int>(size), 'v');
    file.write(bytes);
  } else {
    file.resize(size);
  }
  return path;
}

QStringList MainWindowTest::ConfirmTexts() const {
  QStringList texts;
  if (!window_) return texts;
  for (UiConfirmDialog* dialog : window_->findChildren<UiConfirmDialog*>())
    if (dialog->isVisible()) texts << dialog->MessageLabel()->text();
  return texts;
}

std::vector<UiNoticeDialog*> NoticeCards() {
  std::vector<UiNoticeDialog*> cards;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* card = qobject_cast<UiNoticeDialog*>(widget)) cards.push_back(card);
  return cards;
}

QStringList MainWindowTest::NoticeTexts() const {
  QStringList texts;
  for (UiNoticeDialog* notice : NoticeCards())
    texts << notice->TitleLabel()->text() + QLatin1Char('|') + notice->MessageLabel()->text();
  return texts;
}

void MainWindowTest::LogInAsOther(int mid) {
  {
    auto lock = site_->Lock();
    site_->Module<FakeAccountState>().accounts.push_back(
        FakeAccount{"other", "other1234", mid, "second user", false});
  }
  ASSERT_TRUE(QDir().mkpath(home_->DataDir() + "/" + QString::number(mid)));
  Profile::GetInstance()->SetCurrentUser("other", mid, static_cast<int>(std::time(nullptr)) + 86400,
                                         FakeAccounts::IssueKey(*site_, mid), true);
  LoggedOutFlag = false;
  Window()->sltLoginSuccess();
}

LRESULT MainWindowTest::SendAsTaskOf(int member, UINT message, WPARAM wparam) {
  return MessageRegistry::Send(Window()->MessageHandle(), message, wparam, 0,
                               [member] { return CurrentLogin::Member() == member; });
}

void MainWindowTest::CloseDialogs() {
  for (UiConfirmDialog* dialog : window_->findChildren<UiConfirmDialog*>()) delete dialog;
  for (UiNoticeDialog* notice : NoticeCards()) delete notice;
}

bool MainWindowTest::WaitForTasks() const {
  // A window holds its state monitor for as long as it lives.
  const int kept = window_ ? 1 : 0;
  return testutil::WaitUntil([kept] { return Task::LiveTaskCount() <= kept; },
                             std::chrono::seconds(30));
}
