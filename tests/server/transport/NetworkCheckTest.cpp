// When the client counts the network as up for its first requests.
#include <gtest/gtest.h>

#include "server/transport/NetworkCheck.h"
#include "server/transport/ServerSettings.h"

namespace {

// The table covers IPv4 loopback anywhere in 127.x.x.x, with or without a port, "localhost" in any
// case and with a port, and IPv6 ::1 both bare and bracketed; near misses such as a longer name
// starting with "localhost", an empty host and an unclosed bracket must not count as loopback.
TEST(NetworkCheckTest, LoopbackHosts) {
  struct Case {
    const char* host;
    bool loopback;
  } const cases[] = {
      {"127.0.0.1", true},         {"127.0.0.1:8443", true}, {"127.3.4.5:80", true},
      {"localhost", true},         {"LocalHost:9000", true}, {"[::1]:8080", true},
      {"::1", true},               {"10.0.0.1", false},      {"example.com", false},
      {"localhost.example", false}, {"", false},             {"[::1", false},
  };
  for (const Case& c : cases) EXPECT_EQ(NetworkCheck::IsLoopbackHost(c.host), c.loopback) << c.host;
}

TEST(NetworkCheckTest, EveryServerOnLoopbackCountsAsUp) {
  ServerSettings settings = ServerSettings::Defaults();
  EXPECT_FALSE(NetworkCheck::ServersOnLoopback(settings));
  // Every host slot is set to loopback; changing the single download CDN entry back to a public
  // name is enough to make ServersOnLoopback false.
  for (std::string& host : settings.hosts) host = "127.0.0.1:4000";
  EXPECT_TRUE(NetworkCheck::ServersOnLoopback(settings));
  settings.hosts[static_cast<int>(ServerKind::kDownloadCdn)] = "dl.example.com";
  EXPECT_FALSE(NetworkCheck::ServersOnLoopback(settings));

  for (std::string& host : settings.hosts) host = "localhost:4000";
  ServerSettings::SetCurrent(settings);
  // With every server on localhost and no handler installed, IsNetworkAlive reports up; an
  // installed handler returning false then turns the answer down.
  NetworkCheck::SetHandlerForTesting(nullptr);
  EXPECT_TRUE(NetworkCheck::IsNetworkAlive());
  NetworkCheck::SetHandlerForTesting([] { return false; });
  EXPECT_FALSE(NetworkCheck::IsNetworkAlive());
  // The current settings are process-wide, so they are reset for later tests.
  ServerSettings::Reset();
}

}  // namespace
