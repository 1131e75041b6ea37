/*
 * Aims the client's server settings at a FakeSite and reads back what reached it. SettingsFor
 * builds the settings, and ScopedSiteSettings installs them until its destructor resets them.
 * ReportCount counts the usage records that the site stored. EndReportService destroys the report
 * singleton and waits for its posts to end.
 */
#include "support/FakeSiteClient.h"

#include <gtest/gtest.h>

#include <vector>

#include "fakesite/FakeAccountRoutes.h"
#include "platform/Singleton.h"
#include "server/reports/ReportService.h"
#include "support/TestUtil.h"

namespace testutil {

ServerSettings SettingsFor(const FakeSite& site) {
  ServerSettings s = ServerSettings::Defaults();
  // Every kind gets the HTTP host first; the two account kinds are then overwritten with the HTTPS
  // host.
  for (int i = 0; i < kServerKindCount; ++i) s.hosts[i] = site.HttpHost();
  s.hosts[static_cast<int>(ServerKind::kAccount)] = site.HttpsHost();
  s.hosts[static_cast<int>(ServerKind::kAccountInfo)] = site.HttpsHost();
  s.account_web_host = site.HttpsHost();
  s.app_key = site.AppKey();
  s.app_secret = site.AppSecret();
  s.feedback_address = site.FeedbackAddress();
  s.ca_bundle = site.CaFile();
  s.publisher_key = site.PublisherKey();
  return s;
}

ScopedSiteSettings::ScopedSiteSettings(const FakeSite& site) {
  ServerSettings::SetCurrent(SettingsFor(site));
}

ScopedSiteSettings::~ScopedSiteSettings() { ServerSettings::Reset(); }

int ReportCount(FakeSite& site, const std::string& eid) {
  std::vector<std::string> bodies;
  {
    // The reports are copied while the site lock is held, so the scan below runs unlocked on a
    // stable copy.
    auto lock = site.Lock();
    bodies = site.Module<FakeAccountState>().reports;
  }
  // The needle is framed by "||eid=" and "&", so eid "ab" does not match a record of eid "abc".
  const std::string needle = "||eid=" + eid + "&";
  int count = 0;
  for (const std::string& body : bodies) {
    // Resuming at at + 1 counts every occurrence, so one body with three matching records adds 3.
    for (size_t at = body.find(needle); at != std::string::npos; at = body.find(needle, at + 1))
      ++count;
  }
  return count;
}

void EndReportService() {
  Singleton<ReportService>::Destroy();
  EXPECT_TRUE(WaitUntil([] { return ReportService::Shared::LiveForTesting() == 0; }))
      << "a usage-report post never ended";
}

}  // namespace testutil
