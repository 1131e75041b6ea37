/*
 * Holds the out-of-line definition of NotifyDelegate's defaulted virtual destructor.
 */
#include "server/upload/NotifyDelegate.h"

NotifyDelegate::~NotifyDelegate() = default;
