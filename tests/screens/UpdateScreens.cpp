// Picture of the update dialog with three release notes.
#include "Screens.h"
#include "shell/UiUpdateDialog.h"

namespace {

Screen update("update_dialog", [] {
  auto* dialog = new UiUpdateDialog;
  updateInfo info;
  info.list_read = true;
  info.version = "1.2.3.0";
  info.feature = {L"上传速度更快，断点续传更稳定", L"新增投稿模板的管理", L"修复了若干已知问题"};
  dialog->SetUpdateInfo(info);
  return dialog;
});

}  // namespace
