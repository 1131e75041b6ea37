// The cookie jar of a login attempt: a file of its own that goes with its
// last reference, whose cookies a successful login hands to the account's
// jar, and that a logout sweeps away with any a killed client left.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sys/stat.h>

#include <memory>
#include <set>
#include <string>

#include "fakesite/FakeSite.h"
#include "foundation/Profile.h"
#include "platform/Singleton.h"
#include "server/transport/LoginCookieJar.h"
#include "server/transport/QuorApi.h"
#include "support/FakeSiteClient.h"
#include "support/TestUtil.h"

namespace {

class LoginCookieJarTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { QuorApi::GlobalInit(); }

  void SetUp() override {
    // Sets the cookie named "n" to "v".
    site_.Route("GET", "/test/cookie", [](const FakeRequest& req, httplib::Response& res) {
      res.set_header("Set-Cookie", req.Param("n") + "=" + req.Param("v") + "; Path=/");
      FakeSite::ReplyJson(res, R"({"code":0})");
    });
    site_.Route("GET", "/test/echo", [](const FakeRequest&, httplib::Response& res) {
      FakeSite::ReplyJson(res, R"({"code":0})");
    });
  }
  void TearDown() override { Singleton<Profile>::Destroy(); }

  // Has the site set name=value in the jar (empty: the current account's).
  void SetCookie(const std::string& jar, const std::string& name, const std::string& value) {
    QuorApi api = jar.empty() ? QuorApi() : QuorApi(jar);
    api.GetText(site_.HttpsUrl("/test/cookie"), {{"n", name}, {"v", value}}, false);
  }

  // The cookies ("name=value") a request made for the account mid carries.
  std::set<std::string> CookiesSentFor(int mid) {
    Profile::GetInstance()->SetCurrentUser("user" + std::to_string(mid), mid, 0, "k", false);
    QuorApi().GetText(site_.HttpsUrl("/test/echo"), ParamMap(), false);
    const QString header =
        QString::fromStdString(site_.LastRequestTo("/test/echo").Header("Cookie"));
    const QStringList sent = header.split(QStringLiteral("; "), Qt::SkipEmptyParts);
    std::set<std::string> cookies;
    for (const QString& cookie : sent) cookies.insert(cookie.toStdString());
    return cookies;
  }

  static unsigned Mode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
  }

  testutil::ScopedDataHome home_;
  FakeSite site_;
  testutil::ScopedSiteSettings settings_{site_};
};

TEST_F(LoginCookieJarTest, EachJarIsAnOwnerOnlyFileThatGoesWithItsLastReference) {
  std::shared_ptr<LoginCookieJar> first = LoginCookieJar::Create();
  std::shared_ptr<LoginCookieJar> second = LoginCookieJar::Create();
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->path(), second->path());
  for (const std::string& path : {first->path(), second->path()}) {
    const QFileInfo file(QString::fromStdString(path));
    EXPECT_EQ(file.absolutePath(), home_.DataDir());
    EXPECT_EQ(file.size(), 0);
    EXPECT_EQ(Mode(path), 0600u);
  }
  // A task still on its way keeps the file.
  std::shared_ptr<LoginCookieJar> task = first;
  const std::string path = first->path();
  first.reset();
  EXPECT_TRUE(QFile::exists(QString::fromStdString(path)));
  task.reset();
  EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
}

TEST_F(LoginCookieJarTest, CopyIntoHandsTheAttemptsCookiesToTheAccount) {
  // Account 5001 already has cookies of its own, in a jar others may read.
  Profile::GetInstance()->SetCurrentUser("user5001", 5001, 0, "k", false);
  SetCookie(std::string(), "keep", "mine");
  SetCookie(std::string(), "who", "before");
  const std::string account_jar = Profile::GetInstance()->GetCookiePath();
  ASSERT_EQ(::chmod(account_jar.c_str(), 0644), 0);
  Profile::GetInstance()->ClearCurrentMid();

  std::shared_ptr<LoginCookieJar> jar = LoginCookieJar::Create();
  ASSERT_TRUE(jar);
  SetCookie(jar->path(), "who", "attempt");
  SetCookie(jar->path(), "sid", "s1");
  jar->CopyInto(account_jar);
  EXPECT_EQ(Mode(account_jar), 0600u);
  // Same name: the attempt's replaces the account's; the account's others stay.
  EXPECT_EQ(CookiesSentFor(5001), (std::set<std::string>{"keep=mine", "who=attempt", "sid=s1"}));

  // Account 5002 has no jar yet: it is made, owner-only.
  Profile::GetInstance()->SetCurrentUser("user5002", 5002, 0, "k", false);
  const std::string new_jar = Profile::GetInstance()->GetCookiePath();
  ASSERT_FALSE(QFile::exists(QString::fromStdString(new_jar)));
  jar->CopyInto(new_jar);
  EXPECT_EQ(Mode(new_jar), 0600u);
  EXPECT_EQ(CookiesSentFor(5002), (std::set<std::string>{"who=attempt", "sid=s1"}));
}

TEST_F(LoginCookieJarTest, RemoveAllTakesEveryLoginJarAndNothingElse) {
  std::shared_ptr<LoginCookieJar> live = LoginCookieJar::Create();
  ASSERT_TRUE(live);
  const QString data = home_.DataDir();
  const QString left = data + "/login_cookie_x1Y2z3.txt";
  const QString shared = data + "/login_cookie.txt";
  const QString account_jar = data + "/5001/cookie.txt";
  const QString other = data + "/login_cookie_notes.md";
  ASSERT_TRUE(QDir().mkpath(data + "/5001"));
  for (const QString& path : {left, shared, account_jar, other})
    ASSERT_TRUE(testutil::WriteFileBytes(path, "x"));

  LoginCookieJar::RemoveAll();
  EXPECT_FALSE(QFile::exists(QString::fromStdString(live->path())));
  EXPECT_FALSE(QFile::exists(left));
  EXPECT_FALSE(QFile::exists(shared));
  EXPECT_TRUE(QFile::exists(account_jar));
  EXPECT_TRUE(QFile::exists(other));
}

}  // namespace
