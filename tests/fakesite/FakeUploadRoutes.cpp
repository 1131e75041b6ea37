#include "fakesite/FakeSite.h"
#include "fakesite/FakeSiteRoutes.h"

void InstallUploadRoutes(FakeSite& site) {}
