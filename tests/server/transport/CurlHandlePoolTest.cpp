// The kept handles of the API requests: connections reused across requests
// and task threads, cookies kept apart between accounts, connections the
// server closed, and peer verification against the shared certificates.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "fakesite/FakeAccountRoutes.h"
#include "fakesite/FakeSite.h"
#include "foundation/Profile.h"
#include "platform/Singleton.h"
#include "server/transport/CurlHandlePool.h"
#include "server/transport/QuorApi.h"
#include "server/transport/ServerSettings.h"
#include "server/ServerTestUtil.h"
#include "server/transport/TlsTrustStore.h"
#include "support/FakeSiteClient.h"
#include "support/TestUtil.h"

namespace {

// One FakeSite serves the whole suite, while each test gets its own data home and site settings.
// The Profile singleton is destroyed after every test, so no account carries into the next one.
class CurlHandlePoolTest : public ::testing::Test {
 protected:
  // GlobalInit runs before any request is made, and site_ lives until TearDownTestSuite, so every
  // fixture may dereference it.
  static void SetUpTestSuite() {
    QuorApi::GlobalInit();
    site_ = new FakeSite;
    // Sets the cookie "who" to the value of "v".
    site_->Route("GET", "/test/cookie", [](const FakeRequest& req, httplib::Response& res) {
      // The cookie's value is taken from the request's "v" parameter. Because of "Path=/", the
      // client sends it back on later requests to any path of the host, including /test/echo.
      res.set_header("Set-Cookie", "who=" + req.Param("v") + "; Path=/");
      FakeSite::ReplyJson(res, R"({"code":0})");
    });
    site_->Route("GET", "/test/echo", [](const FakeRequest&, httplib::Response& res) {
      FakeSite::ReplyJson(res, R"({"code":0})");
    });
  }
  static void TearDownTestSuite() {
    delete site_;
    site_ = nullptr;
  }
  // Only the recorded requests are cleared here. AcceptedConnections keeps counting across tests,
  // which is why the tests compare it with a count taken during the same test.
  void SetUp() override { site_->ClearRequests(); }
  void TearDown() override { Singleton<Profile>::Destroy(); }

  // Every call builds a new QuorApi, so any reuse seen between two calls comes from the kept
  // handles and not from the object.
  static std::string Get(const std::string& url, const ParamMap& params = ParamMap()) {
    QuorApi api;
    return api.GetText(url, params, false);
  }

