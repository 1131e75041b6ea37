// Whether no user is logged in. Set from start-up until a login or a token
// renewal succeeds; set again by a logout or a failed login or renewal.
// While it is set there is no database.
#pragma once

#include <atomic>

extern std::atomic<bool> LoggedOutFlag;
