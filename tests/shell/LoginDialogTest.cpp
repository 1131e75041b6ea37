// The login form against the stand-in site: checks before sending, the
// results and the captcha row, the remembered accounts, and the error texts.
#include <QApplication>
#include <QDir>
#include <QBuffer>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QCheckBox>

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <ctime>

#include <nlohmann/json.hpp>

#include "fakesite/FakeAccountRoutes.h"
#include "fakesite/FakeReplyGate.h"
#include "fakesite/FakeSite.h"
#include "foundation/LoggedOutFlag.h"
#include "foundation/Profile.h"
#include "server/transport/QuorApi.h"
#include "server/tasks/Task.h"
#include "widgets/ComboBoxItem.h"
#include "widgets/CustomLineEdit.h"
#include "shell/LoginErrorText.h"
#include "widgets/UiComboBox.h"
#include "widgets/UiErrorLabel.h"
#include "shell/UiLoginDialog.h"
#include "widgets/UrlOpener.h"
#include "support/FakeSiteClient.h"
#include "support/HostilePictures.h"
#include "support/TestUtil.h"
#include "widgets/SignalCounter.h"

namespace {

QString Zh(const char* utf8) { return QString::fromUtf8(utf8); }

// --- error texts -------------------------------------------------------------------

TEST(LoginErrorTextTest, TextsByCode) {
  struct Case {
    int code;
    const char* text;
  } const cases[] = {
      {1, "错误的协议"},
      {13, "FTP 非正常的的PASV 应答"},
      {16, "未知错误"},
      {34, "HTTP-POST错误;内部POST请求产生错误。"},
      {57, ""},
      {83, "签发检查失败"},
      {84, "未知错误"},
      {100, "access_key过期"},
      {101, "未知错误"},
      {0, "未知错误"},
      {-105, "验证码错误"},
      {-108, "应用沒有存取相应功能的权限"},
      {-628, "密码太弱"},
      {-630, "未知错误"},
      {-662, "加密后密码已过期"},
      {INT_MIN, "未知错误"},
      {INT_MAX, "未知错误"},
  };
  for (const Case& c : cases) EXPECT_EQ(LoginErrorText(c.code), Zh(c.text)) << c.code;
  // Each table answers only for its own side.
  EXPECT_EQ(CurlErrorText(-105), Zh("未知错误"));
  EXPECT_EQ(CurlErrorText(0), Zh("未知错误"));
  EXPECT_EQ(AccountErrorText(7), Zh("未知错误"));
  EXPECT_EQ(CurlErrorText(7), Zh("无法连接到主机"));
}

// --- the form -----------------------------------------------------------------------

class LoginDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { QuorApi::GlobalInit(); }

  void SetUp() override {
    LoggedOutFlag = true;
    owner_ = new QWidget;
    // Frameless like the main window, and placed so that the centred dialog
    // lies wholly on the 800 x 600 test screen (a dialog is kept on its
    // owner's screen).
    owner_->setWindowFlags(Qt::FramelessWindowHint);
    owner_->setGeometry(-10, -20, 1020, 701);
    owner_->show();
  }

  void TearDown() override {
    delete owner_;
    EXPECT_TRUE(testutil::WaitUntil(
        [] { return Task::WaitForAllTasks(std::chrono::milliseconds(0)); }));
    Singleton<Profile>::Destroy();
    LoggedOutFlag = true;
  }

  UiLoginDialog* Open() {
    auto* dialog = new UiLoginDialog(owner_);
    dialog->OpenCentered();
    return dialog;
  }

  void Fill(UiLoginDialog* dialog, const QString& account, const QString& password) {
    dialog->AccountEdit()->setText(account);
    dialog->PasswordEdit()->setText(password);
  }

  int Requests(const char* path) const { return static_cast<int>(site_.RequestsTo(path).size()); }

  // Answers every login with the given reply, setting the cookie given
  // ("name=value") with it.
  void AnswerLogin(const nlohmann::json& reply, const std::string& cookie = std::string()) {
    site_.Route("GET", "/api/login/v2",
                [reply, cookie](const FakeRequest&, httplib::Response& res) {
                  if (!cookie.empty()) res.set_header("Set-Cookie", cookie + "; Path=/");
                  FakeSite::ReplyJson(res, reply.dump());
                },
                true);
  }

  // The cookie jars of login attempts in the data folder.
  QStringList LoginJars() const {
    return QDir(home_.DataDir())
        .entryList({QStringLiteral("login_cookie*")}, QDir::Files | QDir::Hidden);
  }

