/*
 * Checks, through a handler that records what it gets, that UrlOpener::Open passes on only http
 * and https addresses with a host, in any letter case, and returns true just for those.
 */
#include <gtest/gtest.h>

#include <QUrl>

#include <vector>

#include "widgets/UrlOpener.h"

namespace {

TEST(UrlOpener, OnlyWebAddressesReachTheBrowser) {
  std::vector<QUrl> opened;
  UrlOpener::SetHandlerForTesting([&](const QUrl& url) {
    opened.push_back(url);
    return true;
  });
  const struct {
    const char* address;
    bool opens;
  } cases[] = {
      {"http://account.example.com/register", true},
      {"HTTPS://account.example.com/reset?x=1", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.com/a", false},
      {"mailto:someone@example.com", false},
      {"http://", false},
      {"", false},
      {"/relative/path", false},
  };
  for (const auto& c : cases) {
    opened.clear();
    EXPECT_EQ(UrlOpener::Open(QUrl(QString::fromLatin1(c.address))), c.opens) << c.address;
    EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.address;
  }
  // Replaces the recording handler, whose captured vector ends with this test.
  UrlOpener::SetHandlerForTesting([](const QUrl&) { return false; });
}

}  // namespace
