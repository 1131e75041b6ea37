// Picture of the settings dialog.
#include "Screens.h"
#include "shell/UiSettingDialog.h"

namespace {

Screen settings("setting_dialog", [] { return new UiSettingDialog; });

}  // namespace
