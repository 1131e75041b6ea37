#include "server/NotifyDelegate.h"

NotifyDelegate::~NotifyDelegate() = default;
