#include "lists/PartEditSender.h"

#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>
#include <string>

#include "editor/UiEditVideoDialog.h"
#include "foundation/CurrentLogin.h"
#include "foundation/TaskResult.h"
#include "platform/Logging.h"
#include "server/endpoints/EditPartInfoTask.h"
#include "server/tasks/TaskMessages.h"

// Per file of a part on the site: the edit on its way (its task lives until
// its answer has been handled, or ends unanswered with the process) and the
// newest edit that waits for it (none: no file name), with the member
// whose login made it.
struct PartEdits {
  std::weak_ptr<Task> on_its_way;
  qint64 on_its_way_aid = 0;
  QPointer<PartEditSender> next_sender;
  qint64 next_aid = 0;
  int next_member = CurrentLogin::kNobody;
  videoInfo next;
};

namespace {

std::map<std::string, PartEdits>& EditsByFile() {
  static std::map<std::string, PartEdits> edits;
  return edits;
}

}  // namespace

PartEditSender::PartEditSender(QWidget* owner) : QObject(owner), owner_(owner) {}

PartEditSender::~PartEditSender() = default;

void PartEditSender::Send(qint64 aid, const videoInfo& part) {
  const std::string& file_name = part.upload.filename;
  if (file_name.empty()) {
    Start(aid, part);
    return;
  }
  PartEdits& edits = EditsByFile()[file_name];
  if (!edits.on_its_way.expired()) {
    LOG(INFO) << "edit of part " << file_name << " waits for the one on its way";
    edits.next_sender = this;
    edits.next_aid = aid;
    edits.next_member = CurrentLogin::Member();
    edits.next = part;
    return;
  }
  edits.next = videoInfo();
  Start(aid, part);
}

void PartEditSender::Start(qint64 aid, const videoInfo& part) {
  const auto task = StartTask<EditPartInfoTask>(MessageHandle(), aid, part);
  if (part.upload.filename.empty()) return;
  PartEdits& edits = EditsByFile()[part.upload.filename];
  edits.on_its_way = task;
  edits.on_its_way_aid = aid;
}

bool PartEditSender::EditOnItsWayIn(qint64 aid) {
  for (const auto& entry : EditsByFile())
    if ((aid == kAnyArchive || entry.second.on_its_way_aid == aid) &&
        !entry.second.on_its_way.expired())
      return true;
  return false;
}

// Sends the part's waiting edit, if any, through its sender (else through
// `fallback`). An edit the member made in a login that has ended since is
// dropped: a request goes with the key of the login current when it starts.
void PartEditSender::StartNext(PartEdits& edits, PartEditSender* fallback) {
  if (edits.next.upload.filename.empty()) return;
  const videoInfo next = edits.next;
  edits.next = videoInfo();
  if (edits.next_member != CurrentLogin::Member()) {
    LOG(INFO) << "edit of part " << next.upload.filename << " dropped, its login ended";
    return;
  }
  PartEditSender* sender = edits.next_sender ? edits.next_sender.data() : fallback;
  if (sender) sender->Start(edits.next_aid, next);
}

void PartEditSender::SendWaiting() {
  for (auto& entry : EditsByFile()) StartNext(entry.second, nullptr);
}

bool PartEditSender::HandleWindowMessage(UINT message, WPARAM wparam, LPARAM lparam,
                                         LRESULT* result) {
  if (message != WM_TASK_EDIT_PART_INFO) return false;
  const auto* answer = reinterpret_cast<const TaskResult*>(wparam);
  const videoInfo part = answer && answer->part ? *answer->part : videoInfo();
  const bool accepted = answer && answer->code == 0;
  Task* task = lparam != 0 ? Task::FromLParam(lparam) : nullptr;
  if (task) task->StopSoon();
  *result = 0;
  if (!accepted) {
    LOG(WARNING) << "edit partion fail";
    UiEditVideoDialog::ShowEditFailed(owner_);
  }
  // The part's next edit goes now. The sender it was given to may have gone
  // with its list: this one sends it then.
  for (auto& entry : EditsByFile()) {
    PartEdits& edits = entry.second;
    if (!task || edits.on_its_way.lock().get() != task) continue;
    edits.on_its_way.reset();
    StartNext(edits, this);
    break;
  }
  emit sigAnswered(accepted, part);
  return true;
}
