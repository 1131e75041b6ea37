// Task-level tests of the login, captcha, account, notice, log upload and
// feedback tasks: each runs against the stand-in site and reports through
// the message registry to a receiver on the GUI thread.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>

#include <nlohmann/json.hpp>

#include "fakesite/FakeAccountRoutes.h"
#include "fakesite/FakeSite.h"
#include "foundation/Profile.h"
#include "foundation/TaskResult.h"
#include "server/endpoints/FeedbackAddTask.h"
#include "server/endpoints/GetCaptchaTask.h"
#include "server/endpoints/GetNoticeTask.h"
#include "server/endpoints/JsonFields.h"
#include "server/endpoints/GetUserInfoTask.h"
#include "server/endpoints/LoginTask.h"
#include "server/transport/LoginCookieJar.h"
#include "server/transport/QuorApi.h"
#include "server/endpoints/RenewTokenTask.h"
#include "server/ServerTestUtil.h"
#include "server/tasks/TaskMessages.h"
#include "server/endpoints/UploadLogFileTask.h"
#include "support/FakeSiteClient.h"
#include "support/TestUtil.h"

namespace {

using servertest::Received;
using servertest::Recorder;

// The login message's values, copied inside the handler because the TaskResult behind WPARAM is
// only readable while the message is handled.
struct LoginOutcome {
  int code = 0;
  std::string access_key;
  int expires = 0;
  int mid = 0;
};

// Members are built in order: the data home, then the site, then settings that point the client at
// that site. They go in reverse order after TearDown.
class AccountTasksTest : public ::testing::Test {
 protected:
  // Runs once for the whole suite, before any of its tests.
  static void SetUpTestSuite() { QuorApi::GlobalInit(); }

  void TearDown() override {
    // Let every task end before the site and the data folder go.
    EXPECT_TRUE(AllTasksEnded());
    // The profile singleton is let go so that the next test builds its own, in its own data
    // folder.
    Singleton<Profile>::Destroy();
  }

  static bool AllTasksEnded() {
    // Polls with a zero wait until no task is left, and gives up after 20 seconds.
    return testutil::WaitUntil([] { return Task::WaitForAllTasks(std::chrono::milliseconds(0)); },
                               std::chrono::seconds(20));
  }

  // Remembers the demo account as the current one with a fresh key.
  std::string SignInDemo(bool auto_login = true, int expires = 0) {
    // The site issues the key itself, so it accepts the key as the demo account's.
    const std::string key = FakeAccounts::IssueKey(site_, FakeAccounts::kDemoMid);
    // An expires of zero means one hour from now, so this helper cannot store a zero expiry.
    Profile::GetInstance()->SetCurrentUser(FakeAccounts::kDemoName, FakeAccounts::kDemoMid,
                                           expires ? expires : GetCurrentTs() + 3600, key,
                                           auto_login);
    return key;
  }

  FakeAccountState& State() { return site_.Module<FakeAccountState>(); }

  // Runs a LoginTask (with the attempt's jar given) and returns what
  // message 1044 carried.
  LoginOutcome Login(const std::string& name, const std::string& password,
                     const std::string& captcha = std::string(),
                     const std::shared_ptr<LoginCookieJar>& jar = nullptr) {
    // The Recorder stops the task after on_message has run, as the real receivers do.
    Recorder window;
    LoginOutcome out;
    window.on_message = [&](const Received& r) {
      EXPECT_EQ(r.message, WM_TASK_LOGIN);
      auto* result = reinterpret_cast<const TaskResult*>(r.wparam);
      out.code = result->code;
      out.access_key = result->access_key;
      out.expires = result->expires;
      out.mid = result->mid;
    };
    Profile::GetInstance()->SetLoginName(name);
    // Without a captcha, the overload that takes none is used, so an empty answer never reaches
    // the task.
    if (captcha.empty()) StartTask<LoginTask>(window.MessageHandle(), name, password, jar);
    else StartTask<LoginTask>(window.MessageHandle(), name, password, captcha, jar);
    // Each task is expected to send exactly one message.
    EXPECT_TRUE(testutil::WaitUntil([&] { return window.received.size() == 1; }));
    return out;
  }