  // The account's own cookie jar, as text (empty when there is none).
  std::string AccountJar(int mid) const {
    return testutil::ReadFileText(
        (home_.DataDir() + "/" + QString::number(mid) + "/cookie.txt").toStdString());
  }

  static bool TasksEnded() {
    return testutil::WaitUntil([] { return Task::WaitForAllTasks(std::chrono::milliseconds(0)); });
  }

  // Waits until the login button is usable again (the result is handled).
  bool WaitForAnswer(UiLoginDialog* dialog) {
    return testutil::WaitUntil([&] { return dialog->LoginButton()->isEnabled(); });
  }

  testutil::ScopedDataHome home_;
  FakeSite site_;
  testutil::ScopedSiteSettings settings_{site_};
  QWidget* owner_ = nullptr;
};

TEST_F(LoginDialogTest, OpensEmptyCentredWithTheCaptchaRowHidden) {
  UiLoginDialog* dialog = Open();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->size(), QSize(432, 419));
  EXPECT_EQ(dialog->pos(), QPoint(owner_->x() + (1020 - 432) / 2, owner_->y() + (701 - 419) / 2));
  EXPECT_FALSE(dialog->CaptchaRowShown());
  EXPECT_FALSE(dialog->CaptchaEdit()->isVisible());
  EXPECT_FALSE(dialog->FormError()->isVisible());
  EXPECT_TRUE(dialog->AutoLoginBox()->isChecked());
  EXPECT_EQ(dialog->LoginButton()->geometry(), QRect(45, 334, 342, 40));
  EXPECT_EQ(dialog->AccountList()->count(), 0);
  EXPECT_TRUE(dialog->AccountEdit()->text().isEmpty());
  // The title a desktop lists is a word the user reads, as the login button.
  EXPECT_EQ(dialog->windowTitle(), dialog->LoginButton()->text());
}

// The name is typed, and its hint drawn, in the same 14 px as the password.
TEST_F(LoginDialogTest, AccountAndPasswordShareTheirTextSize) {
  UiLoginDialog* dialog = Open();
  EXPECT_EQ(dialog->AccountEdit()->font().pixelSize(), 14);
  EXPECT_EQ(dialog->PasswordEdit()->font().pixelSize(), 14);
  EXPECT_EQ(dialog->AccountEdit()->fontMetrics().height(),
            dialog->PasswordEdit()->fontMetrics().height());
}

TEST_F(LoginDialogTest, IncompleteFormsSendNothing) {
  struct Case {
    const char* account;
    const char* password;
    bool captcha_row;
    bool form_error;  // else the captcha error
    const char* text;
  } const cases[] = {
      {"   ", "demo1234", false, true, "username or password can't be empty"},
      {"demo", "", false, true, "username or password can't be empty"},
      {"", "", false, true, "username or password can't be empty"},
      {"demo", "demo1234", true, false, "captcha can't be empty"},
  };
  UiLoginDialog* dialog = Open();
  for (const Case& c : cases) {
    dialog->LoadAccounts();
    if (c.captcha_row) {
      // A first -105 shows the row.
      AnswerLogin({{"code", -105}});
      Fill(dialog, "demo", "x");
      dialog->sltLogin();
      ASSERT_TRUE(testutil::WaitUntil([&] { return dialog->CaptchaRowShown(); }));
      ASSERT_TRUE(WaitForAnswer(dialog));
    }
    site_.ClearRequests();
    Fill(dialog, QString::fromUtf8(c.account), QString::fromUtf8(c.password));
    dialog->sltLogin();
    testutil::PumpEvents();
    UiErrorLabel* shown = c.form_error ? dialog->FormError() : dialog->CaptchaError();
    UiErrorLabel* other = c.form_error ? dialog->CaptchaError() : dialog->FormError();
    EXPECT_TRUE(shown->isVisible()) << c.text;
    EXPECT_FALSE(other->isVisible()) << c.text;
    EXPECT_EQ(shown->text(), QString::fromUtf8(c.text));
    EXPECT_TRUE(dialog->LoginButton()->isEnabled()) << c.text;
    EXPECT_EQ(Requests("/api/login/v2"), 0) << c.text;
    EXPECT_EQ(Requests("/api/login/get_key"), 0) << c.text;
  }
}

