#include "fakesite/FakeSite.h"
#include "fakesite/FakeSiteRoutes.h"

void InstallArchiveRoutes(FakeSite& site) {}
