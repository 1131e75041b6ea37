/*
 * Checks how ServerSettings resolves its values: built-in defaults when no settings file exists,
 * an INI-style file at FilePath() overriding only the keys it names, WriteFile output reading back
 * unchanged through Current(), and an out-of-range review poll interval falling back to 300. Each
 * test writes the file first and then reads Current(). The range test calls Reset() after every
 * write before reading again.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "server/transport/ServerSettings.h"
#include "support/TestUtil.h"

namespace {

class ServerSettingsTest : public ::testing::Test {
 protected:
  // Resetting on both sides keeps settings loaded by one test from carrying into the next; the
  // range test resets after each write, so Current() is only read afresh after Reset().
  void SetUp() override { ServerSettings::Reset(); }
  void TearDown() override { ServerSettings::Reset(); }

  // WriteOnly truncates any earlier file, so each call replaces the whole text; a failed ASSERT
  // here returns only from this helper.
  void WriteSettingsFile(const char* text) {
    QFile file(ServerSettings::FilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }

  testutil::ScopedDataHome home_;
};

TEST_F(ServerSettingsTest, WithoutAFileTheDefaultsHold) {
  const ServerSettings s = ServerSettings::Current();
  EXPECT_EQ(s.BaseUrl(ServerKind::kAccount), "https://account.example.com");
  EXPECT_EQ(s.BaseUrl(ServerKind::kAccountInfo), "https://account.example.com");
  EXPECT_EQ(s.Url(ServerKind::kMainApi, "/x/feedback/add"), "http://api.example.com/x/feedback/add");
  EXPECT_EQ(s.app_key.size(), 16u);
  EXPECT_EQ(s.app_secret.size(), 32u);
  EXPECT_TRUE(s.ca_bundle.empty());
  EXPECT_TRUE(s.publisher_key.empty());  // no installer is trusted
  EXPECT_EQ(s.review_poll_seconds, 300);
}

TEST_F(ServerSettingsTest, TheFileOverridesWhatItNamesAndNothingElse) {
  // Spaces around '=' and a quoted value are both accepted. A bare host:port becomes http for
  // member but https for account.
  WriteSettingsFile(
      "[servers]\n"
      "member=127.0.0.1:8080\n"
      "account = 127.0.0.1:8443\n"
      "[app]\n"
      "secret=ffffffffffffffffffffffffffffffff\n"
      "[tls]\n"
      "ca_bundle=\"/some where/ca.pem\"\n");
  const ServerSettings s = ServerSettings::Current();
  EXPECT_EQ(s.BaseUrl(ServerKind::kMember), "http://127.0.0.1:8080");
  EXPECT_EQ(s.BaseUrl(ServerKind::kAccount), "https://127.0.0.1:8443");
  // archive is not named in the file, so its default host stays.
  EXPECT_EQ(s.BaseUrl(ServerKind::kArchiveApi), "http://archive.example.com");
  EXPECT_EQ(s.app_secret, "ffffffffffffffffffffffffffffffff");
  EXPECT_EQ(s.app_key, ServerSettings::Defaults().app_key);
  EXPECT_EQ(s.ca_bundle, "/some where/ca.pem");
}

TEST_F(ServerSettingsTest, WrittenFileReadsBackTheSame) {
  ServerSettings s = ServerSettings::Defaults();
  // Every kind gets a distinct "hN:1" host, so a round trip that swapped two kinds would fail the
  // loop below.
  for (int i = 0; i < kServerKindCount; ++i) s.hosts[i] = "h" + std::to_string(i) + ":1";
  s.account_web_host = "web:2";
  s.feedback_address = "a@b.example";
  // The space in the path checks that WriteFile quotes values that Current() then unquotes.
  s.ca_bundle = "/tmp/x y/ca.pem";
  s.publisher_key = "MFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAE+/9w==";
  s.review_poll_seconds = 7;
  ASSERT_TRUE(s.WriteFile(ServerSettings::FilePath()));
  const ServerSettings back = ServerSettings::Current();
  for (int i = 0; i < kServerKindCount; ++i) EXPECT_EQ(back.hosts[i], s.hosts[i]);
  EXPECT_EQ(back.account_web_host, "web:2");
  EXPECT_EQ(back.feedback_address, "a@b.example");
  EXPECT_EQ(back.ca_bundle, "/tmp/x y/ca.pem");
  EXPECT_EQ(back.publisher_key, s.publisher_key);
  EXPECT_EQ(back.review_poll_seconds, 7);
}

TEST_F(ServerSettingsTest, ReviewPollOutsideItsRangeKeepsTheDefault) {
  // Zero, 3601, a negative, a non-number and an empty value all keep 300, while 3600 below is
  // accepted, so the upper bound is inclusive.
  for (const char* value : {"0", "3601", "-5", "soon", ""}) {
    SCOPED_TRACE(value);
    WriteSettingsFile((std::string("[review]\npoll_seconds=") + value + "\n").c_str());
    ServerSettings::Reset();
    EXPECT_EQ(ServerSettings::Current().review_poll_seconds, 300);
  }
  WriteSettingsFile("[review]\npoll_seconds=3600\n");
  ServerSettings::Reset();
  EXPECT_EQ(ServerSettings::Current().review_poll_seconds, 3600);
}

}  // namespace
