// Route files of the stand-in site; the FakeSite constructor calls each.
//   FakeAccountRoutes.cpp: account servers, main API (notices, feedback,
//     log upload, statistics), statistics server (device id, usage reports)
//     and the picture addresses they hand out.
//   FakeUploadRoutes.cpp: member server upload addresses and block uploads.
//   FakeArchiveRoutes.cpp: archive API server.
#pragma once

class FakeSite;

void InstallAccountRoutes(FakeSite& site);
void InstallUploadRoutes(FakeSite& site);
void InstallArchiveRoutes(FakeSite& site);
