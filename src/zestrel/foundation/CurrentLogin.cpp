/*
 * Works out the current member from the logged-out flag and the profile's mid, where any mid of 0
 * or less means nobody. Logins are counted in a process-wide atomic.
 */
#include "foundation/CurrentLogin.h"

#include <atomic>

#include "foundation/LoggedOutFlag.h"
#include "foundation/Profile.h"

namespace {
std::atomic<int> g_logins{0};
}  // namespace

int CurrentLogin::Logins() { return g_logins; }

void CurrentLogin::CountLogin() { ++g_logins; }

int CurrentLogin::Member() {
  if (LoggedOutFlag) return kNobody;
  const int mid = Profile::GetInstance()->GetCurrentMid();
  return mid > 0 ? mid : kNobody;
}