  // Runs a GetCaptchaTask (with the attempt's jar given); returns the
  // picture (null when it did not load).
  QImage Captcha(const std::shared_ptr<LoginCookieJar>& jar = nullptr) {
    Recorder window;
    QImage image;
    window.on_message = [&](const Received& r) {
      EXPECT_EQ(r.message, WM_TASK_GET_CAPTCHA);
      // The picture is copied here, because the object behind WPARAM is only valid inside the
      // handler.
      image = *reinterpret_cast<const QImage*>(r.wparam);
    };
    StartTask<GetCaptchaTask>(window.MessageHandle(), jar);
    EXPECT_TRUE(testutil::WaitUntil([&] { return window.received.size() == 1; }));
    return image;
  }

  testutil::ScopedDataHome home_;
  FakeSite site_;
  testutil::ScopedSiteSettings settings_{site_};
};

using servertest::ClosedPort;

// --- login ------------------------------------------------------------------------

TEST_F(AccountTasksTest, LoginSendsTheEncryptedHashAndPasswordAndReportsTheKey) {
  // Captures what the tasks log during this test, so that the log can be searched for secrets
  // afterwards.
  testutil::ScopedLogFile log;
  LoginOutcome out = Login(FakeAccounts::kDemoName, FakeAccounts::kDemoPassword);
  EXPECT_EQ(out.code, 0);  // the site decrypted "pwd" to its hash + the password
  EXPECT_EQ(out.mid, FakeAccounts::kDemoMid);
  // The site maps the reported key back to the demo account, which shows the key is one it issued.
  EXPECT_EQ(FakeAccounts::MidForKey(site_, out.access_key), FakeAccounts::kDemoMid);
  EXPECT_GT(out.expires, GetCurrentTs());

  // Both the key request and the login carry a valid signature; only the login is checked for
  // HTTPS.
  FakeRequest key_request = site_.LastRequestTo("/api/login/get_key");
  EXPECT_TRUE(key_request.signature_ok);
  FakeRequest login = site_.LastRequestTo("/api/login/v2");
  EXPECT_TRUE(login.https);
  EXPECT_TRUE(login.signature_ok);
  EXPECT_EQ(login.Param("userid"), FakeAccounts::kDemoName);
  EXPECT_EQ(login.Param("pwd").size(), 172u);  // one 1024-bit block in Base64
  // A plain login sends no captcha parameter at all.
  EXPECT_FALSE(login.Has("captcha"));
  // Only the encrypted form travels; the plain password appears nowhere in the query.
  EXPECT_EQ(login.query.find(FakeAccounts::kDemoPassword), std::string::npos);

  // No secret reaches the log.
  EXPECT_TRUE(log.Contains("Get access_key: "));
  EXPECT_TRUE(log.Contains("login result "));
  // The log has its usual lines, but not the key, the password or the app secret.
  EXPECT_FALSE(log.Contains(out.access_key));
  EXPECT_FALSE(log.Contains(FakeAccounts::kDemoPassword));
  EXPECT_FALSE(log.Contains(site_.AppSecret()));
}

TEST_F(AccountTasksTest, LongPasswordsTakeTwoRsaBlocks) {
  {
    auto lock = site_.Lock();
    // Two accounts whose passwords sit on either side of the one-block limit.
    State().accounts.push_back(FakeAccount{"long", std::string(101, 'x'), 77, "Long", false});
    State().accounts.push_back(FakeAccount{"edge", std::string(102, 'y'), 78, "Edge", false});
  }
  // The hash is 16 characters: 16 + 101 = 117 bytes fit one block, 118 need two.
  LoginOutcome one = Login("long", std::string(101, 'x'));
  EXPECT_EQ(one.code, 0);
  EXPECT_EQ(site_.LastRequestTo("/api/login/v2").Param("pwd").size(), 172u);
  LoginOutcome two = Login("edge", std::string(102, 'y'));
  EXPECT_EQ(two.code, 0);
  // 344 characters are two Base64 blocks of 172 each.
  EXPECT_EQ(site_.LastRequestTo("/api/login/v2").Param("pwd").size(), 344u);
}

TEST_F(AccountTasksTest, WrongPasswordAndUnknownUserAreReported) {
  LoginOutcome wrong = Login(FakeAccounts::kDemoName, "nope");
  // The site's codes for a wrong password and for an unknown name; a refusal comes with no key.
  EXPECT_EQ(wrong.code, -627);
  EXPECT_EQ(wrong.access_key, "");
  LoginOutcome unknown = Login("nobody", "x");
  EXPECT_EQ(unknown.code, -626);
}

TEST_F(AccountTasksTest, UnreadableKeySendsAnEmptyPasswordAndTheServerDecides) {
  // A get_key reply whose key cannot be read as one.
  site_.Route("GET", "/api/login/get_key", [](const FakeRequest&, httplib::Response& res) {
    FakeSite::ReplyJson(res, R"({"code":0,"hash":"abc","key":"not a key"})");
  });
  LoginOutcome out = Login(FakeAccounts::kDemoName, FakeAccounts::kDemoPassword);
  // The login still goes out with pwd present but empty, and the site's refusal code reaches the
  // message.
  EXPECT_EQ(out.code, -662);
  FakeRequest login = site_.LastRequestTo("/api/login/v2");
  EXPECT_TRUE(login.Has("pwd"));
  EXPECT_EQ(login.Param("pwd"), "");
}

TEST_F(AccountTasksTest, RefusedLoginGivesTheTransferCodeAndMissingValues) {
  ServerSettings s = testutil::SettingsFor(site_);
  // Points the account host at a bound port that nobody listens on, so the connection is refused.
  s.hosts[static_cast<int>(ServerKind::kAccount)] = "127.0.0.1:" + std::to_string(ClosedPort());
  ServerSettings::SetCurrent(s);
  LoginOutcome out = Login(FakeAccounts::kDemoName, FakeAccounts::kDemoPassword);
  // The transfer error's code comes through, and the fields a reply would have filled stay at
  // -1000.
  EXPECT_EQ(out.code, 7);
  EXPECT_EQ(out.access_key, "");
  EXPECT_EQ(out.expires, -1000);
  EXPECT_EQ(out.mid, -1000);
}

// A first-time user: the typed name is no remembered account, so there is no
// user folder; the captcha's session cookie reaches the login that follows
// through the attempt's jar.
TEST_F(AccountTasksTest, FirstTimeUserLogsInAfterACaptcha) {
  {
    auto lock = site_.Lock();
    // From here on, a login without a captcha answer is refused with -105.
    State().captcha_required = true;
  }
  // One jar serves the whole attempt: the session cookie set by the captcha request is the one the
  // second login sends.
  std::shared_ptr<LoginCookieJar> jar = LoginCookieJar::Create();
  ASSERT_TRUE(jar);
  LoginOutcome first = Login(FakeAccounts::kDemoName, FakeAccounts::kDemoPassword, "", jar);
  EXPECT_EQ(first.code, -105);

  QImage picture = Captcha(jar);
  ASSERT_FALSE(picture.isNull());
  EXPECT_GT(picture.width(), 0);
  // The answer the site drew for the picture it served, four characters long.
  const std::string answer = FakeAccounts::LastCaptchaAnswer(site_);
  ASSERT_EQ(answer.size(), 4u);

  LoginOutcome second = Login(FakeAccounts::kDemoName, FakeAccounts::kDemoPassword, answer, jar);
  EXPECT_EQ(second.code, 0);
  FakeRequest login = site_.LastRequestTo("/api/login/v2");
  EXPECT_EQ(login.Param("captcha"), answer);
  // The captcha session's sid cookie came along through the jar.
  EXPECT_FALSE(login.Cookie("sid").empty());

  // The jar is the owner's alone, and goes with the last task that used it.
  struct stat st {};
  ASSERT_EQ(stat(jar->path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const std::string path = jar->path();
  jar.reset();
  // Tasks may still hold the jar after the test lets go of it, so the file is checked only once
  // they have all ended.
  ASSERT_TRUE(AllTasksEnded());
  EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
}

// A remembered name: the login tasks go through the attempt's jar alone,
// neither sending the account's cookies nor leaving the captcha's session in
// the account's jar (only a successful login hands it over).
TEST_F(AccountTasksTest, RememberedUserLogsInThroughTheAttemptsJarAlone) {
  SignInDemo();
  const std::string account_jar = Profile::GetInstance()->GetCookiePath();
  // One cookie named mine, written as a line of the tab-separated cookie-file format, in the
  // account's own jar.
  const QByteArray account_cookies = "127.0.0.1\tFALSE\t/\tFALSE\t0\tmine\tkept\n";
  ASSERT_TRUE(testutil::WriteFileBytes(QString::fromStdString(account_jar), account_cookies));
  // The demo account stops being the current one, while its jar file stays on disk.
  Profile::GetInstance()->ClearCurrentMid();
  {
    auto lock = site_.Lock();
    State().captcha_required = true;
  }
  std::shared_ptr<LoginCookieJar> jar = LoginCookieJar::Create();
  ASSERT_TRUE(jar);
  ASSERT_FALSE(Captcha(jar).isNull());
  LoginOutcome out = Login(FakeAccounts::kDemoName, FakeAccounts::kDemoPassword,
                           FakeAccounts::LastCaptchaAnswer(site_), jar);
  EXPECT_EQ(out.code, 0);
  const FakeRequest login = site_.LastRequestTo("/api/login/v2");
  EXPECT_FALSE(login.Cookie("sid").empty());
  // The account jar's cookie stays out of the login request.
  EXPECT_EQ(login.Cookie("mine"), "");
  // The account's jar is left byte for byte as it was written, so the captcha session never went
  // into it.
  EXPECT_EQ(testutil::ReadFile(QString::fromStdString(account_jar)), account_cookies);
}

TEST_F(AccountTasksTest, WrongCaptchaIsRefused) {
  {
    auto lock = site_.Lock();
    State().captcha_required = true;
  }
  ASSERT_FALSE(Captcha().isNull());
  const std::string answer = FakeAccounts::LastCaptchaAnswer(site_);
  // Any four characters other than the real answer; 0000 is swapped for 1111 when it happens to be
  // the answer.
  const std::string wrong = answer == "0000" ? "1111" : "0000";
  EXPECT_EQ(Login(FakeAccounts::kDemoName, FakeAccounts::kDemoPassword, wrong).code, -105);
}

TEST_F(AccountTasksTest, CaptchaThatDoesNotLoadStillReportsANullPicture) {
  testutil::ScopedLogFile log;
  // The captcha address answers with text that is no picture.
  site_.Route("GET", "/captcha", [](const FakeRequest&, httplib::Response& res) {
    res.set_content("not a picture", "text/plain");
  });
  // The task still sends its message, with a null image, and logs the failed load.
  EXPECT_TRUE(Captcha().isNull());
  EXPECT_TRUE(log.Contains("load data fail"));
}

TEST_F(AccountTasksTest, WindowZeroTasksDoTheirWorkAndTellNobody) {
  Profile::GetInstance()->SetLoginName(FakeAccounts::kDemoName);
  // With window zero, each task makes its request and sends no message; each request reaches the
  // site exactly once.
  StartTask<LoginTask>(HWND(0), std::string(FakeAccounts::kDemoName),
                       std::string(FakeAccounts::kDemoPassword));
  StartTask<GetCaptchaTask>(HWND(0));
  StartTask<GetNoticeTask>(HWND(0), 5);
  EXPECT_TRUE(AllTasksEnded());
  EXPECT_EQ(site_.RequestsTo("/api/login/v2").size(), 1u);
  EXPECT_EQ(site_.RequestsTo("/captcha").size(), 1u);
  EXPECT_EQ(site_.RequestsTo("/x/web-show/notice").size(), 1u);
}

// --- token renewal ------------------------------------------------------------------

struct RenewRun {
  bool got_message = false;
  int code = 0;
};

class RenewTokenTest : public AccountTasksTest {
 protected:
  RenewRun Renew() {
    Recorder window;
    RenewRun run;
    window.on_message = [&](const Received& r) {
      EXPECT_EQ(r.message, WM_TASK_RENEW_TOKEN);
      run.got_message = true;
      // The result code travels in WPARAM itself, not in a record behind it.
      run.code = static_cast<int>(static_cast<LPARAM>(r.wparam));
    };
    StartTask<RenewTokenTask>(window.MessageHandle());
    // Some runs send no message, so the wait is for the tasks to end; PumpEvents then delivers
    // anything they posted.
    EXPECT_TRUE(AllTasksEnded());
    testutil::PumpEvents();
    return run;
  }
};

TEST_F(RenewTokenTest, RenewsAValidKeyAndStoresTheNewExpiry) {
  testutil::ScopedLogFile log;
  // With sixty seconds of validity left, the key is renewed and the new stored expiry lies more
  // than an hour ahead.
  const std::string key = SignInDemo(true, GetCurrentTs() + 60);
  RenewRun run = Renew();
  EXPECT_TRUE(run.got_message);
  EXPECT_EQ(run.code, 0);
  EXPECT_GT(Profile::GetInstance()->GetExpires(), GetCurrentTs() + 3600);
  FakeRequest req = site_.LastRequestTo("/api/login/renewToken");
  EXPECT_TRUE(req.signature_ok);
  // The renewal sends the stored key itself.
  EXPECT_EQ(req.Param("access_key"), key);
  EXPECT_TRUE(log.Contains("renew token result "));
  EXPECT_FALSE(log.Contains(key));  // the reply holds the key: masked
}

TEST_F(RenewTokenTest, ExpiryUpToNowCountsAsExpired) {
  // An expiry equal to the current time gives code 100 without any request.
  SignInDemo(true, GetCurrentTs());
  RenewRun run = Renew();
  EXPECT_TRUE(run.got_message);
  EXPECT_EQ(run.code, 100);
  EXPECT_TRUE(site_.RequestsTo("/api/login/renewToken").empty());
}

TEST_F(RenewTokenTest, ExpiredKeyWithWindowZeroTellsNobodyAndLogsNothing) {
  testutil::ScopedLogFile log;
  SignInDemo(true, GetCurrentTs() - 5);
  StartTask<RenewTokenTask>(HWND(0));
  EXPECT_TRUE(AllTasksEnded());
  // Nothing about the expiry is logged and no renewal is sent.
  EXPECT_FALSE(log.Contains("GetExpires:"));
  EXPECT_TRUE(site_.RequestsTo("/api/login/renewToken").empty());
}

TEST_F(RenewTokenTest, NoAutoLoginOrNoAccountSendsNothingOrExpired) {
  // Without auto-login, the task neither sends a request nor reports back.
  SignInDemo(false);
  RenewRun manual = Renew();
  EXPECT_FALSE(manual.got_message);
  EXPECT_TRUE(site_.RequestsTo("/api/login/renewToken").empty());

  Profile::GetInstance()->ClearCurrentMid();  // expiry -1: expired
  RenewRun nobody = Renew();
  EXPECT_TRUE(nobody.got_message);
  EXPECT_EQ(nobody.code, 100);
}

TEST_F(RenewTokenTest, RefusedKeyOrTransferFailureKeepsTheStoredExpiry) {
  const int expires = GetCurrentTs() + 600;
  // A key the site never issued, so it refuses the renewal with -2.
  Profile::GetInstance()->SetCurrentUser(FakeAccounts::kDemoName, FakeAccounts::kDemoMid, expires,
                                         "unknownkey", true);
  RenewRun refused = Renew();
  EXPECT_EQ(refused.code, -2);
  // A refusal leaves the stored expiry as it was.
  EXPECT_EQ(Profile::GetInstance()->GetExpires(), expires);

  ServerSettings s = testutil::SettingsFor(site_);
  s.hosts[static_cast<int>(ServerKind::kAccount)] = "127.0.0.1:" + std::to_string(ClosedPort());
  ServerSettings::SetCurrent(s);
  RenewRun failed = Renew();
  // The refused connection gives code 7, and the expiry again stays as it was.
  EXPECT_EQ(failed.code, 7);
  EXPECT_EQ(Profile::GetInstance()->GetExpires(), expires);
}

// --- account info ---------------------------------------------------------------------

struct UserInfo {
  bool null_result = false;
  std::string user_name;
  QString face_path;
};

class UserInfoTest : public AccountTasksTest {
 protected:
  UserInfo Run() {
    Recorder window;
    UserInfo info;
    window.on_message = [&](const Received& r) {
      EXPECT_EQ(r.message, WM_TASK_GET_USER_INFO);
      auto* result = reinterpret_cast<const TaskResult*>(r.wparam);
      // A null WPARAM is recorded rather than read, for the runs that have no access key.
      info.null_result = result == nullptr;
      if (result) {
        info.user_name = result->user_name;
        info.face_path = QString::fromStdWString(result->face_path);
      }
    };
    StartTask<GetUserInfoTask>(window.MessageHandle());
    EXPECT_TRUE(testutil::WaitUntil([&] { return window.received.size() == 1; }));
    return info;
  }
};

TEST_F(UserInfoTest, FetchesNameAndFaceOnceAndReusesTheStoredPicture) {
  SignInDemo();
  UserInfo first = Run();
  EXPECT_EQ(first.user_name, "演示用户");
  // The face is stored in the account's folder, named after its mid, with the bmp extension.
  const QString expected = home_.DataDir() + "/" + QString::number(FakeAccounts::kDemoMid) + "/" +
                           QString::number(FakeAccounts::kDemoMid) + ".bmp";
  EXPECT_EQ(first.face_path, expected);
  EXPECT_EQ(testutil::ReadFile(expected).toStdString(),
            FakeAccounts::FacePicture(FakeAccounts::kDemoMid));
  const QImage face(expected);
  EXPECT_FALSE(face.isNull());
  EXPECT_EQ(face.width(), face.height());  // a face, not a strip
  // Owner-only, like every other file of the user.
  EXPECT_EQ(QFileInfo(expected).permissions() & 0x0777, QFileDevice::ReadUser | QFileDevice::WriteUser);
  EXPECT_TRUE(site_.LastRequestTo("/api/myinfo").signature_ok);
  EXPECT_EQ(site_.RequestsTo("/face/10001.bmp").size(), 1u);

  // The second run finds the stored file and reports the same path without fetching the picture
  // again.
  UserInfo second = Run();
  EXPECT_EQ(second.face_path, expected);
  EXPECT_EQ(site_.RequestsTo("/face/10001.bmp").size(), 1u);
}

TEST_F(UserInfoTest, DefaultFaceGivesNoPath) {
  {
    auto lock = site_.Lock();
    // The first account uses the site's default face.
    State().accounts[0].default_face = true;
  }
  SignInDemo();
  UserInfo info = Run();
  EXPECT_EQ(info.user_name, "演示用户");
  EXPECT_TRUE(info.face_path.isEmpty());
  // A default face is neither fetched nor given a path.
  EXPECT_TRUE(site_.RequestsTo("/images/member/noface.gif").empty());
}

// The face address comes from the reply: only http and https are fetched,
// so a "file://" address cannot copy a local file into the user folder.
TEST_F(UserInfoTest, FaceAddressOtherThanHttpIsNotFetched) {
  const QString secret = home_.Home() + "/secret.txt";
  {
    QFile file(secret);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("local secret");
  }
  const std::string face = "file://" + secret.toStdString();
  site_.Route("GET", "/api/myinfo", [face](const FakeRequest&, httplib::Response& res) {
    FakeSite::ReplyJson(res, nlohmann::json{{"code", 0}, {"uname", "u"}, {"face", face}}.dump());
  });
  SignInDemo();
  UserInfo info = Run();
  EXPECT_EQ(info.user_name, "u");
  // The name still came through, but no copy of the local file appears in the user folder.
  EXPECT_FALSE(QFile::exists(home_.DataDir() + "/" + QString::number(FakeAccounts::kDemoMid) +
                             "/secret.txt"));
}

TEST_F(UserInfoTest, NoAccessKeyGivesWparamZeroAndNoRequest) {
  // No account was signed in, so there is no access key to send.
  UserInfo info = Run();
  EXPECT_TRUE(info.null_result);
  EXPECT_TRUE(site_.RequestsTo("/api/myinfo").empty());
}

TEST_F(UserInfoTest, RefusedKeyGivesAnEmptyNameAndNoFace) {
  // For a key the site does not know, the message still carries a result, but with an empty name
  // and no face.
  Profile::GetInstance()->SetCurrentUser("demo", FakeAccounts::kDemoMid, GetCurrentTs() + 60,
                                         "stale", true);
  UserInfo info = Run();
  EXPECT_FALSE(info.null_result);
  EXPECT_EQ(info.user_name, "");
  EXPECT_TRUE(info.face_path.isEmpty());
}

// --- notices -------------------------------------------------------------------------

struct Notices {
  bool null_result = false;
  int code = 0;
  std::vector<std::string> notices;
  std::vector<std::string> links;
};

class NoticeTest : public AccountTasksTest {
 protected:
  Notices Run() {
    Recorder window;
    Notices out;
    window.on_message = [&](const Received& r) {
      EXPECT_EQ(r.message, WM_TASK_GET_NOTICE);
      auto* result = reinterpret_cast<const TaskResult*>(r.wparam);
      out.null_result = result == nullptr;
      if (!result) return;
      out.code = result->code;
      // The lists are reached through pointers in the result, so they are copied while the handler
      // runs.
      out.notices = *result->notices;
      out.links = *result->links;
    };
    StartTask<GetNoticeTask>(window.MessageHandle(), 5);
    EXPECT_TRUE(testutil::WaitUntil([&] { return window.received.size() == 1; }));
    return out;
  }
};

TEST_F(NoticeTest, MembersComeInKeyOrder) {
  Notices out = Run();
  EXPECT_FALSE(out.null_result);
  EXPECT_EQ(out.code, 0);
  EXPECT_EQ(out.notices, (std::vector<std::string>{"notice a", "notice b"}));
  EXPECT_EQ(out.links, (std::vector<std::string>{"http://example.com/a", "http://example.com/b"}));
  FakeRequest req = site_.LastRequestTo("/x/web-show/notice");
  // Notices go over plain HTTP without a signature, with tp and count in the query.
  EXPECT_FALSE(req.https);
  EXPECT_EQ(req.Param("tp"), "uptool");
  EXPECT_EQ(req.Param("count"), "5");
  EXPECT_FALSE(req.has_signature);
}

TEST_F(NoticeTest, OddShapesAreSkippedAndMissingTextsAreEmpty) {
  {
    auto lock = site_.Lock();
    // Only the first entry of each member is read, and only when it is an object. "ignored" is
    // skipped; the empty array, the string and the array holding a number add nothing; the empty
    // object adds empty texts.
    State().notices_data =
        R"({"c":[{"message":"only text"},{"message":"ignored"}],"d":[],"e":"x","f":[1],"g":[{}]})";
  }
  Notices out = Run();
  EXPECT_EQ(out.notices, (std::vector<std::string>{"only text", ""}));
  EXPECT_EQ(out.links, (std::vector<std::string>{"", ""}));
}

TEST_F(NoticeTest, ThousandsOfNoticesAreReadUpToTheCap) {
  {
    nlohmann::json data = nlohmann::json::object();
    for (int i = 0; i < 3000; ++i) {
      char key[16];
      // Zero-padded keys, so key order matches number order and n00000 comes first.
      std::snprintf(key, sizeof key, "n%05d", i);
      data[key] = nlohmann::json::array({{{"message", key}, {"link", "http://example.com/"}}});
    }
    auto lock = site_.Lock();
    State().notices_data = data.dump();
  }
  testutil::ScopedLogFile log;
  Notices out = Run();
  ASSERT_EQ(JsonFields::kMaxNotices, out.notices.size());
  EXPECT_EQ(JsonFields::kMaxNotices, out.links.size());
  EXPECT_EQ("n00000", out.notices.front());
  // The log names both the reply's count and the number that was read.
  EXPECT_TRUE(log.Contains("notices: 3000 in the reply, the first 20 are read"));
}

TEST_F(NoticeTest, ReplyWithoutDataGivesWparamZero) {
  // A reply with an error code and no data member.
  site_.Route("GET", "/x/web-show/notice", [](const FakeRequest&, httplib::Response& res) {
    FakeSite::ReplyJson(res, R"({"code":-404,"message":"none"})");
  });
  EXPECT_TRUE(Run().null_result);
}

// --- log upload and feedback ------------------------------------------------------------

class LogUploadTest : public AccountTasksTest {
 protected:
  void WriteLog(const QByteArray& bytes) {
    // Creates the data folder first, since a test may write the log before anything else has made
    // the folder.
    QDir().mkpath(home_.DataDir());
    QFile file(home_.DataDir() + "/release.log");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
};

TEST_F(LogUploadTest, UploadsTheLogThenFilesTheFeedbackWithItsAddress) {
  const std::string key = SignInDemo();
  // Thirteen bytes with control characters and a CRLF, so the upload is shown to send them
  // unchanged.
  const QByteArray log_bytes("\x01\x02scrambled\r\n", 13);
  WriteLog(log_bytes);
  Recorder window;
  StartTask<UploadLogFileTask>(window.MessageHandle(), "user feedback");
  ASSERT_TRUE(testutil::WaitUntil([&] { return window.received.size() == 2; }));
  // The feedback task runs on a thread of its own from the moment the
  // upload task starts it, so either message may come first.
  std::vector<UINT> messages;
  for (const Received& r : window.received) {
    messages.push_back(r.message);
    // On success, both messages carry zero in WPARAM.
    EXPECT_EQ(r.wparam, 0u) << r.message;
  }
  std::sort(messages.begin(), messages.end());
  EXPECT_EQ(messages, (std::vector<UINT>{WM_TASK_UPLOAD_LOG_FILE, WM_TASK_FEEDBACK_ADD}));

  FakeRequest upload = site_.LastRequestTo("/x/feedback/upload");
  EXPECT_TRUE(upload.signature_ok);
  EXPECT_EQ(upload.Param("access_key"), key);
  EXPECT_EQ(upload.Param("mid"), std::to_string(FakeAccounts::kDemoMid));
  EXPECT_EQ(upload.Header("Kelmo"), Profile::GetInstance()->GetKelmo());
  ASSERT_NE(upload.Part("file"), nullptr);
  EXPECT_EQ(upload.Part("file")->content, log_bytes.toStdString());
  // The file name is the mid, an underscore, eight date digits, then hour, minute and second with
  // blank padding, then .log.
  EXPECT_TRUE(QRegularExpression("^10001_\\d{8}[ \\d]\\d[ \\d]\\d[ \\d]\\d\\.log$")
                  .match(QString::fromStdString(upload.Part("file")->filename))
                  .hasMatch())
      << upload.Part("file")->filename;

  FakeRequest feedback = site_.LastRequestTo("/x/feedback/add");
  EXPECT_TRUE(feedback.signature_ok);
  // The feedback carries the address that the upload reply gave for the log.
  EXPECT_EQ(feedback.Param("log_url"), site_.HttpUrl("/feedback/logs/1.log"));
  EXPECT_EQ(feedback.Param("version"), "1.2.2.4");
  EXPECT_EQ(feedback.Param("platform"), "ugcWin");
  EXPECT_EQ(feedback.Param("mid"), std::to_string(FakeAccounts::kDemoMid));
  EXPECT_EQ(feedback.Param("system"), QuorApi::GetOsVersion().toStdString());
  EXPECT_EQ(feedback.Param("access_key"), key);
  EXPECT_EQ(feedback.Header("Kelmo"), Profile::GetInstance()->GetKelmo());
}

TEST_F(LogUploadTest, NoAccessKeyUploadsNothingButStillReports) {
  // No account is signed in, so there is no access key.
  WriteLog("x");
  Recorder window;
  StartTask<UploadLogFileTask>(window.MessageHandle(), "user feedback");
  ASSERT_TRUE(testutil::WaitUntil([&] { return window.received.size() == 1; }));
  EXPECT_EQ(window.received[0].message, WM_TASK_UPLOAD_LOG_FILE);
  EXPECT_TRUE(AllTasksEnded());
  EXPECT_TRUE(site_.RequestsTo("/x/feedback/upload").empty());

  Recorder feedback_window;
  // The feedback task started on its own, with no key, also reports zero and sends nothing.
  StartTask<FeedbackAddTask>(feedback_window.MessageHandle(), "user feedback", "http://x/log");
  ASSERT_TRUE(testutil::WaitUntil([&] { return feedback_window.received.size() == 1; }));
  EXPECT_EQ(feedback_window.received[0].message, WM_TASK_FEEDBACK_ADD);
  EXPECT_EQ(feedback_window.received[0].wparam, 0u);
  EXPECT_TRUE(site_.RequestsTo("/x/feedback/add").empty());
}

struct UploadReplyCase {
  const char* reply;
  const char* log_line;  // expected in the log, or nullptr
};

class UploadReplyTest : public LogUploadTest,
                        public ::testing::WithParamInterface<UploadReplyCase> {};

TEST_P(UploadReplyTest, NoAddressMeansNoFeedback) {
  testutil::ScopedLogFile log;
  SignInDemo();
  WriteLog("x");
  const std::string reply = GetParam().reply;
  // The upload endpoint answers with this case's reply.
  site_.Route("POST", "/x/feedback/upload", [reply](const FakeRequest&, httplib::Response& res) {
    FakeSite::ReplyJson(res, reply);
  });
  Recorder window;
  StartTask<UploadLogFileTask>(window.MessageHandle(), "user feedback");
  ASSERT_TRUE(testutil::WaitUntil([&] { return window.received.size() == 1; }));
  EXPECT_TRUE(AllTasksEnded());
  testutil::PumpEvents();
  // Only the upload's message came, and no feedback request followed.
  EXPECT_EQ(window.received.size(), 1u);
  EXPECT_TRUE(site_.RequestsTo("/x/feedback/add").empty());
  if (GetParam().log_line) EXPECT_TRUE(log.Contains(GetParam().log_line));
  else EXPECT_FALSE(log.Contains("get url fail"));
}

// Only the reply with code 0 and no data logs "get url fail"; an empty url, an error code and an
// empty body end quietly.
INSTANTIATE_TEST_SUITE_P(Replies, UploadReplyTest,
                         ::testing::Values(UploadReplyCase{R"({"code":0})", "get url fail"},
                                           UploadReplyCase{R"({"code":0,"data":{"url":""}})", nullptr},
                                           UploadReplyCase{R"({"code":-101})", nullptr},
                                           UploadReplyCase{"", nullptr}));

TEST_F(LogUploadTest, MissingLogFileUploadsNothing) {
  testutil::ScopedLogFile log;
  SignInDemo();
  // Removes the log file, so the task has nothing to upload but still reports once.
  QFile::remove(home_.DataDir() + "/release.log");
  Recorder window;
  StartTask<UploadLogFileTask>(window.MessageHandle(), "user feedback");
  ASSERT_TRUE(testutil::WaitUntil([&] { return window.received.size() == 1; }));
  EXPECT_TRUE(site_.RequestsTo("/x/feedback/upload").empty());
}

}  // namespace
