#include "foundation/submitInfo.h"

#include "foundation/Profile.h"

submitInfo::submitInfo() : mid(Profile::GetInstance()->GetCurrentMid()) {}
