/*
 * Sends one part's new title, description and order for archive aid_, and answers through
 * WM_TASK_EDIT_PART_INFO with a TaskResult. Both guards answer with code -1 before any request is
 * made. Otherwise the code and message come from the parsed reply, and result.part points at the
 * task's own copy of the part.
 */
#include "server/endpoints/EditPartInfoTask.h"

#include "foundation/Profile.h"
#include "foundation/SecretMask.h"
#include "foundation/TaskResult.h"
#include "platform/Logging.h"
#include "server/transport/QuorApi.h"
#include "server/tasks/TaskMessages.h"

EditPartInfoTask::EditPartInfoTask(HWND window, qint64 aid, const videoInfo& part)
    : Task(window), aid_(aid), part_(part) {}

void EditPartInfoTask::Run() {
  TaskResult result;
  const std::string access_key = Profile::GetInstance()->GetAccessKey();
  if (access_key.empty()) {
    LOG(INFO) << "access_key empty in edit part info ";
    result.code = -1;
    Notify(WM_TASK_EDIT_PART_INFO, reinterpret_cast<WPARAM>(&result));
    return;
  }
  // The site is told which part to change only by its server file name, so a part without one
  // cannot be addressed.
  if (part_.upload.filename.empty()) {
    LOG(INFO) << "Edit info failed, filename empty";
    result.code = -1;
    Notify(WM_TASK_EDIT_PART_INFO, reinterpret_cast<WPARAM>(&result));
    return;
  }

  reply_ = QuorApi().EditPartInfo(aid_, part_.upload.filename, part_.eptitle, part_.description,
                                  access_key, part_.index_order);
  LOG(INFO) << "Edit Part Info: " << TextForLog(reply_);
  ParseError();
  if (code_ != 0) LOG(ERROR) << "Edit Info failed: avid-" << aid_ << " video-" << part_.eptitle;

  result.code = code_;
  result.message = message_;
  result.part = &part_;
  Notify(WM_TASK_EDIT_PART_INFO, reinterpret_cast<WPARAM>(&result));
}