  static FakeSite* site_;
  // Members are built in declaration order, so the data home exists before the site settings are
  // made; settings_ reads *site_, which SetUpTestSuite has set before any fixture is constructed.
  testutil::ScopedDataHome home_;
  testutil::ScopedSiteSettings settings_{*site_};
};
FakeSite* CurlHandlePoolTest::site_ = nullptr;

// The name field becomes the test's name through the lambda passed to INSTANTIATE_TEST_SUITE_P.
struct ReuseCase {
  const char* name;
  bool https;
  bool second_on_another_thread;
};

class ConnectionReuseTest : public CurlHandlePoolTest,
                            public ::testing::WithParamInterface<ReuseCase> {};

TEST_P(ConnectionReuseTest, ASecondRequestToTheHostOpensNoNewConnection) {
  const ReuseCase c = GetParam();
  const std::string url = c.https ? site_->HttpsUrl("/test/echo") : site_->HttpUrl("/test/echo");
  EXPECT_EQ(Get(url), R"({"code":0})");
  // This count is the baseline, because the site's counter also holds the connections of earlier
  // tests.
  const int after_first = site_->AcceptedConnections(c.https);
  std::string second;
  if (c.second_on_another_thread) {
    // The thread is joined before the check, so "second" is fully written; a matching connection
    // count then shows that a connection kept by one thread serves another.
    std::thread other([&] { second = Get(url); });
    other.join();
  } else {
    second = Get(url);
  }
  EXPECT_EQ(second, R"({"code":0})");
  EXPECT_EQ(site_->AcceptedConnections(c.https), after_first);
  EXPECT_EQ(site_->RequestsTo("/test/echo").size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, ConnectionReuseTest,
    ::testing::Values(ReuseCase{"HttpsSameThread", true, false},
                      ReuseCase{"HttpsAnotherThread", true, true},
                      ReuseCase{"HttpSameThread", false, false}),
    [](const ::testing::TestParamInfo<ReuseCase>& info) { return std::string(info.param.name); });

TEST_F(CurlHandlePoolTest, TheCertificatesAreLoadedOnceForManyConnections) {
  const int loads_before = TlsTrustStore::LoadCountForTesting();
  // Requests at once, so that several connections are opened.
  std::atomic<int> answered{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&] {
      if (Get(site_->HttpsUrl("/test/echo")) == R"({"code":0})") ++answered;
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(answered, 4);
  // The bound is at most one load, and zero also passes: an earlier test may already have loaded
  // the certificates.
  EXPECT_LE(TlsTrustStore::LoadCountForTesting() - loads_before, 1);
}

// Another account after a logout and a login: over the same kept connection
// its requests carry its own cookie and key only.
TEST_F(CurlHandlePoolTest, AnotherAccountGetsOnlyItsOwnCookieAndKey) {
  Profile* profile = Profile::GetInstance();
  // Each account gets its own key from the fake site, for the ids 5001 and 5002 that are used with
  // SetCurrentUser below.
  const std::string key_a = FakeAccounts::IssueKey(*site_, 5001);
  const std::string key_b = FakeAccounts::IssueKey(*site_, 5002);
  const std::string cookie_url = site_->HttpsUrl("/test/cookie");
  const std::string echo_url = site_->HttpsUrl("/test/echo");
  auto with_key = [](const std::string& key) {
    ParamMap params;
    params.emplace("access_key", key);
    return params;
  };

  profile->SetCurrentUser("alice", 5001, 2000000000, key_a, true);
  ParamMap set_a;
  set_a.emplace("v", "alice");
  // This request puts "who=alice" into alice's jar; the echo request after it shows whether that
  // cookie goes out.
  Get(cookie_url, set_a);
  Get(echo_url, with_key(key_a));
  FakeRequest seen = site_->LastRequestTo("/test/echo");
  EXPECT_EQ(seen.Cookie("who"), "alice");
  EXPECT_EQ(seen.Param("access_key"), key_a);
  // The connection count is taken while alice is the current user, so it can be compared after
  // bob's requests.
  const int connections = site_->AcceptedConnections(true);

  profile->LogoutCurrentUser();
  profile->SetCurrentUser("bob", 5002, 2000000000, key_b, true);
  Get(echo_url, with_key(key_b));
  seen = site_->LastRequestTo("/test/echo");
  // Right after the switch bob's jar is still empty, so no Cookie header may go out at all,
  // whatever connection is used.
  EXPECT_EQ(seen.Header("Cookie"), "");
  EXPECT_EQ(seen.Param("access_key"), key_b);
  // The raw query is searched as well, so alice's key cannot appear anywhere in the request, not
  // only under the access_key name.
  EXPECT_EQ(seen.query.find(key_a), std::string::npos);

  ParamMap set_b;
  set_b.emplace("v", "bob");
  Get(cookie_url, set_b);
  Get(echo_url, with_key(key_b));
  seen = site_->LastRequestTo("/test/echo");
  EXPECT_EQ(seen.Header("Cookie"), "who=bob");
  // All over the connection alice's requests used.
  EXPECT_EQ(site_->AcceptedConnections(true), connections);

  // Each jar holds its own account's cookie.
  const QString data = home_.DataDir();
  // Each account keeps its jar under its own numeric id in the data directory, which is why the
  // two files can be read apart.
  const QByteArray jar_a = testutil::ReadFile(data + "/5001/cookie.txt");
  const QByteArray jar_b = testutil::ReadFile(data + "/5002/cookie.txt");
  EXPECT_TRUE(jar_a.contains("alice"));
  EXPECT_FALSE(jar_a.contains("bob"));
  EXPECT_TRUE(jar_b.contains("bob"));
  EXPECT_FALSE(jar_b.contains("alice"));
}

// The first request leaves a verified connection kept. Once the trusted bundle changes, the next
// request has to verify again and fails, so the site records only the first request.
TEST_F(CurlHandlePoolTest, AKeptConnectionIsNotUsedOnceOtherCertificatesAreTrusted) {
  EXPECT_EQ(Get(site_->HttpsUrl("/test/echo")), R"({"code":0})");
  ServerSettings settings = testutil::SettingsFor(*site_);
  // The system's certificates alone: the site's CA is not among them.
  settings.ca_bundle = "/etc/ssl/certs/ca-certificates.crt";
  ServerSettings::SetCurrent(settings);
  const std::string reply = Get(site_->HttpsUrl("/test/echo"));
  // A failed transfer returns its libcurl code as text in this form instead of a server reply.
  EXPECT_EQ(reply, "{ \"code\":" + std::to_string(CURLE_PEER_FAILED_VERIFICATION) + "}");
  EXPECT_EQ(site_->RequestsTo("/test/echo").size(), 1u);
}

// A plain loopback server that answers GETs on kept connections and then
// closes a connection the way a server drops idle ones.
class ClosingServer {
 public:
  enum class Close {
    kAfterAnswer,         // right after its first answer (while idle)
    kOnSecondRequest,     // when a second request arrives on it, unanswered
  };

  // The socket is bound to a free loopback port, which port_ receives, before Serve starts on its
  // own thread.
  explicit ClosingServer(Close mode) : mode_(mode) {
    listener_ = servertest::BoundLoopbackSocket(&port_);
    listen(listener_, 8);
    thread_ = std::thread([this] { Serve(); });
  }
  // stopping_ is set before the shutdowns so that a wakened accept returns. Shutting down the
  // listener ends a waiting accept, and shutting down the open connection makes recv return, so
  // the join cannot hang.
  ~ClosingServer() {
    stopping_ = true;
    shutdown(listener_, SHUT_RDWR);
    // The client may keep the last connection open.
    const int open = open_;
    if (open >= 0) shutdown(open, SHUT_RDWR);
    thread_.join();
    close(listener_);
  }

  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/x"; }
  int connections() const { return connections_; }

 private:
  // Reads one request head; false when the peer closed first.
  static bool ReadRequest(int fd) {
    // Only the head is read, up to the blank line. Bytes that arrive after it in the same recv are
    // dropped, which is enough for GETs without a body.
    std::string head;
    char buffer[1024];
    while (head.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
      if (n <= 0) return false;
      head.append(buffer, static_cast<size_t>(n));
    }
    return true;
  }

  // Connections are served one at a time. A connection accepted after stopping_ is set is closed
  // unserved, and Serve then returns.
  void Serve() {
    for (;;) {
      const int fd = accept(listener_, nullptr, nullptr);
      if (fd < 0 || stopping_) {
        if (fd >= 0) close(fd);
        return;
      }
      ++connections_;
      open_ = fd;
      int answered = 0;
      while (ReadRequest(fd)) {
        // In this mode the second request on a connection is read and then dropped unanswered, so
        // the client must send it again on a new connection.
        if (mode_ == Close::kOnSecondRequest && answered == 1) break;
        // The Content-Length of 10 is the byte count of {"code":0}: braces 2, quotes 2, "code" 4,
        // colon 1 and zero 1.
        static const char kAnswer[] =
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 10\r\n\r\n"
            "{\"code\":0}";
        // MSG_NOSIGNAL turns a send to a peer that has already closed into an error return instead
        // of SIGPIPE.
        send(fd, kAnswer, sizeof(kAnswer) - 1, MSG_NOSIGNAL);
        ++answered;
        if (mode_ == Close::kAfterAnswer) break;
      }
      // open_ is cleared before close, so the destructor does not shut down this descriptor once
      // Serve lets it go.
      open_ = -1;
      close(fd);
    }
  }

  Close mode_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<int> connections_{0};
  std::atomic<int> open_{-1};
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

class ClosedConnectionTest : public CurlHandlePoolTest,
                             public ::testing::WithParamInterface<ClosingServer::Close> {};

// All three requests have to succeed. With kAfterAnswer each one gets a new connection (3 in all).
// With kOnSecondRequest, requests 2 and 3 each find their connection closed and must be sent
// again, so at least 2 are opened.
TEST_P(ClosedConnectionTest, TheNextRequestOpensANewConnectionWithoutAnError) {
  ClosingServer server(GetParam());
  EXPECT_EQ(Get(server.Url()), R"({"code":0})");
  EXPECT_EQ(Get(server.Url()), R"({"code":0})");
  EXPECT_EQ(Get(server.Url()), R"({"code":0})");
  EXPECT_GE(server.connections(), 2);
}

INSTANTIATE_TEST_SUITE_P(Server, ClosedConnectionTest,
                         ::testing::Values(ClosingServer::Close::kAfterAnswer,
                                           ClosingServer::Close::kOnSecondRequest),
                         [](const ::testing::TestParamInfo<ClosingServer::Close>& info) {
                           return std::string(info.param == ClosingServer::Close::kAfterAnswer
                                                  ? "ClosedWhileIdle"
                                                  : "ClosedOnTheNextRequest");
                         });

TEST(CurlHandlePoolOriginTest, OriginIsSchemeHostAndPort) {
  struct Case {
    const char* url;
    const char* origin;
  };
  const Case cases[] = {
      {"https://Example.COM:8443/api/x?y=1", "https://example.com:8443"},
      {"http://127.0.0.1:80?q", "http://127.0.0.1:80"},
      {"http://host#frag", "http://host"},
      {"http://host", "http://host"},
  };
  for (const Case& c : cases) EXPECT_EQ(CurlHandlePool::OriginOf(c.url), c.origin) << c.url;
}

}  // namespace
