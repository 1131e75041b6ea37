/*
 * Defines the flag, starting true so the process begins logged out.
 */
#include "foundation/LoggedOutFlag.h"

std::atomic<bool> LoggedOutFlag{true};
