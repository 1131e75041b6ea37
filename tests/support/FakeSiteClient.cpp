#include "support/FakeSiteClient.h"

namespace testutil {

ServerSettings SettingsFor(const FakeSite& site) {
  ServerSettings s = ServerSettings::Defaults();
  for (int i = 0; i < kServerKindCount; ++i) s.hosts[i] = site.HttpHost();
  s.hosts[static_cast<int>(ServerKind::kAccount)] = site.HttpsHost();
  s.hosts[static_cast<int>(ServerKind::kAccountInfo)] = site.HttpsHost();
  s.account_web_host = site.HttpsHost();
  s.app_key = site.AppKey();
  s.app_secret = site.AppSecret();
  s.feedback_address = site.FeedbackAddress();
  s.ca_bundle = site.CaFile();
  return s;
}

ScopedSiteSettings::ScopedSiteSettings(const FakeSite& site) {
  ServerSettings::SetCurrent(SettingsFor(site));
}

ScopedSiteSettings::~ScopedSiteSettings() { ServerSettings::Reset(); }

}  // namespace testutil