TEST_F(LoginDialogTest, DemoLoginIsStoredAndAnnounced) {
  UiLoginDialog* dialog = Open();
  SignalCounter success;
  success.Watch(dialog, &UiLoginDialog::sigLoginSuccess);
  Fill(dialog, "  demo ", "demo1234");
  dialog->AutoLoginBox()->setChecked(false);
  dialog->sltLogin();
  EXPECT_FALSE(dialog->LoginButton()->isEnabled());
  ASSERT_TRUE(testutil::WaitUntil([&] { return success.count == 1; }));
  EXPECT_FALSE(LoggedOutFlag);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(dialog->LoginButton()->isEnabled());
  Profile* profile = Profile::GetInstance();
  EXPECT_EQ(profile->GetCurrentMid(), FakeAccounts::kDemoMid);
  EXPECT_EQ(profile->GetUserName(), "demo");
  EXPECT_FALSE(profile->GetAccessKey().empty());
  EXPECT_FALSE(profile->IsAutoLogin());
  // The request carried the trimmed name and no captcha.
  const FakeRequest sent = site_.LastRequestTo("/api/login/v2");
  EXPECT_EQ(sent.Param("userid"), "demo");
  EXPECT_FALSE(sent.Has("captcha"));
  // The file holds the account: a fresh profile reads it back.
  Singleton<Profile>::Destroy();
  EXPECT_EQ(Profile::GetInstance()->GetUserNames(), std::vector<std::string>{"demo"});
}

TEST_F(LoginDialogTest, ResultsByCode) {
  const long long expires = std::time(nullptr) + 3600;
  struct Case {
    const char* name;
    nlohmann::json reply;
    bool success;
    const char* form_text;  // shown above the account field on failure
  } const cases[] = {
      {"ok", {{"code", 0}, {"mid", 7}, {"access_key", "k0"}, {"expires", expires}}, true, ""},
      {"weak password", {{"code", -628}, {"mid", 7}, {"access_key", "k1"}, {"expires", expires}},
       true, ""},
      {"no key", {{"code", 0}, {"mid", 7}, {"expires", expires}}, false, "未知错误"},
      {"no mid", {{"code", 0}, {"access_key", "k2"}, {"expires", expires}}, false, "未知错误"},
      {"weak, no key", {{"code", -628}, {"mid", 7}}, false, "密码太弱"},
      {"wrong password", {{"code", -627}}, false, "密码错误"},
      {"no such user", {{"code", -626}}, false, "用户不存在"},
      {"not json", "<html>", false, "未知错误"},
  };
  UiLoginDialog* dialog = Open();
  for (const Case& c : cases) {
    LoggedOutFlag = true;
    dialog->LoadAccounts();
    dialog->OpenCentered();
    AnswerLogin(c.reply);
    SignalCounter success;
    success.Watch(dialog, &UiLoginDialog::sigLoginSuccess);
    Fill(dialog, "someone", "secret");
    dialog->sltLogin();
    ASSERT_TRUE(WaitForAnswer(dialog)) << c.name;
    EXPECT_EQ(success.count, c.success ? 1 : 0) << c.name;
    EXPECT_EQ(bool(LoggedOutFlag), !c.success) << c.name;
    EXPECT_EQ(dialog->isVisible(), !c.success) << c.name;
    EXPECT_FALSE(dialog->CaptchaRowShown()) << c.name;
    if (c.success) {
      EXPECT_EQ(Profile::GetInstance()->GetAccessKey(), c.reply["access_key"].get<std::string>());
      EXPECT_EQ(Profile::GetInstance()->GetUserName(), "someone");
    } else {
      EXPECT_TRUE(dialog->FormError()->isVisible()) << c.name;
      EXPECT_EQ(dialog->FormError()->text(), Zh(c.form_text)) << c.name;
      Profile::GetInstance()->ClearCurrentMid();
    }
    QObject::disconnect(dialog, &UiLoginDialog::sigLoginSuccess, nullptr, nullptr);
  }
  EXPECT_EQ(Requests("/captcha"), 0);
}

