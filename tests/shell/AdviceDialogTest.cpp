// The advice dialog: copying the feedback address, sending the log with the
// feedback record to the stand-in site, one upload at a time.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <condition_variable>
#include <ctime>
#include <mutex>

#include "fakesite/FakeAccountRoutes.h"
#include "fakesite/FakeSite.h"
#include "foundation/Profile.h"
#include "server/transport/QuorApi.h"
#include "server/transport/ServerSettings.h"
#include "server/tasks/Task.h"
#include "shell/UiAdviceDialog.h"
#include "widgets/UiTransparentInformDialog.h"
#include "support/FakeSiteClient.h"
#include "support/TestUtil.h"

namespace {

class AdviceDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { QuorApi::GlobalInit(); }

  void SetUp() override {
    // A minute-long close delay keeps each toast alive as a child of the dialog, so Toasts() can
    // still read its text when the test checks it; TearDown passes -1 afterwards.
    UiTransparentInformDialog::SetCloseDelayForTesting(60 * 1000);
    owner_ = new QWidget;
    owner_->setGeometry(100, 100, 1020, 701);
    owner_->show();
    // The log is written with known content so the upload test can compare what the fake site
    // received byte for byte.
    QDir().mkpath(home_.DataDir());
    QFile log(home_.DataDir() + "/release.log");
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write("scrambled lines");
  }

  void TearDown() override {
    delete owner_;
    // Polls with a zero timeout until no task is left, so an upload started by a test cannot
    // outlive the fake site or the profile.
    EXPECT_TRUE(testutil::WaitUntil(
        [] { return Task::WaitForAllTasks(std::chrono::milliseconds(0)); }));
    // Dropping the Profile singleton clears the signed-in user, so the not-logged-in test starts
    // clean.
    Singleton<Profile>::Destroy();
    UiTransparentInformDialog::SetCloseDelayForTesting(-1);
  }

  void SignIn() {
    // The key comes from the fake site itself, and the expiry is set an hour ahead so the session
    // counts as valid for the whole test.
    const std::string key = FakeAccounts::IssueKey(site_, FakeAccounts::kDemoMid);
    Profile::GetInstance()->SetCurrentUser("demo", FakeAccounts::kDemoMid,
                                           static_cast<int>(std::time(nullptr)) + 3600, key, true);
  }

  UiAdviceDialog* Open() {
    // The dialog is parented to owner_, so deleting owner_ in TearDown also deletes every dialog a
    // test opened.
    auto* dialog = new UiAdviceDialog(owner_);
    dialog->ShowDialog();
    return dialog;
  }

  // Texts of the toasts shown over the dialog so far.
  static QStringList Toasts(UiAdviceDialog* dialog) {
    QStringList texts;
    // Only toasts parented to this dialog are found, so a toast raised by another dialog is not
    // counted.
    for (auto* toast : dialog->findChildren<UiTransparentInformDialog*>())
      texts << toast->TextLabel()->text();
    return texts;
  }

  int Requests(const char* path) const { return static_cast<int>(site_.RequestsTo(path).size()); }

  testutil::ScopedDataHome home_;
  FakeSite site_;
  // Declared after site_ because it is built from it; members are constructed in declaration
  // order.
  testutil::ScopedSiteSettings settings_{site_};
  QWidget* owner_ = nullptr;
};

TEST_F(AdviceDialogTest, CopyPutsTheAddressOnTheClipboard) {
  QApplication::clipboard()->setText("something else");
  UiAdviceDialog* dialog = Open();
  EXPECT_EQ(dialog->AddressEdit()->text(), QString::fromStdString(site_.FeedbackAddress()));
  EXPECT_TRUE(dialog->AddressEdit()->isReadOnly());
  dialog->CopyButton()->click();
  EXPECT_EQ(QApplication::clipboard()->text(), QString::fromStdString(site_.FeedbackAddress()));
  ASSERT_EQ(Toasts(dialog), QStringList{"has copyed to clipboard"});
  // The copy toast has a fixed width of 180 px.
  EXPECT_EQ(dialog->findChild<UiTransparentInformDialog*>()->width(), 180);
}

