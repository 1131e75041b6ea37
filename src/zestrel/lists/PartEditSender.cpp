#include "lists/PartEditSender.h"

#include <QWidget>

#include "editor/UiEditVideoDialog.h"
#include "foundation/TaskResult.h"
#include "platform/Logging.h"
#include "server/endpoints/EditPartInfoTask.h"
#include "server/tasks/TaskMessages.h"

PartEditSender::PartEditSender(QWidget* owner) : QObject(owner), owner_(owner) {}

PartEditSender::~PartEditSender() = default;

void PartEditSender::Send(qint64 aid, const videoInfo& part) {
  StartTask<EditPartInfoTask>(MessageHandle(), aid, part);
}

bool PartEditSender::HandleWindowMessage(UINT message, WPARAM wparam, LPARAM lparam,
                                         LRESULT* result) {
  if (message != WM_TASK_EDIT_PART_INFO) return false;
  const auto* answer = reinterpret_cast<const TaskResult*>(wparam);
  const videoInfo part = answer && answer->part ? *answer->part : videoInfo();
  const bool accepted = answer && answer->code == 0;
  if (Task* task = lparam != 0 ? Task::FromLParam(lparam) : nullptr) task->StopSoon();
  *result = 0;
  if (!accepted) {
    LOG(WARNING) << "edit partion fail";
    UiEditVideoDialog::ShowEditFailed(owner_);
  }
  emit sigAnswered(accepted, part);
  return true;
}