TEST_F(LoginDialogTest, CaptchaRowAfterMinus105) {
  // The demo account is remembered: its name is in the field at once.
  Profile::GetInstance()->SetCurrentUser("demo", FakeAccounts::kDemoMid, 0, "old", true);
  Profile::GetInstance()->ClearCurrentMid();
  {
    auto lock = site_.Lock();
    site_.Module<FakeAccountState>().captcha_required = true;
  }
  UiLoginDialog* dialog = Open();
  EXPECT_EQ(dialog->AccountEdit()->text(), "demo");
  Fill(dialog, "demo", "demo1234");
  dialog->sltLogin();
  // First -105: the row shows without a text, and one picture is asked for.
  ASSERT_TRUE(testutil::WaitUntil([&] { return dialog->CaptchaRowShown(); }));
  ASSERT_TRUE(testutil::WaitUntil([&] { return dialog->CaptchaButton()->isEnabled(); }));
  EXPECT_EQ(dialog->height(), 491);
  EXPECT_EQ(dialog->LoginButton()->geometry(), QRect(45, 406, 342, 40));
  EXPECT_EQ(dialog->AutoLoginBox()->pos(), QPoint(45, 376));
  EXPECT_TRUE(dialog->CaptchaEdit()->isVisible());
  EXPECT_FALSE(dialog->CaptchaError()->isVisible());
  EXPECT_FALSE(dialog->FormError()->isVisible());
  EXPECT_EQ(Requests("/captcha"), 1);
  EXPECT_FALSE(dialog->CaptchaButton()->icon().isNull());
  EXPECT_TRUE(dialog->LoginButton()->isEnabled());

  // Second -105 (a wrong answer): the text above the captcha, a new picture.
  dialog->CaptchaEdit()->setText("wrong");
  dialog->sltLogin();
  ASSERT_TRUE(testutil::WaitUntil([&] { return dialog->CaptchaError()->isVisible(); }));
  EXPECT_EQ(dialog->CaptchaError()->text(), Zh("验证码错误"));
  ASSERT_TRUE(testutil::WaitUntil([&] { return Requests("/captcha") == 2; }));
  ASSERT_TRUE(testutil::WaitUntil([&] { return dialog->CaptchaButton()->isEnabled(); }));
  EXPECT_TRUE(dialog->CaptchaEdit()->text().isEmpty());
  EXPECT_EQ(site_.LastRequestTo("/api/login/v2").Param("captcha"), "wrong");

  // A failure other than -105 with the row shown: the text above the
  // account, and again a new picture.
  dialog->CaptchaEdit()->setText(QString::fromStdString(FakeAccounts::LastCaptchaAnswer(site_)));
  dialog->PasswordEdit()->setText("not it");
  dialog->sltLogin();
  ASSERT_TRUE(testutil::WaitUntil([&] { return dialog->FormError()->isVisible(); }));
  EXPECT_EQ(dialog->FormError()->text(), Zh("密码错误"));
  EXPECT_FALSE(dialog->CaptchaError()->isVisible());
  ASSERT_TRUE(testutil::WaitUntil([&] { return Requests("/captcha") == 3; }));
  ASSERT_TRUE(testutil::WaitUntil([&] { return dialog->CaptchaButton()->isEnabled(); }));

  // The right answer logs in.
  SignalCounter success;
  success.Watch(dialog, &UiLoginDialog::sigLoginSuccess);
  dialog->CaptchaEdit()->setText(QString::fromStdString(FakeAccounts::LastCaptchaAnswer(site_)));
  dialog->PasswordEdit()->setText("demo1234");
  dialog->sltLogin();
  ASSERT_TRUE(testutil::WaitUntil([&] { return success.count == 1; }));

  // Reopening hides the row again.
  LoggedOutFlag = true;
  dialog->LoadAccounts();
  EXPECT_FALSE(dialog->CaptchaRowShown());
  EXPECT_EQ(dialog->height(), 419);
  EXPECT_EQ(dialog->LoginButton()->geometry(), QRect(45, 334, 342, 40));
}

TEST_F(LoginDialogTest, StoresTheNameTheRequestWasSentFor) {
  UiLoginDialog* dialog = Open();
  SignalCounter success;
  success.Watch(dialog, &UiLoginDialog::sigLoginSuccess);
  Fill(dialog, "demo", "demo1234");
  dialog->sltLogin();
  // Typed before the answer is handled.
  dialog->AccountEdit()->setText("somebody else");
  ASSERT_TRUE(testutil::WaitUntil([&] { return success.count == 1; }));
  EXPECT_EQ(Profile::GetInstance()->GetUserName(), "demo");
}