// The address shows whole: the field keeps its 151 px for a short address
// and widens for a longer one, up to the room beside the copy button.
TEST_F(AdviceDialogTest, TheAddressShowsWhole) {
  // The settings are restored at the end so the changed feedback address does not carry into later
  // tests.
  const ServerSettings saved = ServerSettings::Current();
  struct Case {
    const char* address;
    bool widened;
  } const cases[] = {
      {"a@b.cn", false},
      {"feedback@example.com", true},
      {"a.very.long.feedback.address@service.example.com", true},
  };
  for (const Case& c : cases) {
    ServerSettings settings = ServerSettings::Current();
    settings.feedback_address = c.address;
    ServerSettings::SetCurrent(settings);
    UiAdviceDialog* dialog = Open();
    QLineEdit* edit = dialog->AddressEdit();
    EXPECT_EQ(edit->width() > 151, c.widened) << c.address;
    // Field plus copy button must fit in 366 - 10 - 30 = 326 px.
    EXPECT_LE(edit->width() + dialog->CopyButton()->width(), 366 - 10 - 30) << c.address;
    const int text = edit->fontMetrics().horizontalAdvance(edit->text());
    // The no-scrolling checks run only when the text plus 19 px fits in 366 - 10 - 30 - 41 = 285
    // px.
    if (text + 19 <= 366 - 10 - 30 - 41) {
      // No scrolling: with the caret at the end the start is still in view,
      // and the end lies inside the field.
      edit->setCursorPosition(edit->text().size());
      // Character 0 at x = 14 means the start is still shown while the caret sits at the end.
      EXPECT_EQ(edit->cursorPositionAt(QPoint(14, edit->height() / 2)), 0) << c.address;
      EXPECT_EQ(edit->cursorPositionAt(QPoint(edit->width() - 2, edit->height() / 2)),
                edit->text().size())
          << c.address;
    }
    dialog->close();
  }
  ServerSettings::SetCurrent(saved);
}

TEST_F(AdviceDialogTest, LinkSendsTheLogAndFilesTheFeedbackOnceAtATime) {
  SignIn();
  UiAdviceDialog* dialog = Open();
  EXPECT_EQ(dialog->LogLink()->text(), QString::fromUtf8("点我发送错误日志"));
  dialog->LogLink()->click();
  // The running flag is static, so it is shared by every dialog, not kept per instance.
  EXPECT_TRUE(UiAdviceDialog::LogUploadRunning());
  dialog->LogLink()->click();  // still running: starts nothing
  ASSERT_TRUE(testutil::WaitUntil([&] { return !Toasts(dialog).isEmpty(); }));
  EXPECT_EQ(Toasts(dialog), QStringList{"the log has been sent"});
  // Both counts staying at 1 after waiting shows the second click started no upload.
  ASSERT_TRUE(testutil::WaitUntil([&] { return Requests("/x/feedback/add") == 1; }));
  EXPECT_EQ(Requests("/x/feedback/upload"), 1);
  {
    // The site's server thread writes logs, so it is read under the site's lock.
    auto lock = site_.Lock();
    const auto& logs = site_.Module<FakeAccountState>().logs;
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].content, "scrambled lines");
  }
  EXPECT_TRUE(dialog->isVisible());

  // Once it has ended, the link sends again.
  ASSERT_TRUE(testutil::WaitUntil([] { return !UiAdviceDialog::LogUploadRunning(); }));
  dialog->LogLink()->click();
  ASSERT_TRUE(testutil::WaitUntil([&] { return Requests("/x/feedback/add") == 2; }));
  EXPECT_EQ(Requests("/x/feedback/upload"), 2);
}

TEST_F(AdviceDialogTest, NotLoggedInTheToastSaysItFailed) {
  UiAdviceDialog* dialog = Open();
  dialog->LogLink()->click();
  ASSERT_TRUE(testutil::WaitUntil([&] { return !Toasts(dialog).isEmpty(); }));
  EXPECT_EQ(Toasts(dialog), QStringList{"fail to send the log, pls retry"});
  // Without a signed-in user, the dialog reports failure and sends no upload request.
  EXPECT_EQ(Requests("/x/feedback/upload"), 0);
}

TEST_F(AdviceDialogTest, AnUploadRunningFromAClosedDialogBlocksTheNext) {
  SignIn();
  // The site holds the upload until the test lets it answer.
  std::mutex mutex;
  std::condition_variable changed;
  bool release = false;
  int arrived = 0;
  // The handler blocks the server thread until release is set, so the upload stays running for as
  // long as the test needs; it then answers with code -500.
  site_.Route("POST", "/x/feedback/upload", [&](const FakeRequest&, httplib::Response& res) {
    std::unique_lock<std::mutex> lock(mutex);
    ++arrived;
    changed.notify_all();
    changed.wait(lock, [&] { return release; });
    FakeSite::ReplyJson(res, R"({"code":-500})");
  });
  UiAdviceDialog* first = Open();
  first->LogLink()->click();
  {
    std::unique_lock<std::mutex> lock(mutex);
    // Waits up to 20 s for the first upload to reach the site before closing the dialog.
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return arrived == 1; }));
  }
  first->close();
  // Runs any deletion the close scheduled, so the first dialog is gone before the second opens.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  UiAdviceDialog* second = Open();
  EXPECT_TRUE(UiAdviceDialog::LogUploadRunning());
  second->LogLink()->click();
  {
    std::lock_guard<std::mutex> lock(mutex);
    release = true;
  }
  // Notified after the lock is released, so the woken handler can take the mutex at once.
  changed.notify_all();
  ASSERT_TRUE(testutil::WaitUntil([] { return !UiAdviceDialog::LogUploadRunning(); }));
  // Still one arrival: the second click started no upload while the first was running.
  EXPECT_EQ(arrived, 1);
  EXPECT_TRUE(Toasts(second).isEmpty());  // the first dialog's answer went nowhere
}

}  // namespace
