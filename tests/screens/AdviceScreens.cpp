// Picture of the advice dialog.
#include "Screens.h"
#include "shell/UiAdviceDialog.h"

namespace {

Screen advice("advice_dialog", [] { return new UiAdviceDialog; });

}  // namespace