TEST_F(LoginDialogTest, AnswerAfterLoggingInByOtherMeansJustCloses) {
  UiLoginDialog* dialog = Open();
  SignalCounter success;
  success.Watch(dialog, &UiLoginDialog::sigLoginSuccess);
  Fill(dialog, "demo", "demo1234");
  dialog->sltLogin();
  LoggedOutFlag = false;  // a token renewal got there first
  ASSERT_TRUE(testutil::WaitUntil([&] { return !dialog->isVisible(); }));
  EXPECT_TRUE(dialog->LoginButton()->isEnabled());
  EXPECT_EQ(success.count, 0);
  EXPECT_TRUE(Profile::GetInstance()->GetUserNames().empty());

  // Reopened while a request is still on the way: the button is usable.
  LoggedOutFlag = true;
  Fill(dialog, "demo", "demo1234");
  dialog->sltLogin();
  EXPECT_FALSE(dialog->LoginButton()->isEnabled());
  dialog->LoadAccounts();
  dialog->OpenCentered();
  EXPECT_TRUE(dialog->LoginButton()->isEnabled());
  ASSERT_TRUE(testutil::WaitUntil([&] { return success.count == 1; }));
}

// Two captcha requests whose answers arrive in the other order: the picture
// of the later request stays, as that is the captcha the site expects.
TEST_F(LoginDialogTest, OnlyTheLatestCaptchaPictureIsShown) {
  std::atomic<int> served{0};
  site_.Route("GET", "/captcha", [&](const FakeRequest&, httplib::Response& res) {
    // An answer is made when the gate lets it go: the first one let go (the
    // later request's, below) is blue, the next (the older request's) red.
    const bool first = served.fetch_add(1) == 0;
    QImage picture(80, 20, QImage::Format_RGB32);
    picture.fill(first ? Qt::blue : Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    res.set_content(bytes.toStdString(), "image/png");
  });
  FakeReplyGate& gate = FakeReplyGate::Of(site_);
  gate.Hold("/captcha");
  UiLoginDialog* dialog = Open();
  dialog->ShowCaptchaRow();
  dialog->sltUpdateCaptcha();
  ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting("/captcha") == 1; }));
  dialog->sltUpdateCaptcha();
  ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting("/captcha") == 2; }));
  auto shown = [&] {
    QToolButton* button = dialog->CaptchaButton();
    const QImage image = button->icon().pixmap(button->iconSize()).toImage();
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
  };

  // The second request answers first: its picture shows, and the button is
  // usable again.
  ASSERT_TRUE(gate.Release("/captcha", 1));
  ASSERT_TRUE(testutil::WaitUntil([&] { return dialog->CaptchaButton()->isEnabled(); }));
  EXPECT_EQ(shown(), QColor(Qt::blue));
  // The first one's late picture is dropped.
  ASSERT_TRUE(gate.Release("/captcha", 0));
  ASSERT_TRUE(testutil::WaitUntil([] { return Task::LiveTaskCount() == 0; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(shown(), QColor(Qt::blue));
  gate.Open("/captcha");
}

// Login, close, reopen, log in as another account: the first request's
// answer arriving late neither logs in nor takes the second name.
TEST_F(LoginDialogTest, OnlyTheLastRequestsAnswerCounts) {
  std::mutex mutex;
  std::condition_variable released_changed;
  std::set<std::string> released;
  auto release = [&](const std::string& user) {
    std::lock_guard<std::mutex> lock(mutex);
    released.insert(user);
    released_changed.notify_all();
  };
  site_.Route("GET", "/api/login/v2",
              [&](const FakeRequest& req, httplib::Response& res) {
                const std::string user = req.Param("userid");
                std::unique_lock<std::mutex> lock(mutex);
                released_changed.wait(lock, [&] { return released.count(user) > 0; });
                const int mid = user == "first" ? 11 : 22;
                FakeSite::ReplyJson(res, nlohmann::json{{"code", 0},
                                                        {"mid", mid},
                                                        {"access_key", "key-" + user},
                                                        {"expires", std::time(nullptr) + 3600}}
                                             .dump());
              },
              true);
  struct ReleaseAll {
    std::function<void()> run;
    ~ReleaseAll() { run(); }
  } release_all{[&] {
    release("first");
    release("second");
  }};

  UiLoginDialog* dialog = Open();
  SignalCounter success;
  success.Watch(dialog, &UiLoginDialog::sigLoginSuccess);
  Fill(dialog, "first", "secret");
  dialog->sltLogin();
  dialog->close();
  dialog->LoadAccounts();
  dialog->OpenCentered();
  Fill(dialog, "second", "secret");
  dialog->sltLogin();
  ASSERT_TRUE(testutil::WaitUntil([&] { return Requests("/api/login/v2") == 2; }));

  // The first answer is handled (its task is stopped and gone) and ignored.
  release("first");
  ASSERT_TRUE(testutil::WaitUntil([] { return Task::LiveTaskCount() == 1; }));
  EXPECT_EQ(success.count, 0);
  EXPECT_TRUE(LoggedOutFlag);
  EXPECT_EQ(Profile::GetInstance()->GetCurrentMid(), -1);
  EXPECT_FALSE(dialog->LoginButton()->isEnabled());

  release("second");
  ASSERT_TRUE(testutil::WaitUntil([&] { return success.count == 1; }));
  EXPECT_EQ(Profile::GetInstance()->GetCurrentMid(), 22);
  EXPECT_EQ(Profile::GetInstance()->GetUserName(), "second");
  EXPECT_EQ(Profile::GetInstance()->GetAccessKey(), "key-second");
}

TEST_F(LoginDialogTest, RememberedAccountsAreListedChosenAndDeleted) {
  Profile* profile = Profile::GetInstance();
  profile->SetCurrentUser("first", 1, 0, "a", true);
  profile->SetCurrentUser("second", 2, 0, "b", true);
  profile->SetCurrentUser("third", 3, 0, "c", true);
  profile->ClearCurrentMid();
  UiLoginDialog* dialog = Open();
  UiComboBox* list = dialog->AccountList();
  ASSERT_EQ(list->List()->count(), 3);
  auto row = [&](int i) {
    return qobject_cast<ComboBoxItem*>(list->List()->itemWidget(list->List()->item(i)));
  };
  EXPECT_EQ(row(0)->Name(), "third");
  EXPECT_EQ(row(2)->Name(), "first");
  EXPECT_EQ(dialog->AccountEdit()->text(), "third");
  EXPECT_EQ(row(0)->size(), QSize(340, 34));

  // Choosing a row puts its name into the field; the password stays empty.
  dialog->PasswordEdit()->setText("typed");
  list->showPopup();
  emit row(2)->sigSelect(row(2)->Name());
  EXPECT_EQ(dialog->AccountEdit()->text(), "first");
  EXPECT_EQ(dialog->PasswordEdit()->text(), "typed");

  // Deleting rows removes exactly those rows and those accounts, saved.
  row(1)->DeleteButton()->click();
  ASSERT_EQ(list->List()->count(), 2);
  EXPECT_EQ(row(0)->Name(), "third");
  EXPECT_EQ(row(1)->Name(), "first");
  row(1)->DeleteButton()->click();
  ASSERT_EQ(list->List()->count(), 1);
  EXPECT_EQ(row(0)->Name(), "third");
  EXPECT_TRUE(dialog->PasswordEdit()->text().isEmpty());
  Singleton<Profile>::Destroy();
  EXPECT_EQ(Profile::GetInstance()->GetUserNames(), std::vector<std::string>{"third"});
  // A delete from something that is not a row is ignored.
  int deleted = 0;
  QObject::connect(list, &UiComboBox::sigDelItem, [&](const QString&) { ++deleted; });
  list->sltDelItem("third");
  EXPECT_EQ(deleted, 0);
  EXPECT_EQ(list->List()->count(), 1);
}

TEST_F(LoginDialogTest, DestroyedWithAutoLoginOffForgetsTheCurrentAccount) {
  Profile::GetInstance()->SetCurrentUser("demo", 5, 0, "k", true);
  UiLoginDialog* dialog = Open();
  dialog->AutoLoginBox()->setChecked(false);
  delete dialog;
  EXPECT_EQ(Profile::GetInstance()->GetCurrentMid(), -1);
}

TEST_F(LoginDialogTest, LinksOpenTheAccountPages) {
  std::vector<QUrl> opened;
  UrlOpener::SetHandlerForTesting([&](const QUrl& url) {
    opened.push_back(url);
    return true;
  });
  UiLoginDialog* dialog = Open();
  dialog->RegisterLink()->click();
  dialog->ForgotPasswordLink()->click();
  UrlOpener::SetHandlerForTesting([](const QUrl&) { return false; });
  ASSERT_EQ(opened.size(), 2u);
  const QString host = QString::fromStdString(site_.HttpsHost());
  EXPECT_EQ(opened[0], QUrl("https://" + host + "/register/phone"));
  EXPECT_EQ(opened[1], QUrl("https://" + host + "/resetpwd"));
}

}  // namespace

namespace {

// The captcha picture is the account server's: one that declares 60,000 x
// 60,000 pixels, or an SVG that draws a local file, is refused; the captcha
// button stays empty and the memory flat.
TEST_F(LoginDialogTest, AHostileCaptchaPictureIsRefused) {
  const QString secret = home_.Home() + "/secret.png";
  ASSERT_TRUE(testutil::WriteFileBytes(secret, testutil::PictureBytes(160, 40, Qt::red)));
  {
    auto lock = site_.Lock();
    site_.Module<FakeAccountState>().captcha_required = true;
  }
  for (const testutil::HostilePicture& c : testutil::HostilePictures(secret)) {
    const std::string bytes = c.bytes.toStdString();
    site_.Route("GET", "/captcha", [bytes](const FakeRequest&, httplib::Response& res) {
      res.set_content(bytes, "image/png");
    });
    testutil::ScopedLogFile log;
    testutil::FileOpenWatch watch(secret);
    ASSERT_TRUE(watch.Armed());
    testutil::PeakMemory memory;
    UiLoginDialog* dialog = Open();
    Fill(dialog, "demo", "demo1234");
    dialog->sltLogin();
    ASSERT_TRUE(testutil::WaitUntil([&] { return dialog->CaptchaRowShown(); })) << c.name;
    ASSERT_TRUE(testutil::WaitUntil([&] { return log.Contains("load data fail"); })) << c.name;
    ASSERT_TRUE(testutil::WaitUntil([&] { return dialog->CaptchaButton()->isEnabled(); }));
    EXPECT_TRUE(log.Contains("picture refused")) << c.name;
    EXPECT_TRUE(dialog->CaptchaButton()->icon().isNull()) << c.name;
    EXPECT_LT(memory.RiseKb(), 64 * 1024) << c.name;
    EXPECT_FALSE(watch.Opened()) << c.name;
    delete dialog;
  }
}

}  // namespace

namespace {

// --- the cookies of a login attempt ----------------------------------------------

// Two people log in for the first time one after the other, each through a
// captcha: the second one's requests carry nothing the site handed the
// first, and each account ends up with its own session in its own jar.
TEST_F(LoginDialogTest, TwoNewcomersNeverSendEachOthersCookies) {
  {
    auto lock = site_.Lock();
    FakeAccountState& state = site_.Module<FakeAccountState>();
    state.accounts.push_back(FakeAccount{"second", "second123", 20002, "Second", false});
    state.captcha_required = true;
  }
  UiLoginDialog* dialog = Open();
  SignalCounter success;
  success.Watch(dialog, &UiLoginDialog::sigLoginSuccess);
  // Logs name in through the captcha the first answer asks for; returns the
  // session the captcha was handed in.
  auto log_in = [&](const QString& name, const QString& password) {
    const int before = success.count;
    Fill(dialog, name, password);
    dialog->sltLogin();
    EXPECT_TRUE(testutil::WaitUntil([&] { return dialog->CaptchaRowShown(); }));
    EXPECT_TRUE(testutil::WaitUntil([&] { return dialog->CaptchaButton()->isEnabled(); }));
    dialog->CaptchaEdit()->setText(QString::fromStdString(FakeAccounts::LastCaptchaAnswer(site_)));
    dialog->sltLogin();
    EXPECT_TRUE(testutil::WaitUntil([&] { return success.count == before + 1; }))
        << name.toStdString();
    EXPECT_TRUE(TasksEnded());
    const FakeRequest login = site_.LastRequestTo("/api/login/v2");
    EXPECT_EQ(login.Param("userid"), name.toStdString());
    return login.Cookie("sid");
  };

  const std::string first = log_in("demo", "demo1234");
  ASSERT_FALSE(first.empty());
  EXPECT_NE(AccountJar(FakeAccounts::kDemoMid).find("\tsid\t" + first), std::string::npos);

  // The first account logs out; the second person types a name of their own.
  Profile::GetInstance()->LogoutCurrentUser();
  LoggedOutFlag = true;
  site_.ClearRequests();
  dialog->LoadAccounts();
  dialog->OpenCentered();
  const std::string second = log_in("second", "second123");
  EXPECT_FALSE(second.empty());
  EXPECT_NE(second, first);
  for (const FakeRequest& request : site_.Requests())
    EXPECT_EQ(request.Header("Cookie").find(first), std::string::npos) << request.path;
  EXPECT_NE(AccountJar(20002).find("\tsid\t" + second), std::string::npos);
  EXPECT_EQ(AccountJar(20002).find(first), std::string::npos);
  EXPECT_TRUE(LoginJars().isEmpty()) << LoginJars().join(' ').toStdString();
}

// However an attempt ends, its jar goes; a session the site set with a
// successful login stays, in the account's own jar.
TEST_F(LoginDialogTest, AnAttemptsJarGoesWhenTheAttemptEnds) {
  const long long expires = std::time(nullptr) + 3600;
  const nlohmann::json success = {
      {"code", 0}, {"mid", 7}, {"access_key", "k"}, {"expires", expires}};
  enum class End { kSuccess, kFailure, kClosedWhileSending, kClosedAtTheCaptcha, kOtherName };
  struct Case {
    const char* name;
    End end;
  } const cases[] = {
      {"success", End::kSuccess},
      {"failure", End::kFailure},
      {"closed while the login is on its way", End::kClosedWhileSending},
      {"closed at the captcha", End::kClosedAtTheCaptcha},
      {"another name typed", End::kOtherName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoggedOutFlag = true;
    Profile::GetInstance()->ClearCurrentMid();
    UiLoginDialog* dialog = Open();
    Fill(dialog, "someone", "secret");
    switch (c.end) {
      case End::kSuccess: {
        AnswerLogin(success, "visit=one");
        SignalCounter succeeded;
        succeeded.Watch(dialog, &UiLoginDialog::sigLoginSuccess);
        dialog->sltLogin();
        ASSERT_TRUE(testutil::WaitUntil([&] { return succeeded.count == 1; }));
        break;
      }
      case End::kFailure:
        AnswerLogin({{"code", -627}}, "visit=two");
        dialog->sltLogin();
        ASSERT_TRUE(WaitForAnswer(dialog));
        EXPECT_TRUE(dialog->FormError()->isVisible());
        break;
      case End::kClosedWhileSending: {
        AnswerLogin({{"code", -627}}, "visit=three");
        FakeReplyGate& gate = FakeReplyGate::Of(site_);
        gate.Hold("/api/login/v2");
        dialog->sltLogin();
        ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting("/api/login/v2") == 1; }));
        dialog->close();
        gate.Open("/api/login/v2");
        break;
      }
      case End::kClosedAtTheCaptcha:
      case End::kOtherName:
        // The captcha's session is the attempt's.
        AnswerLogin({{"code", -105}});
        dialog->sltLogin();
        ASSERT_TRUE(testutil::WaitUntil([&] { return dialog->CaptchaRowShown(); }));
        ASSERT_TRUE(testutil::WaitUntil([&] { return dialog->CaptchaButton()->isEnabled(); }));
        ASSERT_TRUE(TasksEnded());
        EXPECT_EQ(LoginJars().size(), 1);
        if (c.end == End::kOtherName) {
          dialog->AccountEdit()->setText("someone else");
          EXPECT_TRUE(dialog->isVisible());
        } else {
          dialog->close();
        }
        break;
    }
    ASSERT_TRUE(TasksEnded());
    EXPECT_TRUE(LoginJars().isEmpty()) << LoginJars().join(' ').toStdString();
    if (c.end == End::kSuccess) {
      EXPECT_NE(AccountJar(7).find("\tvisit\tone"), std::string::npos);
    }
    delete dialog;
  }
}

// The name changes after a captcha was handed out: the login for the new
// name goes without the old name's captcha session.
TEST_F(LoginDialogTest, AnotherNameDoesNotTakeTheCaptchaSessionAlong) {
  {
    auto lock = site_.Lock();
    site_.Module<FakeAccountState>().captcha_required = true;
  }
  UiLoginDialog* dialog = Open();
  Fill(dialog, "demo", "demo1234");
  dialog->sltLogin();
  ASSERT_TRUE(testutil::WaitUntil([&] { return dialog->CaptchaRowShown(); }));
  ASSERT_TRUE(testutil::WaitUntil([&] { return dialog->CaptchaButton()->isEnabled(); }));
  site_.ClearRequests();
  dialog->AccountEdit()->setText("nobody");
  dialog->CaptchaEdit()->setText(QString::fromStdString(FakeAccounts::LastCaptchaAnswer(site_)));
  dialog->sltLogin();
  ASSERT_TRUE(WaitForAnswer(dialog));
  const FakeRequest login = site_.LastRequestTo("/api/login/v2");
  EXPECT_EQ(login.Param("userid"), "nobody");
  EXPECT_EQ(login.Header("Cookie"), "");
}

}  // namespace
