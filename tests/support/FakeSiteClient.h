// Points the client at an in-process stand-in site.
//
//   FakeSite site;
//   testutil::ScopedSiteSettings use(site);   // every QuorApi call goes there
#pragma once

#include "fakesite/FakeSite.h"
#include "server/transport/ServerSettings.h"

#include <string>

namespace testutil {

// The client settings that send every server kind to site (account kinds
// over HTTPS, trusting the site's CA).
ServerSettings SettingsFor(const FakeSite& site);

// Makes SettingsFor(site) the settings in force for the object's life; the
// next Current() after it reads the settings file again.
class ScopedSiteSettings {
 public:
  explicit ScopedSiteSettings(const FakeSite& site);
  ~ScopedSiteSettings();
  ScopedSiteSettings(const ScopedSiteSettings&) = delete;
  ScopedSiteSettings& operator=(const ScopedSiteSettings&) = delete;
};

// Usage records with this event id that reached the site's statistics
// server so far.
int ReportCount(FakeSite& site, const std::string& eid);

// Ends the report service and waits until the posts it started have ended:
// a post still on its way when the next test points the client at its own
// site would bring that test records it never made.
void EndReportService();

}  // namespace testutil
