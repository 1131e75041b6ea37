#include <gtest/gtest.h>

#include "server/transport/QuorApi.h"
#include "server/transport/ServerSettings.h"
#include "support/TestUtil.h"

namespace {

// A request to the built-in (non-loopback) hosts never leaves the machine
// in tests: it is refused by the closed loopback port the test programs use
// as proxy, without a name lookup.
TEST(LoopbackGuard, RequestsToBuiltInHostsAreRefusedLocally) {
  testutil::ScopedDataHome home;
  ServerSettings::Reset();
  ASSERT_EQ(ServerSettings::Current().BaseUrl(ServerKind::kMainApi), "http://api.example.com");
  // 7: could not connect (to the closed port), not 6: could not resolve.
  EXPECT_EQ(QuorApi().GetNotice(5), "{ \"code\":7}");
  ServerSettings::Reset();
}

}  // namespace
