#include "foundation/CurrentLogin.h"

#include "foundation/LoggedOutFlag.h"
#include "foundation/Profile.h"

int CurrentLogin::Member() {
  if (LoggedOutFlag) return kNobody;
  const int mid = Profile::GetInstance()->GetCurrentMid();
  return mid > 0 ? mid : kNobody;
}
