#include "ExploreUser.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QImage>
#include <QElapsedTimer>
#include <QThread>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

#include <algorithm>
#include <optional>
#include <set>

#include "ExploreAction.h"
#include "ExploreChecks.h"
#include "ExploreWorld.h"
#include "editor/UiEditArchive.h"
#include "editor/UiEditBaseInfo.h"
#include "editor/UiEditCoverInfo.h"
#include "editor/UiEditDetailInfo.h"
#include "editor/UiEditVideoDialog.h"
#include "editor/UiAddPixWidget.h"
#include "editor/UiPhotoShotDialog.h"
#include "editor/UiLabelInputLayout.h"
#include "editor/UiLabelWidget.h"
#include "editor/UiPartionDialog.h"
#include "editor/UiPartionListItem.h"
#include "editor/UiTemplateDialog.h"
#include "foundation/ArchiveStates.h"
#include "foundation/ArchiveStore.h"
#include "fakesite/FakeArchiveState.h"
#include "fakesite/FakeReplyGate.h"
#include "foundation/EditorOpenFlag.h"
#include "foundation/HeldArchives.h"
#include "foundation/LoggedOutFlag.h"
#include "foundation/Profile.h"
#include "lists/PartRowChain.h"
#include "lists/UiFunctionWidget.h"
#include "lists/UiUploadVideoItem.h"
#include "lists/UiUploadVideoScrollWidget.h"
#include "lists/UiUploadedPanel.h"
#include "lists/UiUploadedVideoInfoWidget.h"
#include "lists/UiUploadedVideoItem.h"
#include "lists/UiUploadedVideoPreview.h"
#include "lists/UiUploadedVideoScrollWidget.h"
#include "lists/UiUploadedWidget.h"
#include "lists/UiUploadingPanel.h"
#include "lists/UiUploadingVideoWidget.h"
#include "shell/UiLoginDialog.h"
#include "shell/UiMainWindow.h"
#include "shell/UiNavigationItem.h"
#include "shell/UiNavigationWidget.h"
#include "shell/UiTitleBar.h"
#include "shell/UiUserLoginInfo.h"
#include "widgets/CustomLineEdit.h"
#include "widgets/FileChooser.h"
#include "widgets/UiConfirmDialog.h"
#include "widgets/UiExtendLineEdit.h"
#include "widgets/UiExtendTextEdit.h"
#include "widgets/UiMenu.h"
#include "widgets/UiNoticeDialog.h"
#include "widgets/UiTransparentInformDialog.h"
#include "support/ChosenMenuEntry.h"

namespace {

// The details of the submitted page, when they show an archive.
UiUploadedVideoInfoWidget* SubmittedDetails(UiMainWindow* window);

std::string Quoted(const QString& text) { return "'" + text.toStdString() + "'"; }

// What happens while the next file dialog is open (before the user chooses
// in it); empty: nothing. Run once.
std::function<void()>& WhileDialogOpen() {
  static std::function<void()> meanwhile;
  return meanwhile;
}

// Shows the file in the next file dialog (an empty path: the dialog is
// cancelled), for the life of the object.
class ChosenFile {
 public:
  explicit ChosenFile(const QString& path) {
    FileChooser::SetHandlerForTesting(
        [path](QWidget*, const QString&, const QString&, const QString&) {
          std::function<void()> meanwhile;
          std::swap(meanwhile, WhileDialogOpen());
          if (meanwhile) meanwhile();
          return path;
        });
  }
  ~ChosenFile() {
    FileChooser::SetHandlerForTesting(
        [](QWidget*, const QString&, const QString&, const QString&) { return QString(); });
  }
};

template <typename T>
std::vector<T*> Shown(QWidget* root) {
  std::vector<T*> shown;
  if (!root) return shown;
  for (T* widget : root->findChildren<T*>())
    if (!widget->isHidden()) shown.push_back(widget);
  return shown;
}

// The question the widget asks now (delete? ...), null when none.
UiConfirmDialog* Question(QWidget* asker) {
  for (UiConfirmDialog* dialog :
       asker->findChildren<UiConfirmDialog*>(QString(), Qt::FindDirectChildrenOnly))
    if (dialog->isVisible() && !dialog->OkButton()->isHidden()) return dialog;
  return nullptr;
}

void MouseTo(QWidget* target, QEvent::Type type, const QPoint& pos) {
  QMouseEvent event(type, pos, target->mapToGlobal(pos), Qt::LeftButton,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

// Presses on the row, moves onto the upper or lower half of the target row
// and lets go there: the way a row of a part list is dragged.
void DragRow(QWidget* list, QWidget* row, QWidget* target, bool lower) {
  const QRect place = target->geometry();
  const QPoint drop(place.center().x(),
                    place.top() + (lower ? place.height() * 3 / 4 : place.height() / 4));
  MouseTo(list, QEvent::MouseButtonPress, row->geometry().center());
  MouseTo(list, QEvent::MouseMove, drop);
  MouseTo(list, QEvent::MouseButtonRelease, drop);
}

// The server file names of a submitted archive's part rows, in their order.
std::vector<std::string> ListedFiles(UiUploadedVideoScrollWidget* list) {
  std::vector<std::string> names;
  for (const videoInfo& part : list->CollectVideoInfos()) names.push_back(part.upload.filename);
  return names;
}

void TypeTag(UiLabelInputLayout* input, const QString& tag) {
  for (QChar c : tag) {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString(c));
    QApplication::sendEvent(input, &key);
  }
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(input, &enter);
}

// While rows slide they may overlap: a user who clicks at a row's middle
// means the row they see there, the one drawn on top.
template <typename Item>
Item* SeenAt(QWidget* list, Item* item) {
  if (!item) return nullptr;
  QWidget* shown = list->childAt(item->geometry().center());
  while (shown && shown->parentWidget() != list) shown = shown->parentWidget();
  Item* seen = dynamic_cast<Item*>(shown);
  return seen ? seen : item;
}

UiEditArchive* OpenArchiveEditor(UiMainWindow* window) {
  std::vector<UiEditArchive*> editors = Shown<UiEditArchive>(window);
  return editors.empty() ? nullptr : editors.front();
}

UiEditVideoDialog* OpenPartEditor(UiMainWindow* window) {
  std::vector<UiEditVideoDialog*> dialogs = Shown<UiEditVideoDialog>(window);
  return dialogs.empty() ? nullptr : dialogs.front();
}

// The notices "archive is on its way" shown now (the step's notices are
// read and closed after it).
int HeldNoticesShown() {
  int shown = 0;
  for (QWidget* widget : QApplication::allWidgets()) {
    auto* toast = qobject_cast<UiTransparentInformDialog*>(widget);
    if (toast && !toast->isHidden() &&
        toast->TextLabel()->text().contains(QLatin1String("archive is on its way")))
      ++shown;
  }
  return shown;
}

// The stored archive with a request on its way that changes the site's
// archive aid (its local copy, or the archive an earlier commit added it
// for); -1 when none.
// The member's archives on the site that a stored local archive's earlier
// commit added (or may have, its outcome unknown), while no request of that
// local archive is on its way.
std::vector<qint64> AddedArchives(FakeSite& site, int mid) {
  std::vector<qint64> aids;
  const std::vector<FakeArchiveState::Archive> all = FakeArchiveState::Of(site).All();
  for (const auto& entry : ArchiveStore::GetInstance()->GetAllUgcInfo()) {
    const ugcInfo& local = entry.second;
    if (local.IsOnSite() || HeldArchives::Contains(entry.first)) continue;
    for (const FakeArchiveState::Archive& archive : all) {
      if (archive.owner_key != "mid:" + std::to_string(mid)) continue;
      bool added = archive.aid == local.added_aid;
      for (const FakeArchiveState::Part& part : archive.parts)
        added |= local.commit_outcome_unknown && !ugcInfo::IsSiteAid(local.added_aid) &&
                 std::find(local.sent_files.begin(), local.sent_files.end(), part.filename) !=
                     local.sent_files.end();
      if (added) aids.push_back(archive.aid);
    }
  }
  return aids;
}

qint64 HeldArchiveOf(qint64 aid) {
  for (const auto& entry : ArchiveStore::GetInstance()->GetAllUgcInfo())
    if ((entry.second.aid == aid || entry.second.added_aid == aid) &&
        ugcInfo::IsSiteAid(aid) && HeldArchives::Contains(entry.first))
      return entry.first;
  return -1;
}

// The stored archives that hold the site's archive aid: its local copy, or
// the local archive whose earlier commit added it.
std::set<qint64> HoldersOf(qint64 aid) {
  std::set<qint64> holders;
  if (!ugcInfo::IsSiteAid(aid)) return holders;
  for (const auto& entry : ArchiveStore::GetInstance()->GetAllUgcInfo())
    if (entry.second.aid == aid || entry.second.added_aid == aid) holders.insert(entry.first);
  return holders;
}

std::vector<UiUploadingVideoWidget*> Rows(UiMainWindow* window);

// The parts on the uploading page of local copies whose add went out
// unanswered, the copy not held by a request.
std::vector<std::pair<UiUploadingVideoWidget*, UiUploadVideoItem*>> UnansweredParts(
    ExploreWorld& world) {
  std::vector<std::pair<UiUploadingVideoWidget*, UiUploadVideoItem*>> parts;
  if (!world.Current() || !world.Window() || LoggedOutFlag) return parts;
  ArchiveStore* store = ArchiveStore::GetInstance();
  for (UiUploadingVideoWidget* row : Rows(world.Window())) {
    if (!store->GetUgcInfo(row->GetArchiveId()).IsOnSite() ||
        HeldArchives::Contains(row->GetArchiveId()))
      continue;
    for (UiUploadVideoItem* item : row->FileList()->Items())
      if (store->GetVideoInfo(item->GetVideoId()).add_outcome_unknown)
        parts.emplace_back(row, item);
  }
  return parts;
}

// Whether a request to the path with the parameter waits at the site.
bool WaitsAt(FakeReplyGate& gate, const std::string& path, const std::string& key,
             const std::string& value) {
  for (const FakeReplyGate::Params& params : gate.WaitingParams(path))
    if (std::find(params.begin(), params.end(), std::make_pair(key, value)) != params.end())
      return true;
  return false;
}

std::set<qint64> StoredArchives() {
  std::set<qint64> ids;
  for (const auto& entry : ArchiveStore::GetInstance()->GetAllUgcInfo()) ids.insert(entry.first);
  return ids;
}

}  // namespace

ExploreUser::ExploreUser(ExploreWorld& world, ExploreChecks& checks)
    : world_(world), checks_(checks) {}

std::vector<ExploreAction> ExploreUser::Actions() {
  // Compound states come sooner: with requests on their way the user more
  // often switches members or is killed; after a refusal the submitted page
  // is visited more; an archive of unknown outcome is more often retitled.
  const bool waiting = FakeReplyGate::Of(world_.Site()).WaitingTotal() > 0;
  const bool refused = world_.Marked("refused before");
  // Right after the user started something, the client is more often left
  // or killed, or the member switched.
  static const std::set<std::string> kStarting = {
      "new archive",          "add part",         "submit a row",         "delete archive",       "drag part", "act on a sliding row",
      "replace part",         "retitle unknown",  "submit editor",        "type detail",
      "edit submitted",       "add part to submitted", "edit submitted part",
      "delete submitted part", "drag submitted part",  "replace submitted part",
      "held copy on submitted page", "change a submitted archive", "change an added archive",
      "add on the submitted page, then change there"};
  const int ending = kStarting.count(last_) ? 2 : 1;
  // Local copies of submitted archives (parts added or replaced on the
  // submitted page) are few: they are made more often, and while one
  // exists the client is more often left, killed or logged out of.
  bool copy = false;
  if (world_.Current())
    for (const auto& entry : ArchiveStore::GetInstance()->GetAllUgcInfo())
      copy |= entry.second.IsOnSite();
  const int copying = copy ? 2 : 1;
  // A view of the archive the submitted page shows that waits at the site
  // (a reload after an edit there): its parts are more often edited or
  // reordered meanwhile, so that the view comes after the user's order.
  bool view_waits = false;
  if (world_.Current() && world_.Window() && world_.Window()->UploadedPanel()->IsDetailShown())
    view_waits = FakeReplyGate::Of(world_.Site()).Waiting("/api/archive/view") > 0;
  const int viewing = view_waits ? 4 : 1;
  // Rows still sliding into a new order (their slide outlasts a step): the
  // client is more often left then, before the order is sent.
  bool sliding = false;
  if (world_.Window())
    for (PartRowChain* chain : world_.Window()->findChildren<PartRowChain*>())
      sliding |= chain->Reordering();
  const int leaving = sliding ? 4 : 1;
  // A copy's part whose add went unanswered: more often retitled, then
  // retried (the next add finds its file on the site).
  const bool unanswered = !UnansweredParts(world_).empty();
  // A part of the archive shown retitled twice, the second edit waiting
  // for the first: a share of the part edits there (the other steps' picks
  // stay as they were).
  const int twice = world_.Current() && SubmittedDetails(world_.Window()) ? 1 : 0;
  // Compound steps, only where the state they start from holds.
  const bool submitted = !SubmittedAids(1).empty();
  // A share of the changes on the submitted page: a new part order there
  // that still slides as the member logs out.
  const int reorderable = SubmittedAids(2).empty() ? 0 : 1;
  bool kept_aid = false;
  if (world_.Current() && world_.Window()->CurrentPage() == world_.Window()->UploadingPanel())
    for (UiUploadingVideoWidget* row :
         Shown<UiUploadingVideoWidget>(world_.Window()->UploadingPanel())) {
      const ugcInfo archive = ArchiveStore::GetInstance()->GetUgcInfo(row->GetArchiveId());
      kept_aid |= !archive.IsOnSite() && ugcInfo::IsSiteAid(archive.added_aid);
    }
  return {
      {"new archive", 6, [this] { return NewArchive(); }},
      {"add part", 8, [this] { return AddPart(); }},
      {"pause or start", 6, [this] { return PauseOrStart(); }},
      {"retry", unanswered ? 6 : 2, [this] { return RetryPart(); }},
      {"delete part", 2 + 2 * copying, [this] { return DeletePart(); }},
      {"delete archive", 3, [this] { return DeleteArchive(); }},
      {"drag part", 4, [this] { return DragPart(); }},
      {"act on a sliding row", 4, [this] { return ActOnSlidingRow(); }},
      {"edit part", 3, [this] { return EditPart(); }},
      {"retitle unanswered part", unanswered ? 4 : 0,
       [this] { return RetitleUnanswered(); }},
      {"delete an unanswered part on the submitted page", unanswered ? 4 : 0,
       [this] { return DeleteUnansweredThere(); }},
      {"edit from card", 2, [this] { return EditFromCard(); }},
      {"replace part", 2, [this] { return ReplacePart(); }},
      {"retitle unknown", 12, [this] { return RetitleUnknown(); }},
      {"open editor", 6, [this] { return OpenEditor(); }},
      {"submit a row", 8, [this] { return SubmitRow(); }},
      {"fill base", 8, [this] { return FillBase(); }},
      {"type detail", 10, [this] { return TypeDetail(); }},
      {"apply template", 2, [this] { return ApplyTemplate(); }},
      {"submit editor", 8, [this] { return SubmitEditor(); }},
      {"close editor", 4, [this] { return CloseEditor(); }},
      {"show submitted", refused ? 4 : 3, [this] { return ShowSubmitted(); }},
      {"show uploading", 3, [this] { return ShowUploading(); }},
      {"open submitted", refused ? 8 : 4, [this] { return OpenSubmittedArchive(); }},
      {"edit submitted", 4,
       [this] {
         if (!EditSubmittedArchive()) return false;
         if (world_.Chance(60)) EditThereThenCopy();
         return true;
       }},
      {"add part to submitted", 6, [this] { return AddPartToSubmitted(); }},
      {"edit submitted part", 2 * viewing - twice, [this] { return EditSubmittedPart(); }},
      {"retitle a submitted part twice, then switch member", twice,
       [this] { return RetitleTwiceThenSwitch(); }},
      {"delete submitted part", 1, [this] { return DeleteSubmittedPart(); }},
      {"drag submitted part", 2 * viewing, [this] { return DragSubmittedPart(); }},
      {"delete submitted archive", 1, [this] { return DeleteSubmittedArchive(); }},
      {"replace submitted part", 3, [this] { return ReplaceThenEditCopy(); }},
      {"held copy on submitted page", 10, [this] { return HeldCopyOnSubmitted(); }},
      {"change a submitted archive", 6 - reorderable, [this] { return ChangeSubmitted(); }},
      {"drag a submitted part then switch member while it slides", reorderable,
       [this] { return DragSubmittedThenSwitch(); }},
      {"add on the submitted page, then change there",
       ArchivesToAddThenChange().empty() ? 0 : 12, [this] { return AddThenChangeOnSubmitted(); }},
      {"delete on the submitted page while something waits",
       ArchivesToAddThenChange().empty() ? 0 : 18, [this] { return DeleteWhileSomethingWaits(); }},
      {"change an added archive",
       world_.Current() && !AddedArchives(world_.Site(), world_.Current()->mid).empty() ? 4 : 0,
       [this] { return ChangeAddedArchive(); }},
      {"delete a part of an added archive there, then commit it",
       world_.Current() && !AddedArchives(world_.Site(), world_.Current()->mid).empty() ? 2 : 0,
       [this] { return DeleteThereThenCommit(); }},
      {"log out", copying * ending, [this] { return LogOut(); }},
      {"log in", 20, [this] { return LogIn(); }},
      {"leave and start", copying * ending * leaving, [this] { return LeaveAndStart(); }},
      {"leave then stay", 1, [this] { return LeaveThenStay(); }},
      {"time passes", 2, [this] { return TimePasses(); }},
      {"switch member", (waiting ? 3 : 1) * ending, [this] { return SwitchMember(); }},
      {"kill", (waiting ? 3 : copying) * ending, [this] { return Kill(); }},
      {"kill amid an answer", WaitingAnswersWritten().empty() ? 0 : 4,
       [this] { return KillAmidAnswer(); }},
      {"delete an added archive, then kill",
       world_.Current() && !AddedArchives(world_.Site(), world_.Current()->mid).empty() ? 3 : 0,
       [this] { return DeleteAddedThenKill(); }},
      {"copy made with its adds held", submitted ? 1 : 0, [this] { return CopyAddsHeld(); }},
      {"copy's lost add deleted on the submitted page", submitted ? 1 : 0,
       [this] { return CopyAddsHeld(true); }},
      {"replace submitted part, then the copy's editor", submitted ? 1 : 0,
       [this] { return ReplaceThenCopysEditor(); }},
      {"recommit a gone kept archive", kept_aid ? 4 : 0, [this] { return RecommitGone(); }},
      // (Each new compound step takes its weight from the one before it,
      // so that the other steps keep their picks.)
      {"copy's editor left open", submitted ? 1 : 0, [this] { return CopyEditorLeftOpen(); }},
      {"a gap in a record's part numbers, then a file added and dragged", submitted ? 1 : 0,
       [this] { return GapThenAddAndDrag(); }},
      {"resend a refused copy order then end", submitted ? 1 : 0,
       [this] { return ResendRefusedOrder(); }},
      {"a page deletion kept for the next login, its archive deleted", submitted ? 1 : 0,
       [this] { return WithdrawalKeptThenArchiveDeleted(); }},
      {"edit an added archive then commit it",
       world_.Current() && !AddedArchives(world_.Site(), world_.Current()->mid).empty() ? 3 : 0,
       [this] { return EditAddedThenCommit(); }},
  };
}

bool ExploreUser::Act() {
  std::string taken;
  const bool acted = TakeOneOf(world_, Actions(), &taken);
  last_ = acted ? taken : std::string();
  return acted;
}

void ExploreUser::Answer(QWidget* asker, bool sure, const std::function<void()>& confirmed) {
  UiConfirmDialog* question = Question(asker);
  if (!question) {
    world_.AddToNote(" - nothing asked");
    return;
  }
  if (!sure) {
    question->CancelButton()->click();
    return;
  }
  confirmed();
  question->OkButton()->click();
}

ExploreUser::Drag ExploreUser::PickDrag(int count) {
  Drag drag;
  drag.from = world_.Pick(count);
  drag.to = world_.Pick(count - 1);
  if (drag.to >= drag.from) ++drag.to;
  drag.lower = world_.Chance(50);
  return drag;
}

// ------------------------------------------------------------ the session

void ExploreUser::LogInFirst() { LogInAs(0); }

bool ExploreUser::LogInAs(int member_index) {
  UiMainWindow* window = world_.Window();
  if (!window || !LoggedOutFlag) return false;
  const ExploreMember& member = ExploreWorld::Members()[member_index];
  world_.Note("user: log in as " + std::string(member.name) + " (member " +
              std::to_string(member.mid) + ")");
  window->TitleBar()->LoginButton()->click();
  UiLoginDialog* dialog = window->LoginDialog();
  if (!dialog || !dialog->isVisible()) {
    world_.AddToNote(" - no login form");
    return true;
  }
  dialog->AccountEdit()->setText(QString::fromLatin1(member.name));
  dialog->PasswordEdit()->setText(QString::fromLatin1(member.password));
  dialog->AutoLoginBox()->setChecked(true);
  dialog->LoginButton()->click();
  return true;
}

bool ExploreUser::LogIn() {
  if (!LoggedOutFlag) return false;
  return LogInAs(world_.Pick(static_cast<int>(ExploreWorld::Members().size())));
}

bool ExploreUser::LogOut() {
  UiMainWindow* window = world_.Window();
  if (!window || !world_.Current()) return false;
  world_.Note("user: log out");
  window->TitleBar()->LogoutAction()->trigger();
  return true;
}

bool ExploreUser::LeaveAndStart() {
  if (!world_.Window()) return false;
  world_.Note("user: leave the client and start it again");
  checks_.Leaving();
  world_.LeaveWindow();
  checks_.Left();
  world_.StartWindow();
  return true;
}

bool ExploreUser::LeaveThenStay() {
  UiMainWindow* window = world_.Window();
  if (!window) return false;
  world_.Note("user: close the window, then stay in the warning");
  window->TitleBar()->CloseButton()->click();
  for (UiConfirmDialog* dialog : Shown<UiConfirmDialog>(window)) {
    if (dialog->OkButton()->isHidden()) continue;
    dialog->OkButton()->click();
    return true;
  }
  // Without a warning the client leaves at once: it is started again.
  world_.AddToNote(" - no warning: the client leaves and starts again");
  checks_.Leaving();
  world_.LeaveWindow();
  checks_.Left();
  world_.StartWindow();
  return true;
}

bool ExploreUser::TimePasses() {
  UiMainWindow* window = world_.Window();
  if (!window) return false;
  world_.Note("time passes: the rows' slides end");
  for (PartRowChain* chain : window->findChildren<PartRowChain*>()) chain->Finish();
  return true;
}

bool ExploreUser::SwitchMember() {
  UiMainWindow* window = world_.Window();
  const ExploreMember* current = world_.Current();
  if (!window || !current) return false;
  const std::vector<ExploreMember>& members = ExploreWorld::Members();
  int other = 0;
  while (other + 1 < static_cast<int>(members.size()) && members[other].mid == current->mid)
    ++other;
  world_.Note("user: log out");
  window->TitleBar()->LogoutAction()->trigger();
  // The answers on their way arrive for the next login.
  LogInAs(other);
  return true;
}

bool ExploreUser::Kill() {
  if (!world_.Window()) return false;
  FakeReplyGate& gate = FakeReplyGate::Of(world_.Site());
  // The kill meets the client at rest, just after the site answered, or
  // while a file goes up (between its last block and what follows).
  bool at_write = false;
  switch (world_.Pick(3)) {
    case 1: {
      // One of the paths with requests waiting.
      const std::vector<std::string> waiting = gate.WaitingPaths();
      if (waiting.empty()) break;
      const std::string& path = waiting[world_.Pick(static_cast<int>(waiting.size()))];
      world_.Note("site: answers the oldest request to " + path);
      // Now and then the kill comes amid what the answer makes the client
      // write: after one to three of its database writes.
      at_write = world_.Chance(50);
      if (at_write) {
        const int writes = 1 + world_.Pick(3);
        world_.ArmKillAtWrite(writes + 1);
        world_.AddToNote("; the client is killed right after its database write no. " +
                         std::to_string(writes) + " from now (it saves nothing more)");
      }
      gate.Release(path, 0);
      break;
    }
    case 2:
      if (world_.Current()) {
        if (SubmittedDetails(world_.Window()))
          AddPartToSubmitted();
        else if (!AddPart())
          NewArchive();
      }
      break;
    default:
      break;
  }
  KillAndStart(at_write, world_.Pick(40) * 5);
  return true;
}

std::vector<std::string> ExploreUser::WaitingAnswersWritten() const {
  // An add's answer writes the part added, then its outcome; a commit's
  // writes the archive, its outcome, then takes its row away.
  static const char* const kPaths[] = {"/api/archive/video/add", "/api/archive/add",
                                       "/api/archive/submit"};
  std::vector<std::string> waiting;
  if (!world_.Window()) return waiting;
  FakeReplyGate& gate = FakeReplyGate::Of(world_.Site());
  for (const char* path : kPaths)
    if (gate.Waiting(path) > 0) waiting.push_back(path);
  return waiting;
}

bool ExploreUser::KillAmidAnswer() {
  const std::vector<std::string> waiting = WaitingAnswersWritten();
  if (waiting.empty()) return false;
  const std::string path = waiting[world_.Pick(static_cast<int>(waiting.size()))];
  const int writes = 1 + world_.Pick(3);
  world_.Note("site: answers the oldest request to " + path +
              "; the client is killed right after its database write no. " +
              std::to_string(writes) + " from now (it saves nothing more)");
  world_.ArmKillAtWrite(writes + 1);
  FakeReplyGate::Of(world_.Site()).Release(path, 0);
  KillAndStart(true, 0);
  return true;
}

void ExploreUser::KillAndStart(bool at_write, int ms) {
  if (at_write) {
    // The answer's work runs to its end; the data folder is the one of
    // the moment of that write.
    std::string why;
    world_.Settle(&why);
    world_.Note(world_.KillAtWriteReached()
                    ? "the client is killed at that write and started again"
                    : "fewer writes came: the client is killed now and started again");
  } else {
    world_.Note("the client is killed " + std::to_string(ms) +
                " ms later (it saves nothing) and started again");
  }
  QElapsedTimer timer;
  timer.start();
  while (!at_write && timer.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
  checks_.Killing();
  world_.KillWindow();
  checks_.Killed();
  world_.StartWindow();
}

// ------------------------------------------------------ the uploading page

namespace {

std::vector<UiUploadingVideoWidget*> Rows(UiMainWindow* window) {
  if (!window || LoggedOutFlag || window->CurrentPage() != window->UploadingPanel()) return {};
  return Shown<UiUploadingVideoWidget>(window->UploadingPanel());
}

std::string RowName(UiUploadingVideoWidget* row) {
  return "archive " + Quoted(row->TitleLabel()->text());
}

std::string ItemName(UiUploadVideoItem* item) {
  return item->IndexLabel()->text().toStdString() + " " + Quoted(item->Title());
}

}  // namespace

UiUploadingVideoWidget* ExploreUser::PickRow() {
  const std::vector<UiUploadingVideoWidget*> rows = Rows(world_.Window());
  std::vector<UiUploadingVideoWidget*> held;
  for (UiUploadingVideoWidget* row : rows)
    if (HeldArchives::Contains(row->GetArchiveId())) held.push_back(row);
  if (!held.empty() && world_.Chance(60)) return world_.Any(held);
  // Else often a local copy of a submitted archive.
  std::vector<UiUploadingVideoWidget*> copies;
  for (UiUploadingVideoWidget* row : rows)
    if (ArchiveStore::GetInstance()->GetUgcInfo(row->GetArchiveId()).IsOnSite())
      copies.push_back(row);
  return world_.Any(!copies.empty() && world_.Chance(50) ? copies : rows);
}

UiUploadVideoItem* ExploreUser::PickPart(UiUploadingVideoWidget** row) {
  *row = PickRow();
  return *row ? SeenAt((*row)->FileList(), world_.Any((*row)->FileList()->Items())) : nullptr;
}

bool ExploreUser::NewArchive() {
  UiMainWindow* window = world_.Window();
  const ExploreMember* member = world_.Current();
  if (!window || !member || Rows(window).size() >= 4) return false;
  const QString path = world_.NewVideo(*member);
  world_.Note("user: add the file " + Quoted(path.section('/', -1)) + " as a new archive");
  ChosenFile chosen(path);
  window->FunctionBar()->AddButton()->click();
  return true;
}

bool ExploreUser::AddPart() {
  const ExploreMember* member = world_.Current();
  UiUploadingVideoWidget* row = member ? PickRow() : nullptr;
  if (!row) return false;
  QString path = world_.NewVideo(*member);
  // Now and then the file of a part the archive has already.
  std::vector<UiUploadVideoItem*> items = row->FileList()->Items();
  if (!items.empty() && world_.Chance(10)) {
    const videoInfo part =
        ArchiveStore::GetInstance()->GetVideoInfo(world_.Any(items)->GetVideoId());
    if (!part.upload.filepath.empty()) path = QString::fromStdWString(part.upload.filepath);
  }
  world_.Note("user: add the file " + Quoted(path.section('/', -1)) + " to " + RowName(row));
  const qint64 archive_id = row->GetArchiveId();
  QPointer<UiUploadingVideoWidget> guarded(row);
  {
    ChosenFile chosen(path);
    checks_.PartAdded(member->mid, archive_id, path.toStdString());
    row->FileList()->AddButton()->click();
  }
  if (guarded) AddSecondFileAtOnce(*member, guarded);
  return true;
}

void ExploreUser::AddSecondFileAtOnce(const ExploreMember& member, UiUploadingVideoWidget* row) {
  // To a local copy often a second file at once, while the first still
  // goes up: their additions to the site's archive overlap.
  const qint64 archive_id = row->GetArchiveId();
  if (!ArchiveStore::GetInstance()->GetUgcInfo(archive_id).IsOnSite() || !world_.Chance(40))
    return;
  const QString second = world_.NewVideo(member);
  world_.AddToNote(", then at once the file " + Quoted(second.section('/', -1)) + " to " +
                   RowName(row));
  ChosenFile chosen(second);
  checks_.PartAdded(member.mid, archive_id, second.toStdString());
  row->FileList()->AddButton()->click();
}

bool ExploreUser::PauseOrStart() {
  const ExploreMember* member = world_.Current();
  UiUploadingVideoWidget* row = nullptr;
  UiUploadVideoItem* item = PickPart(&row);
  if (!member || !item) return false;
  const videoInfo part = ArchiveStore::GetInstance()->GetVideoInfo(item->GetVideoId());
  if (part.upload.finished) return false;
  const QString entry = part.upload.paused ? QStringLiteral("start") : QStringLiteral("pause");
  world_.Note("user: " + entry.toStdString() + " " + ItemName(item) + " of " + RowName(row));
  ChosenMenuEntry chosen(entry);
  checks_.PartPaused(member->mid, part.upload.id, !part.upload.paused);
  row->FileList()->sltMenuOpt(item->geometry().center());
  return true;
}

bool ExploreUser::RetryPart() {
  for (UiUploadingVideoWidget* row : Rows(world_.Window())) {
    for (UiUploadVideoItem* item : row->FileList()->Items()) {
      if (item->RetryButton()->isHidden()) continue;
      world_.Note("user: retry " + ItemName(item) + " of " + RowName(row));
      // A retry starts the part.
      if (const ExploreMember* member = world_.Current())
        checks_.PartPaused(member->mid, item->GetVideoId(), false);
      item->RetryButton()->click();
      return true;
    }
  }
  return false;
}

bool ExploreUser::DeletePart() {
  const ExploreMember* member = world_.Current();
  UiUploadingVideoWidget* row = nullptr;
  UiUploadVideoItem* item = nullptr;
  // Often a copy's file whose add went unanswered (the site's archive may
  // hold it): its deletion takes it out of there.
  const auto unanswered = UnansweredParts(world_);
  const bool unanswered_one = member && !unanswered.empty() && world_.Chance(50);
  if (unanswered_one) {
    const auto& picked = unanswered[world_.Pick(static_cast<int>(unanswered.size()))];
    row = picked.first;
    item = SeenAt(row->FileList(), picked.second);
  } else if (member) {
    item = PickPart(&row);
  }
  if (!item) return false;
  // In a local copy mostly a file the user added there (one still going up,
  // or whose addition failed): the rest of the copy is on the site.
  if (!unanswered_one && ArchiveStore::GetInstance()->GetUgcInfo(row->GetArchiveId()).IsOnSite()) {
    std::vector<UiUploadVideoItem*> added;
    for (UiUploadVideoItem* shown : row->FileList()->Items())
      if (!ArchiveStore::GetInstance()->GetVideoInfo(shown->GetVideoId()).IsOnSite())
        added.push_back(shown);
    if (!added.empty() && world_.Chance(70)) item = SeenAt(row->FileList(), world_.Any(added));
  }
  const bool sure = world_.Chance(90);
  world_.Note("user: delete " + ItemName(item) + " of " + RowName(row) +
              (sure ? "" : ", then cancel"));
  const videoInfo part = ArchiveStore::GetInstance()->GetVideoInfo(item->GetVideoId());
  // A file of a local copy that the site's archive holds, or may hold (its
  // add went unanswered), is taken out of it again: now and then the site
  // holds that, and the client is killed while it waits (the next start is
  // to take it up).
  const qint64 archive_id = row->GetArchiveId();
  const bool taken_back = sure && !part.upload.filename.empty() &&
                          ArchiveStore::GetInstance()->GetUgcInfo(archive_id).IsOnSite() &&
                          !HeldArchives::Contains(archive_id) &&
                          (part.add_outcome_unknown || part.state == kVideoAddedState);
  const bool kill = taken_back && world_.Chance(40);
  if (kill) {
    FakeReplyGate& gate = FakeReplyGate::Of(world_.Site());
    if (!gate.IsHeld("/api/archive/video/del")) {
      world_.AddToNote("; site: hold the answers to /api/archive/video/del");
      gate.Hold("/api/archive/video/del");
    }
  }
  UiUploadVideoScrollWidget* list = row->FileList();
  {
    ChosenMenuEntry chosen(QStringLiteral("delete"));
    list->sltMenuOpt(item->geometry().center());
  }
  bool deleted = false;
  Answer(list, sure, [&] {
    checks_.PartDeleted(member->mid, row->GetArchiveId(), part.upload.id, part.upload.filename,
                        part.IsOnSite());
    deleted = true;
  });
  if (kill) {
    // The taking-out goes as far as the site lets it.
    std::string why;
    world_.Settle(&why);
    world_.AddToNote("; the client is killed while the file's taking-out waits");
    KillAndStart(false, 0);
  } else if (deleted) {
    GiveSitePartLocalLacks(part.tree_id, part.upload.filename);
  }
  return true;
}

namespace {

// The site's archive the withdrawal of the deleted archive deletes: the one
// its commit added, or (its outcome unknown) the one holding a file the
// commit sent; -1 when none.
qint64 WithdrawnSiteArchive(FakeSite& site, const ugcInfo& deleted) {
  if (ugcInfo::IsSiteAid(deleted.added_aid)) return deleted.added_aid;
  for (const FakeArchiveState::Archive& archive : FakeArchiveState::Of(site).All())
    for (const FakeArchiveState::Part& part : archive.parts)
      if (std::find(deleted.sent_files.begin(), deleted.sent_files.end(), part.filename) !=
          deleted.sent_files.end())
        return archive.aid;
  return -1;
}

}  // namespace

bool ExploreUser::DeleteArchive() {
  const ExploreMember* member = world_.Current();
  UiUploadingVideoWidget* row = member ? PickRow() : nullptr;
  if (!row) return false;
  const bool sure = world_.Chance(85);
  world_.Note("user: delete " + RowName(row) + (sure ? "" : ", then cancel"));
  const qint64 archive_id = row->GetArchiveId();
  // An earlier commit of it may be on the site, which its withdrawal is to
  // delete: now and then the site holds that deletion, and meanwhile the
  // user gives the site's archive a file on the submitted page.
  static const std::string kDel = "/api/archive/del";
  static const std::string kSearch = "/api/search/adminSubVideo";
  const ugcInfo archive = ArchiveStore::GetInstance()->GetUgcInfo(archive_id);
  FakeReplyGate& gate = FakeReplyGate::Of(world_.Site());
  const bool withdrawn = sure && !archive.IsOnSite() && !HeldArchives::Contains(archive_id) &&
                         (ugcInfo::IsSiteAid(archive.added_aid) ||
                          archive.commit_outcome_unknown) &&
                         world_.Chance(50);
  // Or, the commit's outcome unknown, the site holds the search with which
  // the withdrawal first looks that archive up.
  const bool looking = withdrawn && !ugcInfo::IsSiteAid(archive.added_aid) &&
                       !gate.IsHeld(kSearch) && world_.Chance(60);
  const bool hold = withdrawn && !looking && !gate.IsHeld(kDel);
  if (hold) {
    world_.AddToNote(" (site: hold the answers to " + kDel + " first)");
    gate.Hold(kDel);
  }
  if (looking) {
    world_.AddToNote(" (site: hold the answers to " + kSearch + " first)");
    gate.Hold(kSearch);
  }
  row->DeleteButton()->click();
  Answer(row, sure, [&] { checks_.ArchiveDeleted(member->mid, archive_id); });
  if (looking)
    GiveFileWhileLookingUp(archive);
  else if (withdrawn)
    GiveFileWhileWithdrawn(archive);
  if (hold) {
    world_.AddToNote("; site: stop holding " + kDel + " (the requests waiting stay)");
    gate.Unhold(kDel);
  }
  return true;
}

bool ExploreUser::DeleteAddedThenKill() {
  const ExploreMember* member = world_.Current();
  if (!member) return false;
  std::vector<UiUploadingVideoWidget*> added;
  for (UiUploadingVideoWidget* row : Rows(world_.Window())) {
    const ugcInfo archive = ArchiveStore::GetInstance()->GetUgcInfo(row->GetArchiveId());
    if (!archive.IsOnSite() && !HeldArchives::Contains(archive.id) &&
        (ugcInfo::IsSiteAid(archive.added_aid) || archive.commit_outcome_unknown))
      added.push_back(row);
  }
  UiUploadingVideoWidget* row = world_.Any(added);
  if (!row) return false;
  FakeReplyGate& gate = FakeReplyGate::Of(world_.Site());
  if (!gate.IsHeld("/api/archive/del")) {
    world_.Note("site: hold the answers to /api/archive/del");
    gate.Hold("/api/archive/del");
  }
  world_.Note("user: delete " + RowName(row));
  const qint64 archive_id = row->GetArchiveId();
  const ugcInfo deleted = ArchiveStore::GetInstance()->GetUgcInfo(archive_id);
  // The commit's outcome unknown, now and then the site holds the search
  // with which the withdrawal looks the site's archive up (also once the
  // client is started again and the withdrawal taken up anew).
  static const std::string kSearch = "/api/search/adminSubVideo";
  const bool looking = !ugcInfo::IsSiteAid(deleted.added_aid) && !gate.IsHeld(kSearch) &&
                       world_.Chance(50);
  if (looking) {
    world_.AddToNote(" (site: hold the answers to " + kSearch + " first)");
    gate.Hold(kSearch);
  }
  row->DeleteButton()->click();
  Answer(row, true, [&] { checks_.ArchiveDeleted(member->mid, archive_id); });
  // The withdrawal goes as far as the site lets it.
  std::string why;
  world_.Settle(&why);
  world_.Note("the client is killed while the withdrawal waits (it saves nothing) and started "
              "again");
  KillAndStart(false, 0);
  if (looking)
    GiveFileWhileLookingUp(deleted);
  else if (world_.Chance(50))
    GiveFileWhileWithdrawn(deleted);
  return true;
}

void ExploreUser::GiveFileWhileWithdrawn(const ugcInfo& deleted) {
  static const std::string kDel = "/api/archive/del";
  std::string why;
  world_.Settle(&why);
  UiMainWindow* window = world_.Window();
  if (!window || !world_.Current() || EditorOpenFlag || OpenPartEditor(window)) return;
  const qint64 aid = WithdrawnSiteArchive(world_.Site(), deleted);
  if (!WaitsAt(FakeReplyGate::Of(world_.Site()), kDel, "aid", std::to_string(aid))) return;
  world_.Note("user: open archive " + std::to_string(aid) +
              " on the submitted page (the withdrawal of its deleted local archive waits at the "
              "site) and give it a file");
  if (!OpenOnSubmitted(aid)) return;
  // The withdrawal looked at the archive's files before its deletion went:
  // a file given now would go with the archive.
  const int notices = HeldNoticesShown() + notices_left_;
  if (AddPartToSubmitted() && HeldNoticesShown() + notices_left_ == notices)
    checks_.Saw("the submitted page took a file for archive " + std::to_string(aid) +
                " without a word while the withdrawal of its deleted local archive was on its "
                "way");
}

void ExploreUser::GiveFileWhileLookingUp(const ugcInfo& deleted) {
  static const std::string kSearch = "/api/search/adminSubVideo";
  static const std::string kDel = "/api/archive/del";
  static const std::string kAdd = "/api/archive/video/add";
  FakeReplyGate& gate = FakeReplyGate::Of(world_.Site());
  const auto answer_searches = [this, &gate] {
    world_.Note("site: answers the searches waiting and stops holding " + kSearch);
    gate.Open(kSearch);
    std::string why;
    world_.Settle(&why);
  };
  const auto stop_holding = [this, &gate](const std::string& path) {
    world_.Note("site: stop holding " + path + " (the requests waiting stay)");
    gate.Unhold(path);
  };
  std::string why;
  world_.Settle(&why);
  UiMainWindow* window = world_.Window();
  const qint64 aid = WithdrawnSiteArchive(world_.Site(), deleted);
  const std::string aid_text = std::to_string(aid);
  if (!window || !world_.Current() || EditorOpenFlag || OpenPartEditor(window) || aid == -1 ||
      gate.Waiting(kSearch) == 0) {
    answer_searches();
    return;
  }
  const bool chosen_late = world_.Chance(50);
  world_.Note("user: open archive " + aid_text +
              " on the submitted page (the withdrawal of its deleted local archive looks it up "
              "at the site)" +
              (chosen_late ? ", and open the file dialog there" : " and give it a file"));
  if (!OpenOnSubmitted(aid)) {
    answer_searches();
    return;
  }
  ArchiveStore* store = ArchiveStore::GetInstance();
  if (!chosen_late) {
    // Nothing holds the archive yet: the file goes into its local copy,
    // whose add the site holds. The withdrawal, once it finds the archive,
    // leaves it on the site for that file.
    const bool hold_add = !gate.IsHeld(kAdd);
    if (hold_add) {
      world_.AddToNote(" (site: hold the answers to " + kAdd + " first)");
      gate.Hold(kAdd);
    }
    AddPartToSubmitted();
    world_.Settle(&why);
    bool copy = false;
    for (const auto& entry : store->GetAllUgcInfo())
      copy |= entry.second.IsOnSite() && entry.second.aid == aid;
    answer_searches();
    if (copy && world_.Window() &&
        (!FakeArchiveState::Of(world_.Site()).Find(aid) ||
         WaitsAt(gate, kDel, "aid", aid_text)))
      checks_.Saw("the withdrawal of a deleted local archive took archive " + aid_text +
                  " from the site, though its local copy held a file given on the submitted "
                  "page while the withdrawal looked the archive up, still to go there");
    if (hold_add) stop_holding(kAdd);
    return;
  }
  // The dialog was opened while nothing held the archive; while it is open
  // the look-up finds the archive, which the withdrawal holds until its
  // deletion (held by the site) is answered. The file chosen then is
  // refused with a word.
  const bool hold_del = !gate.IsHeld(kDel);
  if (hold_del) {
    world_.Note("site: hold the answers to " + kDel);
    gate.Hold(kDel);
  }
  bool ran = false;
  bool held = false;
  WhileDialogOpen() = [&] {
    ran = true;
    world_.Note("while the file dialog is open:");
    answer_searches();
    held = WaitsAt(gate, kDel, "aid", aid_text);
    world_.AddToNote(held ? " - the withdrawal found the archive, its deletion waits"
                          : " - no deletion of it waits");
  };
  const int notices = HeldNoticesShown() + notices_left_;
  const bool given = world_.Chance(30) ? ReplaceSubmittedPart() : AddPartToSubmitted();
  WhileDialogOpen() = nullptr;
  if (!ran) answer_searches();
  if (given && held && world_.Window() && HeldNoticesShown() + notices_left_ == notices)
    checks_.Saw("the submitted page took a file for archive " + aid_text +
                " without a word, chosen after the withdrawal of its deleted local archive "
                "found it there");
  if (hold_del) stop_holding(kDel);
}

void ExploreUser::NoteLocalOrder(UiUploadingVideoWidget* row) {
  std::vector<std::string> files;
  for (const videoInfo& part : ArchiveStore::GetInstance()->GetVideosOfUgc(row->GetArchiveId()))
    files.push_back(part.upload.filename);
  checks_.LocalOrderChanged(files);
}

bool ExploreUser::DragPart() {
  std::vector<UiUploadingVideoWidget*> rows = Rows(world_.Window());
  std::vector<UiUploadingVideoWidget*> with_parts;
  for (UiUploadingVideoWidget* row : rows)
    if (row->FileList()->Items().size() >= 2) with_parts.push_back(row);
  if (with_parts.empty()) return false;
  UiUploadingVideoWidget* row = world_.Any(with_parts);
  UiUploadVideoScrollWidget* list = row->FileList();
  std::vector<UiUploadVideoItem*> items = list->Items();
  const Drag drag = PickDrag(static_cast<int>(items.size()));
  world_.Note("user: drag " + ItemName(items[drag.from]) + " of " + RowName(row) + " onto the " +
              (drag.lower ? "lower" : "upper") + " half of " + ItemName(items[drag.to]));
  DragRow(list, items[drag.from], items[drag.to], drag.lower);
  NoteLocalOrder(row);
  LeaveWhileSliding();
  return true;
}

bool ExploreUser::ActOnSlidingRow() {
  const ExploreMember* member = world_.Current();
  std::vector<UiUploadingVideoWidget*> with_parts;
  for (UiUploadingVideoWidget* row : Rows(world_.Window()))
    if (row->FileList()->Items().size() >= 2) with_parts.push_back(row);
  if (!member || with_parts.empty()) return false;
  UiUploadingVideoWidget* row = world_.Any(with_parts);
  UiUploadVideoScrollWidget* list = row->FileList();
  PartRowChain* chain = list->findChild<PartRowChain*>();
  if (!chain) return false;
  std::vector<UiUploadVideoItem*> items = list->Items();
  const Drag drag = PickDrag(static_cast<int>(items.size()));
  // Mostly far enough into the slide that a sliding row covers the middle
  // of the one next to it.
  const int ticks = world_.Chance(75) ? 3 + world_.Pick(2) : world_.Pick(3);
  world_.Note("user: drag " + ItemName(items[drag.from]) + " of " + RowName(row) + " onto the " +
              (drag.lower ? "lower" : "upper") + " half of " + ItemName(items[drag.to]) + "; " +
              std::to_string(ticks * PartRowChain::kTickMs) + " ms into the slide");
  chain->Finish();
  DragRow(list, items[drag.from], items[drag.to], drag.lower);
  NoteLocalOrder(row);
  for (int i = 0; i < ticks; ++i) chain->Tick();
  items = list->Items();
  UiUploadVideoItem* item = SeenAt(list, world_.Any(items));
  if (!item) return true;
  const qint64 seen = item->GetVideoId();
  const videoInfo part = ArchiveStore::GetInstance()->GetVideoInfo(seen);
  QPointer<UiUploadVideoScrollWidget> guarded(list);
  const auto listed = [guarded] {
    std::set<qint64> ids;
    if (guarded)
      for (UiUploadVideoItem* shown : guarded->Items()) ids.insert(shown->GetVideoId());
    return ids;
  };
  const std::set<qint64> before = listed();
  const qint64 archive_id = row->GetArchiveId();
  if (!part.upload.finished && world_.Chance(35)) {
    const bool pause = !part.upload.paused;
    world_.AddToNote(std::string(", then ") + (pause ? "pause " : "start ") + ItemName(item) +
                     ", the row seen there");
    const auto paused = [] {
      std::set<qint64> ids;
      ArchiveStore* store = ArchiveStore::GetInstance();
      for (const auto& entry : store->GetAllUgcInfo())
        for (const videoInfo& stored : store->GetVideosOfUgc(entry.first))
          if (stored.upload.paused) ids.insert(stored.upload.id);
      return ids;
    };
    const std::set<qint64> paused_before = paused();
    checks_.PartPaused(member->mid, seen, pause);
    ChosenMenuEntry chosen(pause ? QStringLiteral("pause") : QStringLiteral("start"));
    list->sltMenuOpt(item->geometry().center());
    for (qint64 id : paused())
      if (!paused_before.count(id) && id != seen)
        checks_.Saw("the menu of part " + std::to_string(seen) + " paused part " +
                    std::to_string(id));
    return true;
  }
  world_.AddToNote(", then delete " + ItemName(item) + ", the row seen there");
  {
    ChosenMenuEntry chosen(QStringLiteral("delete"));
    list->sltMenuOpt(item->geometry().center());
  }
  if (!guarded) return true;
  Answer(list, true, [&] {
    checks_.PartDeleted(member->mid, archive_id, seen, part.upload.filename, part.IsOnSite());
  });
  const std::set<qint64> after = listed();
  for (qint64 id : before)
    if (guarded && !after.count(id) && id != seen)
      checks_.Saw("deleting part " + std::to_string(seen) + " removed part " + std::to_string(id) +
                  " from its list");
  return true;
}

bool ExploreUser::EditPart() {
  const ExploreMember* member = world_.Current();
  if (!member || OpenPartEditor(world_.Window())) return false;
  UiUploadingVideoWidget* row = nullptr;
  UiUploadVideoItem* item = PickPart(&row);
  if (!item) return false;
  return RetitlePart(row, item);
}

bool ExploreUser::RetitleUnanswered() {
  if (!world_.Current() || OpenPartEditor(world_.Window())) return false;
  const std::vector<std::pair<UiUploadingVideoWidget*, UiUploadVideoItem*>> parts =
      UnansweredParts(world_);
  if (parts.empty()) return false;
  const auto& picked = parts[world_.Pick(static_cast<int>(parts.size()))];
  QPointer<UiUploadVideoItem> item(picked.second);
  RetitlePart(picked.first, picked.second);
  if (world_.Chance(40)) RetryWhilePartEditsHeld(item);
  return true;
}

void ExploreUser::RetryWhilePartEditsHeld(UiUploadVideoItem* item) {
  static const std::string kPartEdit = "/api/archive/video/edit";
  const ExploreMember* member = world_.Current();
  if (!member || !item || item->RetryButton()->isHidden()) return;
  FakeReplyGate& gate = FakeReplyGate::Of(world_.Site());
  const bool held = gate.IsHeld(kPartEdit);
  if (!held) gate.Hold(kPartEdit);
  world_.Note((held ? std::string() : "site: hold the answers to " + kPartEdit + "; ") +
              "user: retry " + ItemName(item) + " at once");
  checks_.PartPaused(member->mid, item->GetVideoId(), false);
  item->RetryButton()->click();
  std::string why;
  world_.Settle(&why);
  if (held) return;
  world_.AddToNote("; site: stop holding " + kPartEdit + " (the requests waiting stay)");
  gate.Unhold(kPartEdit);
}

bool ExploreUser::RetitlePart(UiUploadingVideoWidget* row, UiUploadVideoItem* item) {
  const ExploreMember* member = world_.Current();
  const QString title =
      QString::fromStdString(member->Tag()) + QStringLiteral("_p%1").arg(++typed_);
  world_.Note("user: edit " + ItemName(item) + " of " + RowName(row) + ": title " + Quoted(title) +
              ", save");
  {
    ChosenMenuEntry chosen(QStringLiteral("edit"));
    row->FileList()->sltMenuOpt(item->geometry().center());
  }
  UiEditVideoDialog* dialog = OpenPartEditor(world_.Window());
  if (!dialog) {
    world_.AddToNote(" - no part editor");
    return true;
  }
  const videoInfo part = ArchiveStore::GetInstance()->GetVideoInfo(item->GetVideoId());
  const ugcInfo archive = ArchiveStore::GetInstance()->GetUgcInfo(part.tree_id);
  dialog->TitleEdit()->SetText(title);
  QPointer<UiEditVideoDialog> guarded(dialog);
  dialog->SaveButton()->click();
  // A part the site has is changed on the site.
  if ((!guarded || guarded->isHidden()) && part.IsOnSite() && archive.IsOnSite())
    checks_.SitePartEditConfirmed(member->mid, archive.aid, part.upload.filename,
                                  title.toStdString());
  else if (!guarded || guarded->isHidden())
    checks_.LocalPartRetitled(part.upload.filename);
  // A local copy's part the site has not taken yet: its title is the
  // copy's to bring there.
  if ((!guarded || guarded->isHidden()) && !part.IsOnSite() && archive.IsOnSite() &&
      !part.upload.filename.empty())
    checks_.CopyPartRetitled(member->mid, archive.id, part.upload.filename, title.toStdString());
  return true;
}

bool ExploreUser::EditFromCard() {
  if (!world_.Current()) return false;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* card = qobject_cast<UiNoticeDialog*>(widget);
    if (!card || !card->isVisible() || !card->EditButton() || card->EditButton()->isHidden())
      continue;
    world_.Note("user: press the edit button of the card " + Quoted(card->TitleLabel()->text()) +
                " " + Quoted(card->MessageLabel()->text()));
    card->EditButton()->click();
    return true;
  }
  return false;
}

bool ExploreUser::ReplacePart() {
  const ExploreMember* member = world_.Current();
  UiUploadingVideoWidget* row = nullptr;
  UiUploadVideoItem* item = member ? PickPart(&row) : nullptr;
  if (!item) return false;
  const QString path = world_.NewVideo(*member);
  // No menu entry leads there: the list's own slot for it is called on the
  // row the menu was opened for.
  world_.Note("user: give " + ItemName(item) + " of " + RowName(row) + " the file " +
              Quoted(path.section('/', -1)));
  const qint64 part_id = item->GetVideoId();
  const qint64 archive_id = row->GetArchiveId();
  const videoInfo before = ArchiveStore::GetInstance()->GetVideoInfo(part_id);
  {
    ChosenMenuEntry none(QStringLiteral("(none)"));
    row->FileList()->sltMenuOpt(item->geometry().center());
  }
  ChosenFile chosen(path);
  row->FileList()->sltChangeVideo();
  const videoInfo after = ArchiveStore::GetInstance()->GetVideoInfo(part_id);
  if (QString::fromStdWString(after.upload.filepath) != path) {
    world_.AddToNote(" - not taken");
    return true;
  }
  checks_.PartReplaced(member->mid, archive_id, part_id, before.upload.filename, before.IsOnSite(),
                       path.toStdString());
  // Of a local copy, now and then the user thinks better of it and deletes
  // the part at once, before the new file is in: the file the site's
  // archive holds for it is to leave there too.
  if (ArchiveStore::GetInstance()->GetUgcInfo(archive_id).IsOnSite()) {
    if (!world_.Chance(30)) return true;
    UiUploadVideoItem* replaced = nullptr;
    for (UiUploadVideoItem* shown : row->FileList()->Items())
      if (shown->GetVideoId() == part_id) replaced = SeenAt(row->FileList(), shown);
    if (!replaced || replaced->GetVideoId() != part_id) return true;
    world_.AddToNote(", then at once delete the part");
    const videoInfo part = ArchiveStore::GetInstance()->GetVideoInfo(part_id);
    {
      ChosenMenuEntry chosen(QStringLiteral("delete"));
      row->FileList()->sltMenuOpt(replaced->geometry().center());
    }
    Answer(row->FileList(), true, [&] {
      checks_.PartDeleted(member->mid, archive_id, part_id, part.upload.filename,
                          part.IsOnSite());
    });
    return true;
  }
  GiveSitePartLocalLacks(archive_id, before.upload.filename);
  return true;
}

void ExploreUser::GiveSitePartLocalLacks(qint64 archive_id, const std::string& file) {
  UiMainWindow* window = world_.Window();
  const ugcInfo archive = ArchiveStore::GetInstance()->GetUgcInfo(archive_id);
  if (!window || !world_.Current() || file.empty() || archive.id != archive_id ||
      archive.IsOnSite() || !ugcInfo::IsSiteAid(archive.added_aid) || EditorOpenFlag ||
      OpenPartEditor(window))
    return;
  const auto on_site = FakeArchiveState::Of(world_.Site()).Find(archive.added_aid);
  if (!on_site || std::none_of(on_site->parts.begin(), on_site->parts.end(),
                               [&](const FakeArchiveState::Part& part) {
                                 return part.filename == file;
                               }))
    return;
  if (!world_.Chance(60)) return;
  world_.Note("user: open archive " + std::to_string(archive.added_aid) +
              " on the submitted page (it still holds " + file + ")");
  if (!OpenOnSubmitted(archive.added_aid)) return;
  ChangeOnSubmitted(archive.added_aid, [this, &file] { return ReplaceSubmittedPart(file); });
}

// ------------------------------------------------------ the archive editor

UiEditArchive* ExploreUser::OpenRowEditor(UiUploadingVideoWidget* row) {
  // While a request of the archive is on its way (a commit, an edit, a part
  // order, a file's addition) its editor stays shut with a word of why: the
  // answer may take the archive off the page, or race what the editor sends.
  const qint64 archive_id = row->GetArchiveId();
  const bool held = HeldArchives::Contains(archive_id);
  row->EditButton()->click();
  UiEditArchive* editor = OpenArchiveEditor(world_.Window());
  if (held && editor && editor->ArchiveId() == archive_id)
    checks_.Saw("the editor of archive " + std::to_string(archive_id) +
                " opened while a request of it was on its way");
  return editor;
}

bool ExploreUser::OpenEditor() {
  UiUploadingVideoWidget* row = EditorOpenFlag ? nullptr : PickRow();
  if (!row) return false;
  world_.Note("user: open the editor of " + RowName(row));
  OpenRowEditor(row);
  return true;
}

namespace {

// Picks the kind "self-made" and a partition that takes it; false when the
// base page cannot be changed.
bool FillBasePage(UiEditArchive* editor, int choice) {
  if (!editor->BaseStepEnabled()) return false;
  editor->StepButton(1)->click();
  UiEditBaseInfo* base = editor->BasePage();
  base->DiyRadio()->click();
  if (base->PartionButtons().isEmpty()) return true;
  base->PartionButtons()[choice % base->PartionButtons().size()]->click();
  if (UiPartionDialog* popup = base->PartionPopup()) {
    for (UiPartionListItem* item : popup->Items()) {
      if (UiEditBaseInfo::IsReprintOnlyType(item->Id())) continue;
      MouseTo(item, QEvent::MouseButtonPress, QPoint(5, 5));
      break;
    }
  }
  return true;
}

}  // namespace

bool ExploreUser::FillBase() {
  UiEditArchive* editor = OpenArchiveEditor(world_.Window());
  if (!editor || !editor->BaseStepEnabled()) return false;
  const int choice = world_.Pick(4);
  world_.Note("user: in the editor choose self-made and partition group " + std::to_string(choice) +
              ", then next");
  FillBasePage(editor, choice);
  editor->BasePage()->NextButton()->click();
  return true;
}

bool ExploreUser::TypeDetail() {
  UiEditArchive* editor = OpenArchiveEditor(world_.Window());
  const ExploreMember* member = world_.Current();
  if (!editor || !member) return false;
  if (editor->CurrentPage() != editor->DetailPage()) {
    // Only a page the steps have reached opens.
    if (!editor->Step2Reached()) return false;
    editor->StepButton(2)->click();
    if (editor->CurrentPage() != editor->DetailPage()) return false;
  }
  UiEditDetailInfo* detail = editor->DetailPage();
  const QString tag = QString::fromStdString(member->Tag());
  const int n = ++typed_;
  switch (world_.Pick(3)) {
    case 0: {
      const QString title = tag + QStringLiteral("_t%1").arg(n);
      world_.Note("user: in the editor type the title " + Quoted(title));
      detail->TitleEdit()->SetText(title);
      if (editor->ArchiveId() != -1) checks_.LocalTitleTyped(member->mid, editor->ArchiveId());
      break;
    }
    case 1: {
      const QString text = tag + QStringLiteral("g%1").arg(n);
      world_.Note("user: in the editor add the tag " + Quoted(text));
      TypeTag(detail->TagBox()->Input(), text);
      break;
    }
    default: {
      const QString text = tag + QStringLiteral(" d%1").arg(n);
      world_.Note("user: in the editor type the description " + Quoted(text));
      detail->DescEdit()->Edit()->setPlainText(text);
      break;
    }
  }
  return true;
}

bool ExploreUser::ApplyTemplate() {
  UiEditArchive* editor = OpenArchiveEditor(world_.Window());
  if (!editor || !editor->TemplateButton()->isEnabled()) return false;
  world_.Note("user: in the editor open the templates and take the first");
  editor->TemplateButton()->click();
  UiTemplateDialog* popup = editor->TemplatePopup();
  if (!popup || popup->TileButtons().empty()) {
    world_.AddToNote(" - there is none");
    return true;
  }
  world_.AddToNote(" " + Quoted(popup->TileButtons().front()->text()));
  popup->TileButtons().front()->click();
  return true;
}

bool ExploreUser::SubmitEditor() {
  UiMainWindow* window = world_.Window();
  UiEditArchive* editor = OpenArchiveEditor(window);
  const ExploreMember* member = world_.Current();
  if (!editor || !member) return false;
  // Mostly a user who fills in what is missing first.
  const bool fill = world_.Chance(70);
  world_.Note(std::string("user: ") + (fill ? "fill in what is missing and " : "") +
              "submit in the editor");
  SubmitIn(editor, *member, fill, QString(), true);
  return true;
}

void ExploreUser::SubmitIn(UiEditArchive* editor, const ExploreMember& member, bool fill,
                           const QString& title_typed, bool may_lose_key) {
  UiEditDetailInfo* detail = editor->DetailPage();
  const QString tag = QString::fromStdString(member.Tag());
  if (fill) {
    if (editor->BaseStepEnabled() && editor->BasePage()->TypeId() <= 0)
      FillBasePage(editor, world_.Pick(4));
    if (detail->TitleEdit()->Text().isEmpty())
      detail->TitleEdit()->SetText(tag + QStringLiteral("_t%1").arg(++typed_));
    if (detail->TagBox()->GetTags().empty())
      TypeTag(detail->TagBox()->Input(), tag + QStringLiteral("g%1").arg(++typed_));
    if (detail->DescEdit()->Edit()->toPlainText().isEmpty())
      detail->DescEdit()->Edit()->setPlainText(tag + QStringLiteral(" d%1").arg(++typed_));
  }
  if (!title_typed.isEmpty()) detail->TitleEdit()->SetText(title_typed);
  // Through the steps to the cover page, as far as their checks let.
  if (editor->CurrentPage() == editor->BasePage()) editor->BasePage()->NextButton()->click();
  if (editor->CurrentPage() == editor->DetailPage()) detail->NextButton()->click();
  if (editor->CurrentPage() != editor->CoverPage()) {
    world_.AddToNote(" - a step's check stops it");
    return;
  }
  const qint64 archive_id = editor->ArchiveId();
  const qint64 aid = editor->Archive().aid;
  const std::string title = detail->TitleEdit()->Text().toStdString();
  QPointer<UiEditArchive> guarded(editor);
  // The last draw of the step: the rest of it takes the same choices.
  Profile* profile = Profile::GetInstance();
  const bool keyless = may_lose_key && archive_id != -1 && world_.Chance(5) &&
                       !profile->GetAccessKey().empty();
  const std::string key = keyless ? profile->GetAccessKey() : std::string();
  if (keyless) {
    world_.AddToNote("; the login's key is missing from the profile as the commit starts");
    profile->SetCurrentUser(profile->GetUserName(), member.mid, profile->GetExpires(),
                            std::string(), profile->IsAutoLogin());
  }
  editor->CoverPage()->SubmitButton()->click();
  const bool sent = !guarded || guarded->isHidden();
  if (keyless) {
    // The key is back once the commit ended (it reads the key as it
    // starts on its thread); one that waits to start is not keyless.
    UiMainWindow* window = world_.Window();
    const bool started = window && window->IsCommitInFlight(archive_id);
    QElapsedTimer timer;
    timer.start();
    while (window && window->IsCommitInFlight(archive_id) && timer.elapsed() < 2000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      QThread::msleep(1);
    }
    const bool ended = window && !window->IsCommitInFlight(archive_id);
    profile->SetCurrentUser(profile->GetUserName(), member.mid, profile->GetExpires(), key,
                            profile->IsAutoLogin());
    if (sent && started && ended)
      checks_.KeylessCommitEnded(member.mid, archive_id);
    else if (started)
      world_.AddToNote(" (the commit did not start at once: not keyless)");
  }
  if (archive_id != -1) {
    checks_.TitleConfirmed(member.mid, archive_id, title);
    if (sent) checks_.SubmitConfirmed(member.mid, archive_id);
  } else if (sent) {
    // An archive of the submitted page: the edit goes to the site.
    checks_.SiteEditConfirmed(member.mid, aid, title);
  }
}

bool ExploreUser::SubmitRow() {
  const ExploreMember* member = world_.Current();
  UiUploadingVideoWidget* row = member && !EditorOpenFlag ? PickRow() : nullptr;
  if (!row) return false;
  world_.Note("user: open the editor of " + RowName(row) +
              ", fill in what is missing and submit");
  UiEditArchive* editor = OpenRowEditor(row);
  if (!editor) {
    world_.AddToNote(" - no editor");
    return true;
  }
  SubmitIn(editor, *member, true, QString(), true);
  return true;
}

bool ExploreUser::RetitleUnknown() {
  const ExploreMember* member = world_.Current();
  if (!member || EditorOpenFlag) return false;
  // An archive an earlier commit of which may be on the site.
  std::vector<UiUploadingVideoWidget*> rows;
  for (UiUploadingVideoWidget* row : Rows(world_.Window())) {
    const ugcInfo archive = ArchiveStore::GetInstance()->GetUgcInfo(row->GetArchiveId());
    if (archive.commit_outcome_unknown || archive.added_aid != -1) rows.push_back(row);
  }
  UiUploadingVideoWidget* row = world_.Any(rows);
  if (!row) return false;
  const QString title = QString::fromStdString(member->Tag()) + QStringLiteral("_r%1").arg(++typed_);
  world_.Note("user: retitle " + RowName(row) + " (an earlier commit of it may be on the site) " +
              Quoted(title) + " in its editor and submit");
  UiEditArchive* editor = OpenRowEditor(row);
  if (!editor) {
    world_.AddToNote(" - no editor");
    return true;
  }
  checks_.LocalTitleTyped(member->mid, row->GetArchiveId());
  SubmitIn(editor, *member, true, title, true);
  return true;
}

bool ExploreUser::CloseEditor() {
  UiEditArchive* editor = OpenArchiveEditor(world_.Window());
  const ExploreMember* member = world_.Current();
  if (!editor || !member) return false;
  world_.Note("user: close the editor (X)");
  const qint64 archive_id = editor->ArchiveId();
  const std::string title = editor->DetailPage()->TitleEdit()->Text().toStdString();
  editor->CloseButton()->click();
  if (archive_id != -1) checks_.TitleConfirmed(member->mid, archive_id, title);
  return true;
}

// ------------------------------------------------------- the submitted page

namespace {

UiUploadedPanel* SubmittedPage(UiMainWindow* window) {
  if (!window || LoggedOutFlag || window->CurrentPage() != window->UploadedPanel()) return nullptr;
  return window->UploadedPanel();
}

UiUploadedVideoInfoWidget* SubmittedDetails(UiMainWindow* window) {
  UiUploadedPanel* page = SubmittedPage(window);
  if (!page || !page->IsDetailShown() || !page->Details()->HasView()) return nullptr;
  return page->Details();
}

std::string PartName(UiUploadedVideoItem* item) {
  return item->IndexLabel()->text().toStdString() + " " + Quoted(item->FullTitle());
}

}  // namespace

bool ExploreUser::ShowSubmitted() {
  UiMainWindow* window = world_.Window();
  if (!window || !world_.Current() || window->CurrentPage() == window->UploadedPanel())
    return false;
  world_.Note("user: show the submitted archives");
  window->Navigation()->UploadedItem()->click();
  return true;
}

bool ExploreUser::ShowUploading() {
  UiMainWindow* window = world_.Window();
  if (!window || !world_.Current() || window->CurrentPage() != window->UploadedPanel())
    return false;
  world_.Note("user: show the uploading archives");
  window->Navigation()->UploadingItem()->click();
  return true;
}

bool ExploreUser::OpenSubmittedArchive() {
  UiUploadedPanel* page = SubmittedPage(world_.Window());
  if (!page || page->IsDetailShown() || page->Grid()->GetItemCount() == 0) return false;
  UiUploadedVideoPreview* tile = page->Grid()->Tile(world_.Pick(page->Grid()->GetItemCount()));
  world_.Note("user: open the submitted archive " + Quoted(tile->TitleLabel()->text()));
  tile->click();
  return true;
}

bool ExploreUser::EditSubmittedArchive() {
  UiUploadedVideoInfoWidget* details = SubmittedDetails(world_.Window());
  if (!details || EditorOpenFlag || !details->EditButton()->isEnabled()) return false;
  world_.Note("user: edit the submitted archive " + Quoted(details->TitleLabel()->text()));
  details->EditButton()->click();
  return true;
}

bool ExploreUser::SubmitWithCover(UiEditArchive* editor, const ExploreMember& member,
                                  const QString& title) {
  const qint64 aid = editor->Archive().aid;
  editor->DetailPage()->TitleEdit()->SetText(title);
  if (editor->CurrentPage() == editor->BasePage()) editor->BasePage()->NextButton()->click();
  if (editor->CurrentPage() == editor->DetailPage()) editor->DetailPage()->NextButton()->click();
  if (editor->CurrentPage() != editor->CoverPage()) {
    world_.AddToNote(" - a step's check stops it");
    return false;
  }
  // A picture of its own, made for this edit.
  QImage picture(64, 40, QImage::Format_RGB32);
  picture.fill(QColor::fromHsv((typed_ * 47) % 360, 200, 200));
  const QString path = world_.DataDir() + QStringLiteral("/cover_%1.png").arg(typed_);
  picture.save(path);
  {
    ChosenFile chosen(path);
    editor->CoverPage()->PictureArea()->AddPixWidget()->AddButton()->click();
  }
  QPointer<UiEditArchive> guarded(editor);
  editor->CoverPage()->SubmitButton()->click();
  if (guarded && !guarded->isHidden()) return false;
  checks_.SiteEditConfirmed(member.mid, aid, title.toStdString());
  return true;
}

void ExploreUser::EditThereThenCopy() {
  const ExploreMember* member = world_.Current();
  UiUploadedVideoInfoWidget* details = SubmittedDetails(world_.Window());
  UiEditArchive* editor = OpenArchiveEditor(world_.Window());
  if (!member || !details || !editor) return;
  const qint64 aid = details->ArchiveInfo().aid;
  if (editor->Archive().aid != aid) return;
  FakeArchiveState& site = FakeArchiveState::Of(world_.Site());
  const auto title_now = [&site, aid] {
    const auto archive = site.Find(aid);
    return archive ? archive->title : std::string();
  };
  std::string why;
  QString title = QString::fromStdString(member->Tag()) + QStringLiteral("_s%1").arg(++typed_);
  world_.Note("user: in the editor type the title " + Quoted(title) +
              ", choose a new cover picture and submit");
  if (!SubmitWithCover(editor, *member, title)) return;
  world_.Settle(&why);
  if (!world_.Window() || !world_.Current() || title_now() != title.toStdString()) return;
  // A file added there goes into the archive's local copy, which takes the
  // archive's texts and cover as the site has them now.
  world_.Note("user: open archive " + std::to_string(aid) + " on the submitted page");
  if (!OpenOnSubmitted(aid) || !ChangeOnSubmitted(aid, [this] { return AddPartToSubmitted(); }))
    return;
  UiMainWindow* window = world_.Window();
  UiUploadingVideoWidget* row =
      window && world_.Current() ? window->UploadingPanel()->FindArchiveWidgetByAid(aid) : nullptr;
  if (!row || row->isHidden()) return;
  const qint64 archive_id = row->GetArchiveId();
  for (UiUploadVideoItem* item : row->FileList()->Items()) {
    const videoInfo part = ArchiveStore::GetInstance()->GetVideoInfo(item->GetVideoId());
    if (part.IsOnSite() || part.upload.finished || part.upload.paused) continue;
    world_.AddToNote(", then at once pause it (" + ItemName(item) + ")");
    checks_.PartPaused(member->mid, part.upload.id, true);
    ChosenMenuEntry chosen(QStringLiteral("pause"));
    row->FileList()->sltMenuOpt(item->geometry().center());
    break;
  }
  world_.Settle(&why);
  if (!world_.Window() || !world_.Current() || HeldArchives::Contains(archive_id)) return;
  // The archive edited there once more, while its copy waits.
  world_.Note("user: open archive " + std::to_string(aid) + " on the submitted page again");
  window = world_.Window();
  if (window->CurrentPage() != window->UploadedPanel()) window->Navigation()->UploadedItem()->click();
  if (window->UploadedPanel()->IsDetailShown()) window->UploadedPanel()->sltReturn();
  if (!OpenOnSubmitted(aid) || !EditSubmittedArchive()) return;
  editor = OpenArchiveEditor(world_.Window());
  if (!editor || editor->Archive().aid != aid) return;
  title = QString::fromStdString(member->Tag()) + QStringLiteral("_s%1").arg(++typed_);
  world_.Note("user: in the editor type the title " + Quoted(title) +
              ", choose a new cover picture and submit");
  if (!SubmitWithCover(editor, *member, title)) return;
  world_.Settle(&why);
  window = world_.Window();
  if (!window || !world_.Current() || title_now() != title.toStdString()) return;
  const std::optional<FakeArchiveState::Archive> edited = site.Find(aid);
  // The copy's editor shows what the user gave there; closing it sends
  // the copy's edit.
  window->Navigation()->UploadingItem()->click();
  row = window->UploadingPanel()->FindArchiveWidgetByAid(aid);
  if (!row || row->isHidden() || row->GetArchiveId() != archive_id || EditorOpenFlag) return;
  world_.Note("user: open the editor of " + RowName(row) + " (the local copy), then close it (X)");
  UiEditArchive* own = OpenRowEditor(row);
  if (!own || own->ArchiveId() != archive_id) return;
  const std::string shown = own->DetailPage()->TitleEdit()->Text().toStdString();
  if (shown != title.toStdString())
    checks_.Saw("the editor of the local copy " + std::to_string(archive_id) + " of archive " +
                std::to_string(aid) + " shows the title " + Quoted(QString::fromStdString(shown)) +
                ", though the user's edit there gave the archive " + Quoted(title));
  own->CloseButton()->click();
  checks_.TitleConfirmed(member->mid, archive_id, shown);
  world_.Settle(&why);
  const std::optional<FakeArchiveState::Archive> after = site.Find(aid);
  if (after && edited && after->cover != edited->cover)
    checks_.Saw("the edit of the local copy " + std::to_string(archive_id) +
                " put the cover of archive " + std::to_string(aid) + " back to " +
                Quoted(QString::fromStdString(after->cover)) + ", though the user gave it " +
                Quoted(QString::fromStdString(edited->cover)) + " on the submitted page");
}

bool ExploreUser::FileStored(const QString& path) {
  for (const auto& entry : ArchiveStore::GetInstance()->GetAllVideoInfo())
    if (QString::fromStdWString(entry.second.upload.filepath) == path) return true;
  return false;
}

void ExploreUser::CheckGivenFileRoute(qint64 aid, const QString& path,
                                      const std::set<qint64>& holders,
                                      const std::set<qint64>& stored) {
  // A site archive that a local archive holds already takes the file there:
  // a second local archive of it would go to the site apart from the first,
  // and one of them undo the other.
  if (holders.empty()) return;
  for (const auto& entry : ArchiveStore::GetInstance()->GetAllVideoInfo()) {
    if (QString::fromStdWString(entry.second.upload.filepath) != path) continue;
    const qint64 into = entry.second.tree_id;
    if (stored.count(into)) continue;
    checks_.Saw("the file " + Quoted(path.section('/', -1)) + " given to archive " +
                std::to_string(aid) + " on the submitted page went into a new local archive " +
                std::to_string(into) + ", though the local archive " +
                std::to_string(*holders.begin()) + " holds that archive");
    return;
  }
}

bool ExploreUser::AddPartToSubmitted() {
  UiUploadedVideoInfoWidget* details = SubmittedDetails(world_.Window());
  const ExploreMember* member = world_.Current();
  if (!details || !member || !details->PartList()->AddButton()->isEnabled()) return false;
  const QString path = world_.NewVideo(*member);
  world_.Note("user: add the file " + Quoted(path.section('/', -1)) + " to the submitted archive " +
              Quoted(details->TitleLabel()->text()));
  const qint64 aid = details->ArchiveInfo().aid;
  const std::set<qint64> holders = HoldersOf(aid);
  const std::set<qint64> stored = StoredArchives();
  ChosenFile chosen(path);
  details->PartList()->AddButton()->click();
  // Given, unless the client refused it (a request of the archive it goes
  // to is on its way, or the file check said no): then no part holds it.
  const bool taken = FileStored(path);
  checks_.FileOffered(path.toStdString(), taken);
  if (taken) checks_.SiteFileGiven(aid, path.toStdString(), std::string());
  CheckGivenFileRoute(aid, path, holders, stored);
  return true;
}

bool ExploreUser::EditSubmittedPart(int index) {
  UiUploadedVideoInfoWidget* details = SubmittedDetails(world_.Window());
  const ExploreMember* member = world_.Current();
  if (!details || !member || OpenPartEditor(world_.Window())) return false;
  UiUploadedVideoScrollWidget* list = details->PartList();
  if (list->GetItemCount() == 0 || !list->IsEditable()) return false;
  if (index < 0 || index >= list->GetItemCount()) index = world_.Pick(list->GetItemCount());
  UiUploadedVideoItem* item = SeenAt(list, list->Item(index));
  const QString title =
      QString::fromStdString(member->Tag()) + QStringLiteral("_p%1").arg(++typed_);
  world_.Note("user: edit the submitted part " + PartName(item) + ": title " + Quoted(title) +
              ", save");
  {
    ChosenMenuEntry chosen(QStringLiteral("edit"));
    list->sltMenuOpt(item->geometry().center());
  }
  UiEditVideoDialog* dialog = OpenPartEditor(world_.Window());
  if (!dialog) {
    world_.AddToNote(" - no part editor");
    return true;
  }
  const qint64 aid = details->ArchiveInfo().aid;
  const std::string file_name = item->Part().upload.filename;
  dialog->TitleEdit()->SetText(title);
  QPointer<UiEditVideoDialog> guarded(dialog);
  dialog->SaveButton()->click();
  if (!guarded || guarded->isHidden())
    checks_.SitePartEditConfirmed(member->mid, aid, file_name, title.toStdString());
  return true;
}

bool ExploreUser::RetitleTwiceThenSwitch() {
  static const std::string kPartEdit = "/api/archive/video/edit";
  UiUploadedVideoInfoWidget* details = SubmittedDetails(world_.Window());
  if (!details || !world_.Current() || OpenPartEditor(world_.Window())) return false;
  UiUploadedVideoScrollWidget* list = details->PartList();
  if (list->GetItemCount() == 0 || !list->IsEditable()) return false;
  const int index = world_.Pick(list->GetItemCount());
  const std::string file_name = list->Item(index)->Part().upload.filename;
  FakeReplyGate& gate = FakeReplyGate::Of(world_.Site());
  const bool held = gate.IsHeld(kPartEdit);
  if (!held) gate.Hold(kPartEdit);
  world_.Note((held ? std::string() : "site: hold the answers to " + kPartEdit + "; ") +
              "user: retitle a submitted part twice");
  EditSubmittedPart(index);
  std::string why;
  world_.Settle(&why);
  EditSubmittedPart(index);
  world_.Settle(&why);
  SwitchMember();
  world_.Settle(&why);
  world_.Note("site: answers the first edit of " + file_name);
  if (!held) {
    world_.AddToNote(" and stops holding " + kPartEdit + " (the requests waiting stay)");
    gate.Unhold(kPartEdit);
  }
  gate.ReleaseWhere(kPartEdit, "filename", file_name);
  if (world_.Chance(50)) {
    world_.Settle(&why);
    LeaveAndStart();
  }
  return true;
}

bool ExploreUser::DragSubmittedThenSwitch() {
  const ExploreMember* member = world_.Current();
  if (!member || EditorOpenFlag || OpenPartEditor(world_.Window())) return false;
  const std::vector<qint64> aids = SubmittedAids(2);
  if (aids.empty()) return false;
  const qint64 aid = aids[world_.Pick(static_cast<int>(aids.size()))];
  world_.Note("user: open archive " + std::to_string(aid) + " on the submitted page");
  if (!OpenOnSubmitted(aid)) return true;
  UiUploadedVideoInfoWidget* details = SubmittedDetails(world_.Window());
  if (!details) return true;
  UiUploadedVideoScrollWidget* list = details->PartList();
  const int count = list->GetItemCount();
  if (count < 2 || !list->IsEditable() || list->Chain()->Reordering()) {
    world_.AddToNote(" - its parts cannot be dragged now");
    return true;
  }
  const Drag drag = PickDrag(count);
  world_.Note("user: drag the submitted part " + PartName(list->Item(drag.from)) + " onto the " +
              (drag.lower ? "lower" : "upper") + " half of " + PartName(list->Item(drag.to)));
  const std::vector<std::string> before = ListedFiles(list);
  PartRowChain::SetFrozenForTesting(true);
  DragRow(list, list->Item(drag.from), list->Item(drag.to), drag.lower);
  const std::vector<std::string> after = ListedFiles(list);
  if (after == before) {
    world_.AddToNote(" - the order stays as it was");
    PartRowChain::SetFrozenForTesting(false);
    return true;
  }
  checks_.SiteOrderConfirmed(member->mid, details->ArchiveInfo().aid, after);
  world_.AddToNote(" - at once (the rows still slide)");
  SwitchMember();
  // The other member's login goes through before the slides end.
  std::string why;
  world_.Settle(&why);
  world_.AddToNote("; then the rows' slides end");
  if (UiMainWindow* window = world_.Window())
    for (PartRowChain* chain : window->findChildren<PartRowChain*>()) chain->Finish();
  PartRowChain::SetFrozenForTesting(false);
  return true;
}

bool ExploreUser::DeleteSubmittedPart(const std::string& file, bool may_refuse) {
  UiUploadedVideoInfoWidget* details = SubmittedDetails(world_.Window());
  const ExploreMember* member = world_.Current();
  if (!details || !member) return false;
  UiUploadedVideoScrollWidget* list = details->PartList();
  if (list->GetItemCount() < 2 || !list->IsEditable()) return false;
  UiUploadedVideoItem* item = nullptr;
  if (file.empty()) {
    item = SeenAt(list, list->Item(world_.Pick(list->GetItemCount())));
  } else {
    for (int i = 0; i < list->GetItemCount(); ++i)
      if (list->Item(i)->Part().upload.filename == file) item = SeenAt(list, list->Item(i));
    if (!item) return false;
  }
  world_.Note("user: delete the submitted part " + PartName(item));
  // The archive has a local record (its local copy, or the local archive an
  // earlier commit added it for), which loses the part as the deletion
  // goes: now and then the site refuses the deletion and keeps the file.
  if (may_refuse && !HoldersOf(details->ArchiveInfo().aid).empty() && world_.Chance(25)) {
    static const std::string kDelete = "/api/archive/video/del";
    world_.AddToNote("; site: the next request to " + kDelete + " is refused (error code)");
    FakeArchiveState::Of(world_.Site())
        .InjectReply(kDelete, R"({"code":21020,"message":"refused by the site"})");
    world_.Mark("refused before");
    checks_.SiteRefused();
  }
  {
    ChosenMenuEntry chosen(QStringLiteral("delete"));
    list->sltMenuOpt(item->geometry().center());
  }
  Answer(list, true, [&] {
    checks_.SitePartDeleteConfirmed(member->mid, details->ArchiveInfo().aid,
                                    item->Part().upload.filename);
  });
  return true;
}

bool ExploreUser::DragSubmittedPart() {
  UiUploadedVideoInfoWidget* details = SubmittedDetails(world_.Window());
  const ExploreMember* member = world_.Current();
  if (!details || !member) return false;
  UiUploadedVideoScrollWidget* list = details->PartList();
  const int count = list->GetItemCount();
  if (count < 2 || !list->IsEditable()) return false;
  const Drag drag = PickDrag(count);
  drag_while_sliding_ = list->Chain()->Reordering();
  world_.Note("user: drag the submitted part " + PartName(list->Item(drag.from)) + " onto the " +
              (drag.lower ? "lower" : "upper") + " half of " + PartName(list->Item(drag.to)) +
              (drag_while_sliding_ ? " while the rows still slide" : ""));
  const std::vector<std::string> before = ListedFiles(list);
  DragRow(list, list->Item(drag.from), list->Item(drag.to), drag.lower);
  // The rows take the new order at once; it goes to the site once they
  // have slid there.
  const std::vector<std::string> after = ListedFiles(list);
  const qint64 aid = details->ArchiveInfo().aid;
  if (after != before) checks_.SiteOrderConfirmed(member->mid, aid, after);
  if (after != before && world_.Chance(30)) {
    ReopenWhileOrderWaits(aid);
    return true;
  }
  LeaveWhileSliding();
  return true;
}

// The order just made waits at the site while the user goes back to the
// list and opens the archive again: the view that opening asks for comes
// first, listing the parts in the order the site still has.
void ExploreUser::ReopenWhileOrderWaits(qint64 aid) {
  static const std::string kOrder = "/api/archive/updateIndex";
  const std::string aid_text = std::to_string(aid);
  FakeReplyGate& gate = FakeReplyGate::Of(world_.Site());
  const bool held = gate.IsHeld(kOrder);
  if (!held) gate.Hold(kOrder);
  world_.AddToNote("; the rows slide into place; site: hold the answers to " + kOrder);
  UiUploadedVideoInfoWidget* details = SubmittedDetails(world_.Window());
  if (details) details->PartList()->Chain()->Finish();
  std::string why;
  world_.Settle(&why);
  world_.AddToNote("; user: back to the list, open archive " + aid_text +
                   " again (its part order waits)");
  if (UiUploadedPanel* page = SubmittedPage(world_.Window())) page->sltReturn();
  if (OpenOnSubmitted(aid)) {
    world_.Settle(&why);
    world_.AddToNote("; site: answers the part order of archive " + aid_text);
    gate.ReleaseWhere(kOrder, "aid", aid_text);
  }
  if (!held) {
    world_.AddToNote("; site: stop holding " + kOrder + " (the requests waiting stay)");
    gate.Unhold(kOrder);
  }
}

// Now and then the user leaves the client while the rows still slide into
// the order just made: the order is the user's all the same.
// The slides are held still meanwhile: however long leaving takes, they
// end only as the client makes them.
void ExploreUser::LeaveWhileSliding() {
  if (!world_.Chance(15)) return;
  PartRowChain::SetFrozenForTesting(true);
  if (world_.Current() && world_.Pick(3) == 0) {
    // Or logs out, and the other member logs in, before the slide's end.
    world_.AddToNote(" - at once (the rows still slide)");
    SwitchMember();
    world_.AddToNote("; then the rows' slides end");
    if (UiMainWindow* window = world_.Window())
      for (PartRowChain* chain : window->findChildren<PartRowChain*>()) chain->Finish();
    PartRowChain::SetFrozenForTesting(false);
    return;
  }
  world_.AddToNote(" - at once the user leaves the client (the rows still slide) and starts it again");
  notices_left_ += HeldNoticesShown();
  checks_.Leaving();
  world_.LeaveWindow();
  checks_.Left();
  PartRowChain::SetFrozenForTesting(false);
  world_.StartWindow();
}

bool ExploreUser::DeleteSubmittedArchive() {
  UiUploadedVideoInfoWidget* details = SubmittedDetails(world_.Window());
  const ExploreMember* member = world_.Current();
  if (!details || !member || !details->DeleteButton()->isEnabled()) return false;
  world_.Note("user: delete the submitted archive " + Quoted(details->TitleLabel()->text()));
  details->DeleteButton()->click();
  Answer(details, true,
         [&] { checks_.SiteArchiveDeleteConfirmed(member->mid, details->ArchiveInfo().aid); });
  return true;
}

bool ExploreUser::ReplaceSubmittedPart(const std::string& file) {
  UiUploadedVideoInfoWidget* details = SubmittedDetails(world_.Window());
  const ExploreMember* member = world_.Current();
  if (!details || !member) return false;
  UiUploadedVideoScrollWidget* list = details->PartList();
  if (list->GetItemCount() == 0 || !list->IsEditable()) return false;
  UiUploadedVideoItem* item = nullptr;
  if (file.empty()) {
    item = SeenAt(list, list->Item(world_.Pick(list->GetItemCount())));
  } else {
    for (int i = 0; i < list->GetItemCount(); ++i)
      if (list->Item(i)->Part().upload.filename == file) item = SeenAt(list, list->Item(i));
    if (!item) return false;
  }
  const QString path = world_.NewVideo(*member);
  // As on the uploading page, through the list's own slot.
  world_.Note("user: give the submitted part " + PartName(item) + " the file " +
              Quoted(path.section('/', -1)));
  {
    ChosenMenuEntry none(QStringLiteral("(none)"));
    list->sltMenuOpt(item->geometry().center());
  }
  const qint64 aid = details->ArchiveInfo().aid;
  const std::string replaced_file = item->Part().upload.filename;
  // A local archive on the uploading page that holds the part already (a
  // local copy, or the archive whose commit added the site's archive) has
  // its own part take the file: that part names the file from now on.
  ArchiveStore* store = ArchiveStore::GetInstance();
  const std::map<qint64, videoInfo> before = store->GetAllVideoInfo();
  const std::set<qint64> holders = HoldersOf(aid);
  const std::set<qint64> stored = StoredArchives();
  ChosenFile chosen(path);
  list->sltChangeVideo();
  const bool taken = FileStored(path);
  checks_.FileOffered(path.toStdString(), taken);
  if (taken) checks_.SiteFileGiven(aid, path.toStdString(), replaced_file);
  CheckGivenFileRoute(aid, path, holders, stored);
  // The file is the part's the user gave it to, and no other's (the site
  // may number its parts alike, or leave their numbers out).
  int holding = 0;
  for (const auto& entry : store->GetAllVideoInfo())
    holding += QString::fromStdWString(entry.second.upload.filepath) == path;
  if (holding > 1)
    checks_.Saw("the file " + Quoted(path.section('/', -1)) + " given to the part " +
                replaced_file + " of archive " + std::to_string(aid) +
                " on the submitted page went into " + std::to_string(holding) + " parts");
  for (const auto& entry : before) {
    const videoInfo after = store->GetVideoInfo(entry.first);
    if (after.upload.id != entry.first || QString::fromStdWString(after.upload.filepath) != path ||
        entry.second.upload.filepath == after.upload.filepath)
      continue;
    checks_.PartReplaced(member->mid, after.tree_id, entry.first, entry.second.upload.filename,
                         entry.second.IsOnSite(), path.toStdString());
  }
  return true;
}

bool ExploreUser::OpenOnSubmitted(qint64 aid) {
  UiMainWindow* window = world_.Window();
  if (window->CurrentPage() != window->UploadedPanel())
    window->Navigation()->UploadedItem()->click();
  UiUploadedPanel* page = window->UploadedPanel();
  const auto wait_for = [](const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 2000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      QThread::msleep(1);
    }
    return done();
  };
  if (!page->IsDetailShown() || page->Details()->ArchiveInfo().aid != aid) {
    if (page->IsDetailShown()) page->sltReturn();
    UiUploadedVideoPreview* tile = nullptr;
    // The tiles are there to click once the list is shown: while the page
    // waits for its list, the old tiles are hidden, and the list's answer
    // would close details opened from them.
    wait_for([&] {
      if (page->CurrentView() != UiUploadedPanel::kListView) return false;
      for (int i = 0; i < page->Grid()->GetItemCount(); ++i)
        if (page->Grid()->Tile(i)->Info().aid == aid) tile = page->Grid()->Tile(i);
      return tile != nullptr;
    });
    if (!tile) {
      world_.AddToNote(" - not listed");
      return false;
    }
    tile->click();
  }
  if (!wait_for([&] { return SubmittedDetails(window) != nullptr; })) {
    world_.AddToNote(" - no details");
    return false;
  }
  return true;
}

// The user deletes the copy's last file that the site's archive did not
// have when the copy was made.
void ExploreUser::DeleteNewFileOfCopy(const ExploreMember& member, UiUploadingVideoWidget* row,
                                      const std::string& note) {
  UiUploadVideoItem* added = nullptr;
  for (UiUploadVideoItem* item : row->FileList()->Items())
    if (!ArchiveStore::GetInstance()->GetVideoInfo(item->GetVideoId()).IsOnSite()) added = item;
  if (!added) return;
  const videoInfo part = ArchiveStore::GetInstance()->GetVideoInfo(added->GetVideoId());
  world_.AddToNote(note + " (" + ItemName(added) + ")");
  {
    ChosenMenuEntry chosen(QStringLiteral("delete"));
    row->FileList()->sltMenuOpt(added->geometry().center());
  }
  Answer(row->FileList(), true, [&] {
    checks_.PartDeleted(member.mid, row->GetArchiveId(), part.upload.id, part.upload.filename,
                        part.IsOnSite());
  });
}

bool ExploreUser::ChangeSubmitted() {
  UiMainWindow* window = world_.Window();
  const ExploreMember* member = world_.Current();
  if (!window || !member || EditorOpenFlag || OpenPartEditor(window)) return false;
  std::vector<qint64> aids;
  for (const FakeArchiveState::Archive& archive : FakeArchiveState::Of(world_.Site()).All())
    if (archive.mid == member->mid) aids.push_back(archive.aid);
  if (aids.empty()) return false;
  const qint64 aid = aids[world_.Pick(static_cast<int>(aids.size()))];
  world_.Note("user: open archive " + std::to_string(aid) + " on the submitted page");
  if (!OpenOnSubmitted(aid)) return true;
  // Mostly what makes a local copy of it: a file added or replaced.
  const auto add = [this, member, aid] {
    if (!AddPartToSubmitted()) return false;
    // The file went to the archive's local copy (made for it if need be).
    UiMainWindow* shown = world_.Window();
    UiUploadingVideoWidget* row =
        shown ? shown->UploadingPanel()->FindArchiveWidgetByAid(aid) : nullptr;
    if (!row || row->isHidden()) return true;
    if (!world_.Chance(25)) {
      AddSecondFileAtOnce(*member, row);
      return true;
    }
    // Or the user thinks better of it and deletes the new file at once,
    // while it still goes up: the rest of the copy is on the site.
    DeleteNewFileOfCopy(*member, row, ", then at once delete it");
    return true;
  };
  // Or a part given another file; now and then the user opens the editor of
  // the local copy made for it at once.
  const auto replace = [this, member, aid] {
    if (!ReplaceSubmittedPart()) return false;
    if (world_.Chance(60)) EditUnconfirmedCopy(*member, aid);
    return true;
  };
  const std::vector<std::pair<int, std::function<bool()>>> changes = {
      {5, add}, {2, replace},
      {2, [this] { return DragSubmittedPart(); }},  {1, [this] { return EditSubmittedPart(); }},
      {1, [this] { return DeleteSubmittedPart(); }}};
  int pick = world_.Pick(11);
  for (const auto& change : changes) {
    pick -= change.first;
    if (pick < 0) return ChangeOnSubmitted(aid, change.second) || true;
  }
  return true;
}

bool ExploreUser::ReplaceThenEditCopy() {
  UiUploadedVideoInfoWidget* details = SubmittedDetails(world_.Window());
  const ExploreMember* member = world_.Current();
  const qint64 aid = details ? details->ArchiveInfo().aid : -1;
  if (!ReplaceSubmittedPart()) return false;
  if (member && world_.Chance(40)) EditUnconfirmedCopy(*member, aid);
  return true;
}

void ExploreUser::EditUnconfirmedCopy(const ExploreMember& member, qint64 aid, int ending) {
  UiMainWindow* window = world_.Window();
  if (!window || !world_.Current() || EditorOpenFlag) return;
  UiUploadingVideoWidget* row = window->UploadingPanel()->FindArchiveWidgetByAid(aid);
  if (!row || row->isHidden() || window->CurrentPage() != window->UploadingPanel()) return;
  const qint64 archive_id = row->GetArchiveId();
  if (ArchiveStore::GetInstance()->GetUgcInfo(archive_id).IsComplete()) return;
  world_.Note("user: at once open the editor of " + RowName(row) +
              " (its local copy, never confirmed for submission)");
  UiEditArchive* editor = OpenRowEditor(row);
  if (!editor) {
    world_.AddToNote(" - no editor");
    return;
  }
  if (editor->CurrentPage() != editor->DetailPage() && editor->Step2Reached())
    editor->StepButton(2)->click();
  std::string title;
  if (editor->CurrentPage() == editor->DetailPage()) {
    title = member.Tag() + "_t" + std::to_string(++typed_);
    world_.Note("user: in the editor type the title " + Quoted(QString::fromStdString(title)));
    editor->DetailPage()->TitleEdit()->SetText(QString::fromStdString(title));
    checks_.TitleTypedUnsent(member.mid, archive_id, title);
  }
  // The file goes up and is added: the copy's part order waits for the
  // editor.
  std::string why;
  world_.Settle(&why);
  QPointer<UiEditArchive> open(editor);
  if (!open || open->isHidden() || !world_.Current()) return;
  switch (ending >= 0 ? ending : world_.Pick(5)) {
    case 4: {
      // The file the site added is deleted (with the editor open) and the
      // client is killed between the writes of that deletion, the site
      // acting on the withdrawal of the file: the part is back at the
      // start, the site's archive may lack its file, so the copy looks for
      // it and adds it again; its part order is not refused for it.
      row = window->UploadingPanel()->FindArchiveWidgetByAid(aid);
      UiUploadVideoItem* added = nullptr;
      if (row && !row->isHidden() && !HeldArchives::Contains(archive_id))
        for (UiUploadVideoItem* item : row->FileList()->Items())
          if (ArchiveStore::GetInstance()->GetVideoInfo(item->GetVideoId()).state ==
              kVideoAddedState)
            added = item;
      if (!added) break;
      const videoInfo part = ArchiveStore::GetInstance()->GetVideoInfo(added->GetVideoId());
      const int writes = 2 + world_.Pick(2);
      world_.Note("user: delete " + ItemName(added) + " of " + RowName(row) +
                  " (the editor open); the client is killed right after its database write no. " +
                  std::to_string(writes - 1) + " from now (it saves nothing more)");
      world_.ArmKillAtWrite(writes);
      UiUploadVideoScrollWidget* list = row->FileList();
      {
        ChosenMenuEntry chosen(QStringLiteral("delete"));
        list->sltMenuOpt(added->geometry().center());
      }
      Answer(list, true, [&] {
        checks_.PartDeleted(member.mid, archive_id, part.upload.id, part.upload.filename,
                            part.IsOnSite());
      });
      const std::size_t refusals =
          FakeArchiveState::Of(world_.Site()).InjectedReplies("/api/archive/updateIndex");
      KillAndStart(true, 0);
      world_.Settle(&why);
      if (refusals != FakeArchiveState::Of(world_.Site()).InjectedReplies("/api/archive/updateIndex"))
        break;
      for (QWidget* widget : QApplication::allWidgets()) {
        auto* dialog = qobject_cast<UiConfirmDialog*>(widget);
        if (!dialog || dialog->isHidden() ||
            !dialog->findChildren<QLabel*>().size())
          continue;
        for (QLabel* label : dialog->findChildren<QLabel*>())
          if (label->text().contains(QLatin1String("orders do not match the parts")))
            checks_.Saw("the part order of the local copy " + std::to_string(archive_id) +
                        " of archive " + std::to_string(aid) +
                        " was refused after the client came back, though nothing was changed on "
                        "the site");
      }
      break;
    }
    case 0: {
      world_.Note("user: close the editor (X)");
      const std::string shown = open->DetailPage()->TitleEdit()->Text().toStdString();
      open->CloseButton()->click();
      checks_.TitleConfirmed(member.mid, archive_id, shown);
      break;
    }
    case 1:
      world_.Note("user: leave the client (the editor open) and start it again");
      checks_.Leaving();
      world_.LeaveWindow();
      checks_.Left();
      world_.StartWindow();
      break;
    case 2: {
      int index = 0;
      while (ExploreWorld::Members()[index].mid != member.mid) ++index;
      world_.Note("user: log out (the editor open)");
      window->TitleBar()->LogoutAction()->trigger();
      LogInAs(index);
      break;
    }
    default:
      KillAndStart(false, 0);
      break;
  }
}

std::vector<qint64> ExploreUser::ArchivesToAddThenChange() const {
  // On the submitted page, the member's archives there with parts to
  // reorder or delete.
  std::vector<qint64> aids;
  UiMainWindow* window = world_.Window();
  const ExploreMember* member = world_.Current();
  if (!window || !member || EditorOpenFlag || OpenPartEditor(window) ||
      window->CurrentPage() != window->UploadedPanel())
    return aids;
  for (const FakeArchiveState::Archive& archive : FakeArchiveState::Of(world_.Site()).All())
    if (archive.mid == member->mid && archive.submitted && archive.parts.size() >= 2)
      aids.push_back(archive.aid);
  return aids;
}

// A file given to the archive shown on the submitted page goes into its
// local copy, shown on the uploading page: the user pauses it there at once,
// so that it waits. The copy's row (null when no such file was added) and
// the new part's id.
QPointer<UiUploadingVideoWidget> ExploreUser::AddThereThenPause(qint64 aid, qint64* added_id) {
  if (!ChangeOnSubmitted(aid, [this] { return AddPartToSubmitted(); })) return nullptr;
  UiMainWindow* window = world_.Window();
  const ExploreMember* member = world_.Current();
  UiUploadingVideoWidget* row =
      window && member ? window->UploadingPanel()->FindArchiveWidgetByAid(aid) : nullptr;
  UiUploadVideoItem* added = nullptr;
  if (row)
    for (UiUploadVideoItem* item : row->FileList()->Items()) {
      const videoInfo part = ArchiveStore::GetInstance()->GetVideoInfo(item->GetVideoId());
      if (!part.IsOnSite() && !part.upload.finished && !part.upload.paused) added = item;
    }
  if (!added) return nullptr;
  *added_id = added->GetVideoId();
  world_.AddToNote(", then at once pause it (" + ItemName(added) + ")");
  checks_.PartPaused(member->mid, *added_id, true);
  ChosenMenuEntry chosen(QStringLiteral("pause"));
  row->FileList()->sltMenuOpt(added->geometry().center());
  return row;
}

bool ExploreUser::AddThenChangeOnSubmitted() {
  const std::vector<qint64> aids = ArchivesToAddThenChange();
  if (aids.empty()) return false;
  const qint64 aid = aids[world_.Pick(static_cast<int>(aids.size()))];
  world_.Note("user: open archive " + std::to_string(aid) + " on the submitted page");
  if (!OpenOnSubmitted(aid)) return true;
  qint64 added_id = -1;
  QPointer<UiUploadingVideoWidget> guarded = AddThereThenPause(aid, &added_id);
  if (!guarded) return true;
  UiMainWindow* window = world_.Window();
  const ExploreMember* member = world_.Current();
  // Back on the submitted page (from its list: the details shown there
  // wait for a reload), the archive is changed there while the copy's
  // file waits.
  world_.Note("user: open archive " + std::to_string(aid) + " on the submitted page again");
  UiMainWindow* shown = world_.Window();
  if (!shown || !world_.Current()) return true;
  if (shown->CurrentPage() != shown->UploadedPanel())
    shown->Navigation()->UploadedItem()->click();
  if (shown->UploadedPanel()->IsDetailShown()) shown->UploadedPanel()->sltReturn();
  // The list may come anew after the first click, taking the details away.
  if (!OpenOnSubmitted(aid) && (!world_.Window() || !world_.Current() || !OpenOnSubmitted(aid)))
    return true;
  if (world_.Chance(50)) {
    ChangeOnSubmitted(aid, [this] { return DragSubmittedPart(); });
    // Mostly the rows settle first: the order goes before the file does.
    if (world_.Window() && world_.Chance(75)) {
      world_.AddToNote("; the rows' slides end");
      for (PartRowChain* chain : world_.Window()->findChildren<PartRowChain*>()) chain->Finish();
    }
  } else {
    // Now and then the site holds the deletion, and the client is left
    // before its answer comes (the site acts on it, the answer lost): the
    // copy lost the part as the deletion went.
    static const std::string kDelete = "/api/archive/video/del";
    FakeReplyGate& gate = FakeReplyGate::Of(world_.Site());
    const bool cut = world_.Chance(30) && !gate.IsHeld(kDelete);
    // Or, the deletion held, the client is killed amid its writes, right
    // after the first: it comes back with the part, or with the deletion
    // kept to send again, never with neither.
    const bool killed = cut && world_.Chance(40);
    if (cut) {
      world_.AddToNote("; site: hold the answers to " + kDelete);
      gate.Hold(kDelete);
    }
    if (killed) {
      world_.AddToNote(
          "; the client is to be killed right after its database write no. 1 from now (it "
          "saves nothing more)");
      world_.ArmKillAtWrite(2);
    }
    ChangeOnSubmitted(aid, [this] { return DeleteSubmittedPart(); });
    if (killed) {
      KillAndStart(true, 0);
      world_.Note("site: stop holding " + kDelete + " (the requests waiting stay)");
      gate.Unhold(kDelete);
      return true;
    }
    if (cut) {
      std::string why;
      world_.Settle(&why);
      world_.AddToNote("; site: stop holding " + kDelete + " (the requests waiting stay)");
      gate.Unhold(kDelete);
      if (gate.Waiting(kDelete) > 0 && world_.Window()) {
        world_.Note("user: leave the client (the deletion waits) and start it again");
        checks_.Leaving();
        world_.LeaveWindow();
        checks_.Left();
        world_.StartWindow();
      }
    }
  }
  // Mostly the file is started again at once.
  window = world_.Window();
  bool started = false;
  if (world_.Chance(70) && guarded && window && world_.Current()) {
    window->Navigation()->UploadingItem()->click();
    for (UiUploadVideoItem* item : guarded->FileList()->Items()) {
      if (item->GetVideoId() != added_id) continue;
      world_.Note("user: start " + ItemName(item) + " of " + RowName(guarded));
      checks_.PartPaused(member->mid, added_id, false);
      ChosenMenuEntry chosen(QStringLiteral("start"));
      guarded->FileList()->sltMenuOpt(item->geometry().center());
      started = true;
      break;
    }
  }
  if (world_.Window() && world_.Chance(25)) {
    KillAndStart(false, world_.Pick(40) * 5);
    return true;
  }
  if (!started && world_.Chance(40)) ChangeWaitingCopyThenKill(aid, added_id);
  return true;
}

bool ExploreUser::DeleteWhileSomethingWaits() {
  const std::vector<qint64> aids = ArchivesToAddThenChange();
  if (aids.empty()) return false;
  const qint64 aid = aids[world_.Pick(static_cast<int>(aids.size()))];
  switch (world_.Pick(5)) {
    case 0:
    case 1:
      DeleteHeldThenStartCopyFile(aid);
      break;
    case 2:
    case 3:
      // Only an archive without a local record makes a copy of the parts
      // listed; one with a record takes the file there.
      if (HoldersOf(aid).empty())
        DeleteHeldThenGiveFile(aid);
      else
        DeleteHeldThenStartCopyFile(aid);
      break;
    default:
      DeleteUnansweredThere(aid);
      break;
  }
  return true;
}

void ExploreUser::DeleteHeldThenStartCopyFile(qint64 aid) {
  static const std::string kDelete = "/api/archive/video/del";
  const std::string aid_text = std::to_string(aid);
  world_.Note("user: open archive " + aid_text + " on the submitted page");
  if (!OpenOnSubmitted(aid)) return;
  qint64 added_id = -1;
  QPointer<UiUploadingVideoWidget> guarded = AddThereThenPause(aid, &added_id);
  if (!guarded) return;
  UiMainWindow* window = world_.Window();
  const ExploreMember* member = world_.Current();
  // Back on the submitted page, a part of the archive is deleted while the
  // site holds the deletion.
  world_.Note("user: open archive " + aid_text + " on the submitted page again");
  UiMainWindow* shown = world_.Window();
  if (!shown || !world_.Current()) return;
  if (shown->CurrentPage() != shown->UploadedPanel())
    shown->Navigation()->UploadedItem()->click();
  if (shown->UploadedPanel()->IsDetailShown()) shown->UploadedPanel()->sltReturn();
  if (!OpenOnSubmitted(aid) && (!world_.Window() || !world_.Current() || !OpenOnSubmitted(aid)))
    return;
  FakeReplyGate& gate = FakeReplyGate::Of(world_.Site());
  std::string why;
  const bool held = gate.IsHeld(kDelete);
  if (!held) {
    world_.AddToNote("; site: hold the answers to " + kDelete);
    gate.Hold(kDelete);
  }
  ChangeOnSubmitted(aid, [this] { return DeleteSubmittedPart(); });
  world_.Settle(&why);
  if (!held) {
    world_.AddToNote("; site: stop holding " + kDelete + " (the requests waiting stay)");
    gate.Unhold(kDelete);
  }
  if (!WaitsAt(gate, kDelete, "aid", aid_text)) return;
  // The copy's file goes up and into the site's archive while the deletion
  // waits: the copy's part order is due.
  window = world_.Window();
  if (!guarded || !window || !world_.Current()) return;
  window->Navigation()->UploadingItem()->click();
  for (UiUploadVideoItem* item : guarded->FileList()->Items()) {
    if (item->GetVideoId() != added_id) continue;
    world_.Note("user: start " + ItemName(item) + " of " + RowName(guarded) +
                " (a part deletion of its archive waits)");
    checks_.PartPaused(member->mid, added_id, false);
    ChosenMenuEntry chosen(QStringLiteral("start"));
    guarded->FileList()->sltMenuOpt(item->geometry().center());
    break;
  }
  world_.Settle(&why);
  // Mostly the deletion still waits as the step ends.
  AnswerHeldDeletion(aid, 2);
}

void ExploreUser::DeleteHeldThenGiveFile(qint64 aid) {
  static const std::string kDelete = "/api/archive/video/del";
  const std::string aid_text = std::to_string(aid);
  FakeReplyGate& gate = FakeReplyGate::Of(world_.Site());
  const bool held = gate.IsHeld(kDelete);
  world_.Note((held ? std::string() : "site: hold the answers to " + kDelete + "; ") +
              "user: open archive " + aid_text + " on the submitted page");
  if (!OpenOnSubmitted(aid)) return;
  if (!held) gate.Hold(kDelete);
  ChangeOnSubmitted(aid, [this] { return DeleteSubmittedPart(); });
  std::string why;
  world_.Settle(&why);
  if (!held) {
    world_.AddToNote("; site: stop holding " + kDelete + " (the requests waiting stay)");
    gate.Unhold(kDelete);
  }
  if (!WaitsAt(gate, kDelete, "aid", aid_text) || !world_.Window() || !world_.Current()) return;
  // The deleted part is listed until the answer: a file given now, as a
  // new part or for another part, is refused with a word.
  world_.Note("the deletion waits at the site");
  if (world_.Chance(50))
    AddPartToSubmitted();
  else
    ReplaceSubmittedPart();
  world_.Settle(&why);
  AnswerHeldDeletion(aid, 1);
}

void ExploreUser::AnswerHeldDeletion(qint64 aid, int held_in_four) {
  static const std::string kDelete = "/api/archive/video/del";
  const std::string aid_text = std::to_string(aid);
  FakeReplyGate& gate = FakeReplyGate::Of(world_.Site());
  std::size_t index = 0;
  const std::vector<FakeReplyGate::Params> deletions = gate.WaitingParams(kDelete);
  const auto of_archive = std::make_pair(std::string("aid"), aid_text);
  while (index < deletions.size() &&
         std::find(deletions[index].begin(), deletions[index].end(), of_archive) ==
             deletions[index].end())
    ++index;
  if (index == deletions.size() || !world_.Window()) return;
  // The site answers it now, or refuses it (the part back in its local
  // record), or holds it on for a later step to let go (`held_in_four` in
  // four times); now and then the transfer breaks before the site acts on
  // it (the part stays out of its local record, which goes on taking the
  // file out).
  const int way = world_.Pick(4);
  if (way >= 4 - held_in_four) return;
  if (way == 1) {
    world_.Note("site: refuses the part deletion of archive " + aid_text + " (error code)");
    world_.Mark("refused before");
    checks_.SiteRefused();
    gate.Release(kDelete, index, FakeReplyGate::Outcome::kRefuse);
  } else if (world_.Chance(35)) {
    world_.Note("site: breaks the transfer of the part deletion of archive " + aid_text +
                " before acting on it");
    world_.Mark("answer lost before");
    checks_.AnswerLost(kDelete);
    gate.Release(kDelete, index, FakeReplyGate::Outcome::kDrop);
  } else {
    world_.Note("site: answers the part deletion of archive " + aid_text);
    gate.Release(kDelete, index);
  }
  std::string why;
  world_.Settle(&why);
}

void ExploreUser::DeleteUnansweredThere(qint64 aid) {
  static const std::string kAdd = "/api/archive/video/add";
  const std::string aid_text = std::to_string(aid);
  FakeReplyGate& gate = FakeReplyGate::Of(world_.Site());
  const bool held = gate.IsHeld(kAdd);
  world_.Note((held ? std::string() : "site: hold the answers to " + kAdd + "; ") +
              "user: open archive " + aid_text + " on the submitted page");
  if (!OpenOnSubmitted(aid)) return;
  if (!held) gate.Hold(kAdd);
  const bool given = ChangeOnSubmitted(aid, [this] { return AddPartToSubmitted(); });
  std::string why;
  if (given) world_.Settle(&why);
  if (!held) {
    world_.AddToNote("; site: stop holding " + kAdd + " (the requests waiting stay)");
    gate.Unhold(kAdd);
  }
  // The site acts on the file's add, its answer lost: the copy's row offers
  // to retry it (the user told), while the site's archive lists it.
  std::size_t index = 0;
  const std::vector<FakeReplyGate::Params> adds = gate.WaitingParams(kAdd);
  const auto of_archive = std::make_pair(std::string("aid"), aid_text);
  while (index < adds.size() &&
         std::find(adds[index].begin(), adds[index].end(), of_archive) == adds[index].end())
    ++index;
  if (!given || index == adds.size()) return;
  // The look the client may take at the site's archive then fails too
  // (the user is on the uploading page).
  if (world_.Window()->CurrentPage() != world_.Window()->UploadingPanel())
    world_.Window()->Navigation()->UploadingItem()->click();
  static const std::string kView = "/api/archive/view";
  world_.Note("site: the next request to " + kView +
              " is refused (error code); acts on the add to archive " + aid_text +
              ", its answer is lost");
  FakeArchiveState::Of(world_.Site())
      .InjectReply(kView, R"({"code":-500,"message":"busy"})");
  checks_.SiteRefused();
  world_.Mark("refused before");
  gate.Release(kAdd, index, FakeReplyGate::Outcome::kLoseAnswer);
  checks_.AnswerLost(kAdd);
  world_.Mark("answer lost before");
  world_.Settle(&why);
  if (!world_.Window() || !world_.Current()) return;
  // When the client took no look, the refusal is not to meet the user's own
  // view of the archive instead (its details would never show).
  FakeArchiveState& site = FakeArchiveState::Of(world_.Site());
  if (site.InjectedReplies(kView) > 0) {
    world_.AddToNote("; the client took no look at the archive (the refusal is dropped)");
    site.ForgetInjectedReplies(kView);
  }
  std::string file;
  for (const auto& unanswered : UnansweredParts(world_))
    if (ArchiveStore::GetInstance()->GetUgcInfo(unanswered.first->GetArchiveId()).aid == aid)
      file = ArchiveStore::GetInstance()
                 ->GetVideoInfo(unanswered.second->GetVideoId())
                 .upload.filename;
  if (file.empty()) return;
  // The user deletes that file on the submitted page: the site takes it
  // out, and the copy holds the site's own parts.
  world_.Note("user: open archive " + aid_text + " on the submitted page again");
  UiMainWindow* shown = world_.Window();
  if (shown->CurrentPage() != shown->UploadedPanel())
    shown->Navigation()->UploadedItem()->click();
  if (shown->UploadedPanel()->IsDetailShown()) shown->UploadedPanel()->sltReturn();
  if (!OpenOnSubmitted(aid)) return;
  ChangeOnSubmitted(aid, [this, &file] { return DeleteSubmittedPart(file); });
  world_.Settle(&why);
}

void ExploreUser::ChangeWaitingCopyThenKill(qint64 aid, qint64 part_id) {
  static const std::string kEdit = "/api/archive/edit";
  UiMainWindow* window = world_.Window();
  const ExploreMember* member = world_.Current();
  if (!window || !member || EditorOpenFlag || OpenPartEditor(window)) return;
  window->Navigation()->UploadingItem()->click();
  UiUploadingVideoWidget* row = window->UploadingPanel()->FindArchiveWidgetByAid(aid);
  if (!row || row->isHidden() || HeldArchives::Contains(row->GetArchiveId())) return;
  // Its texts, in its editor: an edit the site takes.
  const QString title =
      QString::fromStdString(member->Tag()) + QStringLiteral("_t%1").arg(++typed_);
  world_.Note("user: open the editor of " + RowName(row) +
              " (the local copy waits for its paused file), type the title " + Quoted(title) +
              " and submit");
  UiEditArchive* editor = OpenRowEditor(row);
  if (!editor) {
    world_.AddToNote(" - no editor");
    return;
  }
  SubmitIn(editor, *member, true, title);
  std::string why;
  world_.Settle(&why);
  // One still on its way when the client is killed may be lost with the
  // texts; one the site answered is to stay.
  FakeReplyGate& gate = FakeReplyGate::Of(world_.Site());
  if (!world_.Window() || !world_.Current() || WaitsAt(gate, kEdit, "aid", std::to_string(aid)))
    return;
  // Its part order, on the submitted page: one the site holds.
  world_.Note("user: open archive " + std::to_string(aid) + " on the submitted page");
  UiUploadedVideoInfoWidget* details = OpenOnSubmitted(aid) ? SubmittedDetails(world_.Window())
                                                            : nullptr;
  UiUploadedVideoScrollWidget* list = details ? details->PartList() : nullptr;
  if (list && list->GetItemCount() >= 2 && list->IsEditable()) ReorderHeld(aid, list);
  if (!world_.Window() || !world_.Current()) return;
  // The client is killed (the site may have acted on the order) and
  // started again; the user starts the copy's file, and the copy goes on
  // as it was restored: with the user's texts and order, not the old ones.
  KillAndStart(false, 0);
  world_.Settle(&why);
  window = world_.Window();
  if (!window || !world_.Current() || world_.Current()->mid != member->mid) return;
  window->Navigation()->UploadingItem()->click();
  row = window->UploadingPanel()->FindArchiveWidgetByAid(aid);
  if (!row || row->isHidden()) return;
  for (UiUploadVideoItem* item : row->FileList()->Items()) {
    if (item->GetVideoId() != part_id ||
        !ArchiveStore::GetInstance()->GetVideoInfo(part_id).upload.paused)
      continue;
    world_.Note("user: start " + ItemName(item) + " of " + RowName(row));
    checks_.PartPaused(member->mid, part_id, false);
    ChosenMenuEntry chosen(QStringLiteral("start"));
    row->FileList()->sltMenuOpt(item->geometry().center());
    break;
  }
}

// Reorders the parts of the archive shown on the submitted page while the
// site holds part orders: the order waits there.
void ExploreUser::ReorderHeld(qint64 aid, UiUploadedVideoScrollWidget* list) {
  static const std::string kOrder = "/api/archive/updateIndex";
  FakeReplyGate& gate = FakeReplyGate::Of(world_.Site());
  const ExploreMember* member = world_.Current();
  const bool held = gate.IsHeld(kOrder);
  if (!held) gate.Hold(kOrder);
  const Drag drag = PickDrag(list->GetItemCount());
  world_.Note((held ? std::string() : "site: hold the answers to " + kOrder + "; ") +
              "user: drag the submitted part " + PartName(list->Item(drag.from)) + " onto the " +
              (drag.lower ? "lower" : "upper") + " half of " + PartName(list->Item(drag.to)) +
              "; the rows slide into place");
  const std::vector<std::string> before = ListedFiles(list);
  DragRow(list, list->Item(drag.from), list->Item(drag.to), drag.lower);
  const std::vector<std::string> after = ListedFiles(list);
  if (after != before) checks_.SiteOrderConfirmed(member->mid, aid, after);
  list->Chain()->Finish();
  std::string why;
  world_.Settle(&why);
  if (!held) {
    world_.AddToNote("; site: stop holding " + kOrder + " (the requests waiting stay)");
    gate.Unhold(kOrder);
  }
}

qint64 ExploreUser::PickAddedArchive() {
  UiMainWindow* window = world_.Window();
  const ExploreMember* member = world_.Current();
  if (!window || !member || EditorOpenFlag || OpenPartEditor(window)) return -1;
  const std::vector<qint64> aids = AddedArchives(world_.Site(), member->mid);
  if (aids.empty()) return -1;
  return aids[world_.Pick(static_cast<int>(aids.size()))];
}

bool ExploreUser::ChangeAddedArchive() {
  const qint64 aid = PickAddedArchive();
  if (aid == -1) return false;
  // The local archive's earlier commit's outcome is unknown: now and then
  // it is committed again first, and the archive changed while that commit
  // looks it up.
  for (const auto& looking : LookingCommits())
    if (looking.second == aid && world_.Chance(50))
      return ChangeWhileLookingUp(looking.first, aid);
  world_.Note("user: open archive " + std::to_string(aid) +
              " on the submitted page (an earlier commit of a local archive added it)");
  if (!OpenOnSubmitted(aid)) return true;
  // Mostly what the local archive holds too: its parts' order and titles.
  const std::vector<std::pair<int, std::function<bool()>>> changes = {
      {3, [this] { return DragSubmittedPart(); }},   {2, [this] { return EditSubmittedPart(); }},
      {1, [this] { return DeleteSubmittedPart(); }}, {1, [this] { return ReplaceSubmittedPart(); }},
      {1, [this] { return AddPartToSubmitted(); }}};
  int pick = world_.Pick(8);
  for (const auto& change : changes) {
    pick -= change.first;
    if (pick >= 0) continue;
    ChangeOnSubmitted(aid, change.second);
    break;
  }
  // Then, often, back to the uploading page, where that archive waits.
  if (world_.Chance(50) && world_.Window() && world_.Current() &&
      world_.Window()->CurrentPage() == world_.Window()->UploadedPanel()) {
    world_.AddToNote("; back to the uploading archives");
    world_.Window()->Navigation()->UploadingItem()->click();
  }
  return true;
}

bool ExploreUser::ChangeOnSubmitted(qint64 aid, const std::function<bool()>& change) {
  // While a request of its local archive is on its way (an edit, a part
  // order, a file's addition), every change of the archive on the page is
  // refused with a word of why: the request's answer may take the copy, or
  // race the change.
  // A leave amid the change takes the notice with its window.
  const qint64 held = HeldArchiveOf(aid);
  const int notices = HeldNoticesShown() + notices_left_;
  drag_while_sliding_ = false;
  if (!change()) return false;
  if (held != -1 && !drag_while_sliding_ && HeldNoticesShown() + notices_left_ == notices)
    checks_.Saw("the submitted page took a change of archive " + std::to_string(aid) +
                " without a word while its local archive " + std::to_string(held) +
                " had a request on its way");
  return true;
}

bool ExploreUser::HeldCopyOnSubmitted() {
  UiMainWindow* window = world_.Window();
  const ExploreMember* member = world_.Current();
  if (!window || !member || EditorOpenFlag) return false;
  std::vector<qint64> aids;
  for (const auto& entry : ArchiveStore::GetInstance()->GetAllUgcInfo())
    if (HeldArchives::Contains(entry.first) && ugcInfo::IsSiteAid(entry.second.aid))
      aids.push_back(entry.second.aid);
  if (aids.empty()) return false;
  const qint64 aid = aids[world_.Pick(static_cast<int>(aids.size()))];
  world_.Note("user: open archive " + std::to_string(aid) +
              " on the submitted page (its local copy has a request on its way)");
  if (!OpenOnSubmitted(aid)) return true;
  const std::vector<std::function<bool()>> changes = {
      [this] { return EditSubmittedArchive(); },  [this] { return EditSubmittedPart(); },
      [this] { return DeleteSubmittedPart(); },   [this] { return DragSubmittedPart(); },
      [this] { return DeleteSubmittedArchive(); }, [this] { return AddPartToSubmitted(); },
      [this] { return ReplaceSubmittedPart(); }};
  const int first = world_.Pick(static_cast<int>(changes.size()));
  for (std::size_t i = 0; i < changes.size(); ++i)
    if (ChangeOnSubmitted(aid, changes[(first + i) % changes.size()])) return true;
  world_.AddToNote(" - nothing to change there");
  return true;
}

// ------------------------------------------------------- compound steps

std::vector<qint64> ExploreUser::SubmittedAids(std::size_t parts) const {
  std::vector<qint64> aids;
  const ExploreMember* member = world_.Current();
  if (!member || !world_.Window() || EditorOpenFlag) return aids;
  for (const FakeArchiveState::Archive& archive : FakeArchiveState::Of(world_.Site()).All())
    if (archive.mid == member->mid && archive.submitted && archive.parts.size() >= parts &&
        HeldArchiveOf(archive.aid) == -1)
      aids.push_back(archive.aid);
  return aids;
}

bool ExploreUser::CopyAddsHeld(bool lost_deleted_there) {
  static const std::string kAdd = "/api/archive/video/add";
  static const std::string kOrder = "/api/archive/updateIndex";
  static const std::string kView = "/api/archive/view";
  const ExploreMember* member = world_.Current();
  if (!member || OpenPartEditor(world_.Window())) return false;
  const std::vector<qint64> aids = SubmittedAids(1);
  if (aids.empty()) return false;
  const qint64 aid = aids[world_.Pick(static_cast<int>(aids.size()))];
  const std::string aid_text = std::to_string(aid);
  // How it ends: a second file, whose add still waits when the first one's
  // is answered; a kill amid the writes of an add's answer; or the copy's
  // part order, answered while its archive is shown.
  enum { kSecond, kKill, kOrderShown, kLostThenDeleted } ending =
      lost_deleted_there ? kLostThenDeleted : static_cast<decltype(kSecond)>(world_.Pick(3));
  // Or the site acts on the add and its answer is lost: the user then
  // deletes the file (nothing of the copy is on its way now), which the
  // site's archive may hold, or retitles its part and retries it.
  if (ending == kSecond && world_.Chance(50)) ending = kLostThenDeleted;
  // Or, to end in a kill, the client is killed amid the writes that make
  // the copy for the file given, right after the first or the second: it
  // comes back without the copy or with the file in it.
  const bool kill_at_copy = ending == kKill && world_.Chance(30);
  FakeReplyGate& gate = FakeReplyGate::Of(world_.Site());
  const auto hold = [this, &gate](const std::string& path) {
    if (gate.IsHeld(path)) return;
    world_.Note("site: hold the answers to " + path);
    gate.Hold(path);
  };
  const auto waiting = [&gate](const std::string& path, const std::string& value) {
    int count = 0;
    for (const FakeReplyGate::Params& params : gate.WaitingParams(path))
      for (const auto& param : params) count += param.first == "aid" && param.second == value;
    return count;
  };
  // The user drags one of the copy's rows onto another; they slide into
  // place at once.
  const auto drag_copy_rows = [this](UiUploadingVideoWidget* copy_row) {
    UiUploadVideoScrollWidget* list = copy_row->FileList();
    std::vector<UiUploadVideoItem*> items = list->Items();
    if (items.size() < 2) return;
    const Drag drag = PickDrag(static_cast<int>(items.size()));
    world_.Note("user: drag " + ItemName(items[drag.from]) + " of " + RowName(copy_row) +
                " (the local copy) onto the " + (drag.lower ? "lower" : "upper") + " half of " +
                ItemName(items[drag.to]) + "; the rows slide into place");
    DragRow(list, items[drag.from], items[drag.to], drag.lower);
    NoteLocalOrder(copy_row);
    if (PartRowChain* chain = list->findChild<PartRowChain*>()) chain->Finish();
  };
  hold(kAdd);
  if (ending == kOrderShown) hold(kOrder);
  world_.Note("user: open archive " + aid_text + " on the submitted page to add a file there");
  if (!OpenOnSubmitted(aid)) return true;
  if (kill_at_copy) {
    const int writes = world_.Chance(70) ? 1 : 2;
    world_.Note("the client is to be killed right after its database write no. " +
                std::to_string(writes) + " from now (it saves nothing more)");
    world_.ArmKillAtWrite(writes + 1);
  }
  if (!AddPartToSubmitted()) {
    world_.AddToNote(" - no file can be added there");
    if (kill_at_copy) KillAndStart(true, 0);
    return true;
  }
  if (kill_at_copy) {
    KillAndStart(true, 0);
    return true;
  }
  UiMainWindow* window = world_.Window();
  UiUploadingVideoWidget* row = window->UploadingPanel()->FindArchiveWidgetByAid(aid);
  if (!row || row->isHidden()) return true;
  const qint64 archive_id = row->GetArchiveId();
  if (ending == kSecond) {
    const QString path = world_.NewVideo(*member);
    world_.Note("user: at once add the file " + Quoted(path.section('/', -1)) + " to " +
                RowName(row) + " (its local copy)");
    ChosenFile chosen(path);
    checks_.PartAdded(member->mid, archive_id, path.toStdString());
    row->FileList()->AddButton()->click();
  }
  if (ending == kOrderShown) {
    // The user reorders the copy's parts while its file goes up (once its
    // add is on its way, the copy refuses drags): its order, sent after the
    // add, is not the one the site's archive has.
    if (window->CurrentPage() == window->UploadingPanel()) drag_copy_rows(row);
  }
  // The files go up; their adds wait at the site.
  std::string why;
  world_.Settle(&why);
  if (waiting(kAdd, aid_text) == 0 || !world_.Window() || !world_.Current()) {
    world_.AddToNote(" - no add of it waits");
    return true;
  }
  switch (ending) {
    case kSecond:
      world_.Note("site: answers the oldest add to archive " + aid_text +
                  (waiting(kAdd, aid_text) > 1 ? " (another add of it waits)" : ""));
      gate.ReleaseWhere(kAdd, "aid", aid_text);
      return true;
    case kKill: {
      const int writes = world_.Chance(70) ? 1 : 2;
      world_.Note("site: answers the oldest add to archive " + aid_text +
                  "; the client is killed right after its database write no. " +
                  std::to_string(writes) + " from now (it saves nothing more)");
      world_.ArmKillAtWrite(writes + 1);
      gate.ReleaseWhere(kAdd, "aid", aid_text);
      KillAndStart(true, 0);
      return true;
    }
    case kLostThenDeleted: {
      std::size_t index = 0;
      const std::vector<FakeReplyGate::Params> adds = gate.WaitingParams(kAdd);
      const auto of_archive = std::make_pair(std::string("aid"), aid_text);
      while (index < adds.size() &&
             std::find(adds[index].begin(), adds[index].end(), of_archive) == adds[index].end())
        ++index;
      world_.Note("site: acts on the add to archive " + aid_text + ", its answer is lost");
      gate.Release(kAdd, index, FakeReplyGate::Outcome::kLoseAnswer);
      world_.Settle(&why);
      UiMainWindow* shown = world_.Window();
      row = shown && world_.Current() ? shown->UploadingPanel()->FindArchiveWidgetByAid(aid)
                                      : nullptr;
      if (!row || row->isHidden() || shown->CurrentPage() != shown->UploadingPanel()) return true;
      // Or the user retitles the file's part (the site holds the file under
      // the title the lost add gave it) and retries it at once.
      if (!lost_deleted_there && world_.Chance(50)) {
        UiUploadVideoItem* added = nullptr;
        for (UiUploadVideoItem* item : row->FileList()->Items())
          if (!ArchiveStore::GetInstance()->GetVideoInfo(item->GetVideoId()).IsOnSite())
            added = item;
        if (!added) return true;
        QPointer<UiUploadVideoItem> guarded(added);
        RetitlePart(row, added);
        world_.Note("site: stop holding " + kAdd + " (the requests waiting stay)");
        gate.Unhold(kAdd);
        RetryWhilePartEditsHeld(guarded);
        return true;
      }
      // Or the user deletes that file's part on the submitted page, where
      // the site's archive lists it, and the site refuses the deletion.
      if (lost_deleted_there) {
        DeleteLostAddThere(aid, LostAddFile(row));
        return true;
      }
      DeleteNewFileOfCopy(*member, row, "; user: delete the file of that add");
      return true;
    }
    case kOrderShown:
      break;
  }
  // The user tries to reorder the copy's parts again while the add waits
  // (the copy refuses it, with a word, while a request of it is on its
  // way); the add's answer sends the copy's order, which the site holds.
  window = world_.Window();
  row = window->UploadingPanel()->FindArchiveWidgetByAid(aid);
  if (!row || row->isHidden() || window->CurrentPage() != window->UploadingPanel()) return true;
  drag_copy_rows(row);
  world_.Note("site: answers the add to archive " + aid_text);
  gate.ReleaseWhere(kAdd, "aid", aid_text);
  world_.Settle(&why);
  if (waiting(kOrder, aid_text) == 0 || !world_.Current()) {
    world_.AddToNote(" - no order of it waits");
    return true;
  }
  world_.Note("user: open archive " + aid_text +
              " on the submitted page (its local copy's part order waits)");
  if (!OpenOnSubmitted(aid)) return true;
  // Now and then the reload the order's answer asks for waits too.
  const bool hold_view = waiting(kView, aid_text) == 0 && world_.Chance(50);
  if (hold_view) hold(kView);
  world_.Note("site: answers the part order of archive " + aid_text);
  gate.ReleaseWhere(kOrder, "aid", aid_text);
  world_.Settle(&why);
  UiUploadedVideoInfoWidget* details =
      world_.Window() && world_.Current() ? world_.Window()->UploadedPanel()->Details() : nullptr;
  if (hold_view && details && world_.Window()->UploadedPanel()->IsDetailShown() &&
      details->ArchiveInfo().aid == aid && waiting(kView, aid_text)) {
    // The details may show the archive as it was before the order: until
    // the view asked after it has come, their texts are not acted on.
    world_.AddToNote("; its reload waits");
    if (details->EditButton()->isEnabled() || details->PartList()->AddButton()->isEnabled())
      checks_.Saw("the details of archive " + aid_text +
                  " take actions on their texts while their reload is on its way");
  }
  // The views asked from now on are answered (the one waiting stays).
  if (hold_view) {
    world_.Note("site: stop holding " + kView + " (the requests waiting stay)");
    gate.Unhold(kView);
  }
  return true;
}

std::string ExploreUser::LostAddFile(UiUploadingVideoWidget* row) {
  std::string file;
  for (UiUploadVideoItem* item : row->FileList()->Items()) {
    const videoInfo part = ArchiveStore::GetInstance()->GetVideoInfo(item->GetVideoId());
    if (part.add_outcome_unknown && part.upload.finished) file = part.upload.filename;
  }
  return file;
}

bool ExploreUser::DeleteUnansweredThere() {
  if (!world_.Current() || EditorOpenFlag || OpenPartEditor(world_.Window())) return false;
  const std::vector<std::pair<UiUploadingVideoWidget*, UiUploadVideoItem*>> parts =
      UnansweredParts(world_);
  if (parts.empty()) return false;
  const auto& picked = parts[world_.Pick(static_cast<int>(parts.size()))];
  const videoInfo part = ArchiveStore::GetInstance()->GetVideoInfo(picked.second->GetVideoId());
  const ugcInfo copy = ArchiveStore::GetInstance()->GetUgcInfo(picked.first->GetArchiveId());
  if (!part.upload.finished || !copy.IsOnSite()) return false;
  world_.Note("user: " + ItemName(picked.second) + " of " + RowName(picked.first) +
              " (its local copy) went out unanswered");
  DeleteLostAddThere(copy.aid, part.upload.filename);
  return true;
}

bool ExploreUser::ReplaceThenCopysEditor() {
  static const std::string kUpload = "/get_vupload_url";
  static const std::string kAdd = "/api/archive/video/add";
  const ExploreMember* member = world_.Current();
  if (!member || EditorOpenFlag || OpenPartEditor(world_.Window())) return false;
  const std::vector<qint64> aids = SubmittedAids(1);
  if (aids.empty()) return false;
  const qint64 aid = aids[world_.Pick(static_cast<int>(aids.size()))];
  // The file given is to go up and be added while the copy's editor is
  // open: the uploads go on, and the adds sent from now on are answered.
  FakeReplyGate& gate = FakeReplyGate::Of(world_.Site());
  if (gate.IsHeld(kUpload) || gate.Waiting(kUpload) > 0) {
    world_.Note("site: answers the uploads waiting and stops holding " + kUpload);
    gate.Open(kUpload);
  }
  if (gate.IsHeld(kAdd)) {
    world_.Note("site: stop holding " + kAdd + " (the requests waiting stay)");
    gate.Unhold(kAdd);
  }
  world_.Note("user: open archive " + std::to_string(aid) + " on the submitted page");
  if (!OpenOnSubmitted(aid)) return true;
  if (!ChangeOnSubmitted(aid, [this] { return ReplaceSubmittedPart(); })) return true;
  // Mostly the editor is closed after, or a file the site added is deleted
  // and the client killed amid that deletion's writes; else it is left open.
  const int endings[] = {0, 0, 4, 4, 1, 2, 3};
  EditUnconfirmedCopy(*member, aid, endings[world_.Pick(7)]);
  return true;
}

void ExploreUser::DeleteLostAddThere(qint64 aid, const std::string& file) {
  static const std::string kAdd = "/api/archive/video/add";
  static const std::string kDelete = "/api/archive/video/del";
  const ExploreMember* member = world_.Current();
  const std::string aid_text = std::to_string(aid);
  if (!member || file.empty()) return;
  FakeReplyGate& gate = FakeReplyGate::Of(world_.Site());
  // The adds answered from now on (the look-up of the part that comes back
  // finds its file on the site).
  if (gate.IsHeld(kAdd)) {
    world_.Note("site: stop holding " + kAdd + " (the requests waiting stay)");
    gate.Unhold(kAdd);
  }
  const bool held = gate.IsHeld(kDelete);
  if (!held) gate.Hold(kDelete);
  world_.Note(std::string(held ? "" : "site: hold the answers to " + kDelete + "; ") +
              "user: open archive " + aid_text + " on the submitted page again");
  // Opened anew: the details list the file the lost add put there.
  UiUploadedPanel* page = world_.Window()->UploadedPanel();
  if (page->IsDetailShown()) page->sltReturn();
  if (!OpenOnSubmitted(aid)) return;
  UiUploadedVideoInfoWidget* details = SubmittedDetails(world_.Window());
  UiUploadedVideoScrollWidget* list = details ? details->PartList() : nullptr;
  UiUploadedVideoItem* item = nullptr;
  for (int i = 0; list && i < list->GetItemCount(); ++i)
    if (list->Item(i)->Part().upload.filename == file) item = list->Item(i);
  if (!item || list->GetItemCount() < 2 || !list->IsEditable()) {
    world_.AddToNote(" - the file of the lost add is not listed there to delete");
    return;
  }
  world_.Note("user: delete the submitted part " + PartName(item) + " (the file of the lost add)");
  {
    ChosenMenuEntry chosen(QStringLiteral("delete"));
    list->sltMenuOpt(item->geometry().center());
  }
  Answer(list, true,
         [&] { checks_.SitePartDeleteConfirmed(member->mid, aid, file); });
  std::string why;
  world_.Settle(&why);
  std::size_t index = 0;
  const std::vector<FakeReplyGate::Params> deletions = gate.WaitingParams(kDelete);
  const auto of_archive = std::make_pair(std::string("aid"), aid_text);
  while (index < deletions.size() && std::find(deletions[index].begin(), deletions[index].end(),
                                               of_archive) == deletions[index].end())
    ++index;
  if (index == deletions.size() || !world_.Window()) {
    world_.AddToNote(" - no deletion of it waits");
    return;
  }
  // The site refuses it: the part is back in the copy, its add owed still.
  // Now and then the client is killed right after one of the database
  // writes that bring it back.
  const bool kill = world_.Chance(50);
  const int writes = 1 + world_.Pick(4);
  world_.Note("site: refuses the deletion of " + Quoted(QString::fromStdString(file)) +
              (kill ? "; the client is killed right after its database write no. " +
                          std::to_string(writes) + " from now (it saves nothing more)"
                    : std::string()));
  checks_.SiteRefused();
  if (kill) world_.ArmKillAtWrite(writes + 1);
  gate.Release(kDelete, index, FakeReplyGate::Outcome::kRefuse);
  if (!held) {
    world_.AddToNote("; site: stop holding " + kDelete + " (the requests waiting stay)");
    gate.Unhold(kDelete);
  }
  if (kill) KillAndStart(true, 0);
}

bool ExploreUser::RecommitGone() {
  static const std::string kAdd = "/api/archive/add";
  const ExploreMember* member = world_.Current();
  if (!member || EditorOpenFlag) return false;
  std::vector<UiUploadingVideoWidget*> kept;
  for (UiUploadingVideoWidget* row : Rows(world_.Window())) {
    const ugcInfo archive = ArchiveStore::GetInstance()->GetUgcInfo(row->GetArchiveId());
    if (!archive.IsOnSite() && ugcInfo::IsSiteAid(archive.added_aid) &&
        !HeldArchives::Contains(archive.id))
      kept.push_back(row);
  }
  UiUploadingVideoWidget* row = world_.Any(kept);
  if (!row) return false;
  const qint64 archive_id = row->GetArchiveId();
  const qint64 aid = ArchiveStore::GetInstance()->GetUgcInfo(archive_id).added_aid;
  FakeArchiveState& state = FakeArchiveState::Of(world_.Site());
  if (const auto archive = state.Find(aid)) {
    world_.Note("site: member " + std::to_string(member->mid) + " deletes archive " +
                std::to_string(aid) + " '" + archive->title +
                "' on the web (a local archive keeps its aid)");
    std::vector<std::string> removed;
    for (const FakeArchiveState::Part& part : archive->parts) removed.push_back(part.filename);
    state.RemoveArchive(aid);
    world_.Mark("web change before");
    checks_.WebChanged(aid, removed, member->mid, archive->title);
  }
  FakeReplyGate& gate = FakeReplyGate::Of(world_.Site());
  if (!gate.IsHeld(kAdd)) {
    world_.Note("site: hold the answers to " + kAdd);
    gate.Hold(kAdd);
  }
  const auto commit = [this](UiUploadingVideoWidget* shown, const ExploreMember& who) {
    world_.Note("user: open the editor of " + RowName(shown) +
                " (the site's archive it kept is gone), fill in what is missing and submit");
    UiEditArchive* editor = OpenRowEditor(shown);
    if (!editor) {
      world_.AddToNote(" - no editor");
      return false;
    }
    SubmitIn(editor, who, true, QString());
    std::string why;
    world_.Settle(&why);
    return true;
  };
  if (!commit(row, *member)) return true;
  if (gate.Waiting(kAdd) == 0) {
    world_.AddToNote(" - no add waits");
    return true;
  }
  // The add is cut: by a kill (the site may have acted on it) or a leave
  // (the site acts on it, its answer finds nobody).
  if (world_.Chance(50)) {
    KillAndStart(false, world_.Pick(20) * 5);
  } else {
    world_.Note("user: leave the client and start it again");
    checks_.Leaving();
    world_.LeaveWindow();
    checks_.Left();
    world_.StartWindow();
  }
  std::string why;
  world_.Settle(&why);
  // Once more, as the user finds it on the uploading page.
  const ExploreMember* now = world_.Current();
  if (!now || EditorOpenFlag) return true;
  for (UiUploadingVideoWidget* shown : Rows(world_.Window()))
    if (shown->GetArchiveId() == archive_id && !HeldArchives::Contains(archive_id)) {
      commit(shown, *now);
      break;
    }
  return true;
}

bool ExploreUser::EditAddedThenCommit() {
  const qint64 aid = PickAddedArchive();
  if (aid == -1) return false;
  const ExploreMember* member = world_.Current();
  const std::set<qint64> holders = HoldersOf(aid);
  world_.Note("user: open archive " + std::to_string(aid) +
              " on the submitted page (an earlier commit of a local archive added it) and edit it");
  if (!OpenOnSubmitted(aid)) return true;
  if (!EditSubmittedArchive()) {
    world_.AddToNote(" - it cannot be edited now");
    return true;
  }
  UiEditArchive* editor = OpenArchiveEditor(world_.Window());
  if (!editor) {
    world_.AddToNote(" - no editor");
    return true;
  }
  const QString title = QString::fromStdString(member->Tag()) + QStringLiteral("_s%1").arg(++typed_);
  world_.Note("user: in the editor type the title " + Quoted(title) + " and submit");
  SubmitIn(editor, *member, false, title);
  std::string why;
  world_.Settle(&why);
  if (!world_.Chance(70) || !world_.Current() || EditorOpenFlag) return true;
  UiMainWindow* window = world_.Window();
  if (window->CurrentPage() != window->UploadingPanel())
    window->Navigation()->UploadingItem()->click();
  for (UiUploadingVideoWidget* row : Rows(window)) {
    if (!holders.count(row->GetArchiveId())) continue;
    world_.Note("user: open the editor of " + RowName(row) +
                " (whose earlier commit added that archive), fill in what is missing and submit");
    UiEditArchive* own = OpenRowEditor(row);
    if (!own) {
      world_.AddToNote(" - no editor");
      return true;
    }
    SubmitIn(own, *world_.Current(), true, QString());
    break;
  }
  return true;
}

bool ExploreUser::DeleteThereThenCommit() {
  static const std::string kDelete = "/api/archive/video/del";
  const qint64 aid = PickAddedArchive();
  if (aid == -1) return false;
  qint64 record = -1;
  for (qint64 holder : HoldersOf(aid))
    if (!ArchiveStore::GetInstance()->GetUgcInfo(holder).IsOnSite()) record = holder;
  FakeReplyGate& gate = FakeReplyGate::Of(world_.Site());
  if (record == -1 || gate.IsHeld(kDelete)) return false;
  const std::string aid_text = std::to_string(aid);
  world_.Note("user: open archive " + aid_text +
              " on the submitted page (an earlier commit of local archive " +
              std::to_string(record) + " added it)");
  if (!OpenOnSubmitted(aid)) return true;
  world_.AddToNote("; site: hold the answers to " + kDelete);
  gate.Hold(kDelete);
  const bool deleted =
      ChangeOnSubmitted(aid, [this] { return DeleteSubmittedPart(std::string(), false); });
  std::string why;
  world_.Settle(&why);
  world_.AddToNote("; site: stop holding " + kDelete + " (the requests waiting stay)");
  gate.Unhold(kDelete);
  if (!deleted || !WaitsAt(gate, kDelete, "aid", aid_text)) return true;
  UiMainWindow* window = world_.Window();
  if (!window || !world_.Current() || EditorOpenFlag || OpenPartEditor(window)) return true;
  window->Navigation()->UploadingItem()->click();
  UiUploadingVideoWidget* row = nullptr;
  for (UiUploadingVideoWidget* shown : Rows(window))
    if (shown->GetArchiveId() == record) row = shown;
  if (!row || HeldArchives::Contains(record)) return true;
  // Mostly its submission is refused: the local archive stays, with the
  // part out.
  if (world_.Chance(75)) RefuseNext("/api/archive/submit");
  world_.Note("user: open the editor of " + RowName(row) + " (the deletion of a part of archive " +
              aid_text + " waits at the site), fill in what is missing and submit");
  UiEditArchive* editor = OpenRowEditor(row);
  if (!editor) {
    world_.AddToNote(" - no editor");
    return true;
  }
  SubmitIn(editor, *world_.Current(), true, QString());
  world_.Settle(&why);
  // The page's deletion, behind the commit's.
  const std::vector<FakeReplyGate::Params> deletions = gate.WaitingParams(kDelete);
  const auto of_archive = std::make_pair(std::string("aid"), aid_text);
  for (std::size_t i = 0; i < deletions.size(); ++i) {
    if (std::find(deletions[i].begin(), deletions[i].end(), of_archive) == deletions[i].end())
      continue;
    world_.Note("site: answers the part deletion of archive " + aid_text +
                " sent on the submitted page");
    gate.Release(kDelete, i);
    world_.Settle(&why);
    break;
  }
  return true;
}

bool ExploreUser::OpenWithLocalRecord(qint64 aid) {
  const std::string aid_text = std::to_string(aid);
  world_.Note("user: open archive " + aid_text + " on the submitted page");
  if (!OpenOnSubmitted(aid)) return false;
  if (!HoldersOf(aid).empty()) return true;
  // Its local copy, made for a file given there (paused at once).
  qint64 added_id = -1;
  if (!AddThereThenPause(aid, &added_id)) return false;
  world_.Note("user: open archive " + aid_text + " on the submitted page again");
  UiMainWindow* shown = world_.Window();
  if (!shown || !world_.Current()) return false;
  if (shown->CurrentPage() != shown->UploadedPanel()) shown->Navigation()->UploadedItem()->click();
  if (shown->UploadedPanel()->IsDetailShown()) shown->UploadedPanel()->sltReturn();
  return OpenOnSubmitted(aid) || (world_.Window() && world_.Current() && OpenOnSubmitted(aid));
}

bool ExploreUser::WithdrawalKeptThenArchiveDeleted() {
  static const std::string kDelete = "/api/archive/video/del";
  FakeReplyGate& gate = FakeReplyGate::Of(world_.Site());
  const std::vector<qint64> aids = SubmittedAids(2);
  UiMainWindow* window = world_.Window();
  if (aids.empty() || !window || OpenPartEditor(window) || gate.IsHeld(kDelete)) return false;
  const qint64 aid = aids[world_.Pick(static_cast<int>(aids.size()))];
  const std::string aid_text = std::to_string(aid);
  if (!OpenWithLocalRecord(aid)) return true;
  world_.Note("site: hold the answers to " + kDelete);
  gate.Hold(kDelete);
  ChangeOnSubmitted(aid, [this] { return DeleteSubmittedPart(std::string(), false); });
  std::string why;
  world_.Settle(&why);
  // The deletion's transfer breaks, and so does that of the taking back
  // that goes on with it: the file stays kept for the next login.
  for (int i = 0; i < 2; ++i) {
    const std::vector<FakeReplyGate::Params> deletions = gate.WaitingParams(kDelete);
    const auto of_archive = std::make_pair(std::string("aid"), aid_text);
    std::size_t index = 0;
    while (index < deletions.size() &&
           std::find(deletions[index].begin(), deletions[index].end(), of_archive) ==
               deletions[index].end())
      ++index;
    if (index == deletions.size() || !world_.Window()) break;
    world_.Note("site: breaks the transfer of the waiting part deletion of archive " + aid_text +
                " before acting on it");
    world_.Mark("answer lost before");
    checks_.AnswerLost(kDelete);
    gate.Release(kDelete, index, FakeReplyGate::Outcome::kDrop);
    world_.Settle(&why);
  }
  world_.Note("site: stop holding " + kDelete + " (the requests waiting stay)");
  gate.Unhold(kDelete);
  if (!world_.Window() || !world_.Current()) return true;
  // Then the member deletes the whole archive there, and logs out: the
  // next login takes the file back from an archive gone.
  if (!SubmittedDetails(world_.Window()) ||
      SubmittedDetails(world_.Window())->ArchiveInfo().aid != aid) {
    UiMainWindow* shown = world_.Window();
    if (shown->CurrentPage() != shown->UploadedPanel())
      shown->Navigation()->UploadedItem()->click();
    if (shown->UploadedPanel()->IsDetailShown()) shown->UploadedPanel()->sltReturn();
    world_.Note("user: open archive " + aid_text + " on the submitted page again");
    if (!OpenOnSubmitted(aid)) return true;
  }
  ChangeOnSubmitted(aid, [this] { return DeleteSubmittedArchive(); });
  world_.Settle(&why);
  LogOut();
  return true;
}

bool ExploreUser::GapThenAddAndDrag() {
  const std::vector<qint64> aids = SubmittedAids(2);
  UiMainWindow* window = world_.Window();
  if (aids.empty() || !window || OpenPartEditor(window)) return false;
  const qint64 aid = aids[world_.Pick(static_cast<int>(aids.size()))];
  const std::string aid_text = std::to_string(aid);
  world_.Note("user: delete the first part of archive " + aid_text +
              " on the submitted page, then the client is killed");
  if (!OpenWithLocalRecord(aid)) {
    world_.AddToNote(" - not shown with a local record");
    return true;
  }
  UiUploadedVideoInfoWidget* details = SubmittedDetails(world_.Window());
  if (!details || details->PartList()->GetItemCount() < 2) {
    world_.AddToNote(" - its parts are not listed");
    return true;
  }
  const std::string first = details->PartList()->Item(0)->Part().upload.filename;
  qint64 record = -1;
  for (qint64 holder : HoldersOf(aid))
    for (const videoInfo& part : ArchiveStore::GetInstance()->GetVideosOfUgc(holder))
      if (part.upload.filename == first) record = holder;
  if (record == -1) {
    world_.AddToNote(" - no local record holds its first part");
    return true;
  }
  if (!ChangeOnSubmitted(aid, [this, &first] { return DeleteSubmittedPart(first, false); })) {
    world_.AddToNote(" - its first part cannot be deleted now");
    return true;
  }
  const int mid = world_.Current() ? world_.Current()->mid : -1;
  KillAndStart(false, 0);
  std::string why;
  world_.Settle(&why);
  window = world_.Window();
  const ExploreMember* member = world_.Current();
  if (!window || !member || member->mid != mid || EditorOpenFlag || OpenPartEditor(window)) {
    world_.AddToNote(" - not logged in, or an editor is open");
    return true;
  }
  window->Navigation()->UploadingItem()->click();
  QPointer<UiUploadingVideoWidget> row;
  for (UiUploadingVideoWidget* shown : Rows(window))
    if (shown->GetArchiveId() == record) row = shown;
  if (!row) row = window->UploadingPanel()->FindArchiveWidgetByAid(aid);
  if (!row || row->isHidden() || row->GetArchiveId() != record ||
      row->FileList()->Items().empty()) {
    world_.AddToNote(ArchiveStore::GetInstance()->GetUgcInfo(record).id == record
                         ? " - the local record is not listed"
                         : " - the local record is gone");
    return true;
  }
  const QString path = world_.NewVideo(*member);
  world_.Note("user: add the file " + Quoted(path.section('/', -1)) + " to " + RowName(row));
  {
    ChosenFile chosen(path);
    checks_.PartAdded(member->mid, record, path.toStdString());
    row->FileList()->AddButton()->click();
  }
  if (!row) return true;
  std::vector<UiUploadVideoItem*> items = row->FileList()->Items();
  if (items.size() < 2) return true;
  UiUploadVideoItem* added = items.back();
  UiUploadVideoItem* above = items[items.size() - 2];
  world_.Note("user: drag " + ItemName(added) + " of " + RowName(row) + " onto the upper half of " +
              ItemName(above) + "; the rows' slides end");
  DragRow(row->FileList(), added, above, false);
  NoteLocalOrder(row);
  if (world_.Window())
    for (PartRowChain* chain : world_.Window()->findChildren<PartRowChain*>()) chain->Finish();
  return true;
}

std::vector<std::pair<UiUploadingVideoWidget*, qint64>> ExploreUser::LookingCommits() const {
  std::vector<std::pair<UiUploadingVideoWidget*, qint64>> found;
  UiMainWindow* window = world_.Window();
  const ExploreMember* member = world_.Current();
  if (!window || !member || EditorOpenFlag || OpenPartEditor(window)) return found;
  const std::vector<FakeArchiveState::Archive> all = FakeArchiveState::Of(world_.Site()).All();
  for (UiUploadingVideoWidget* row : Rows(window)) {
    const ugcInfo local = ArchiveStore::GetInstance()->GetUgcInfo(row->GetArchiveId());
    if (local.IsOnSite() || !local.commit_outcome_unknown || ugcInfo::IsSiteAid(local.added_aid) ||
        HeldArchives::Contains(local.id))
      continue;
    for (const FakeArchiveState::Archive& archive : all) {
      if (archive.owner_key != "mid:" + std::to_string(member->mid)) continue;
      bool added = false;
      for (const FakeArchiveState::Part& part : archive.parts)
        added |= std::find(local.sent_files.begin(), local.sent_files.end(), part.filename) !=
                 local.sent_files.end();
      if (added) found.emplace_back(row, archive.aid);
    }
  }
  return found;
}

bool ExploreUser::ChangeWhileLookingUp(UiUploadingVideoWidget* row, qint64 aid) {
  static const std::string kSearch = "/api/search/adminSubVideo";
  const qint64 archive_id = row->GetArchiveId();
  const std::string aid_text = std::to_string(aid);
  FakeReplyGate& gate = FakeReplyGate::Of(world_.Site());
  const bool hold = !gate.IsHeld(kSearch);
  world_.Note("user: open the editor of " + RowName(row) +
              " (an earlier commit's answer was lost: the next one looks for archive " +
              aid_text + " first), fill in what is missing and submit" +
              (hold ? " (site: hold the answers to " + kSearch + " first)" : std::string()));
  if (hold) gate.Hold(kSearch);
  const auto answer_searches = [this, &gate, hold] {
    if (!hold) return;
    world_.Note("site: answers the searches waiting and stops holding " + kSearch);
    gate.Open(kSearch);
    std::string why;
    world_.Settle(&why);
  };
  UiEditArchive* editor = OpenRowEditor(row);
  if (!editor) {
    world_.AddToNote(" - no editor");
    answer_searches();
    return true;
  }
  SubmitIn(editor, *world_.Current(), true, QString());
  std::string why;
  world_.Settle(&why);
  UiMainWindow* window = world_.Window();
  if (!window || !world_.Current() || EditorOpenFlag || OpenPartEditor(window) ||
      gate.Waiting(kSearch) == 0 || !HeldArchives::Contains(archive_id)) {
    world_.AddToNote(" - no look-up waits");
    answer_searches();
    return true;
  }
  world_.Note("user: open archive " + aid_text +
              " on the submitted page (the commit of its local archive looks it up at the "
              "site) and change it");
  if (!OpenOnSubmitted(aid)) {
    answer_searches();
    return true;
  }
  const auto edit = [this] {
    if (!EditSubmittedArchive()) return false;
    UiEditArchive* opened = OpenArchiveEditor(world_.Window());
    if (!opened) return true;
    const ExploreMember* member = world_.Current();
    const QString title =
        QString::fromStdString(member->Tag()) + QStringLiteral("_s%1").arg(++typed_);
    world_.Note("user: in the editor type the title " + Quoted(title) + " and submit");
    SubmitIn(opened, *member, false, title);
    return true;
  };
  const std::vector<std::function<bool()>> changes = {
      [this] { return DeleteSubmittedPart(); }, [this] { return EditSubmittedPart(); },
      [this] { return DragSubmittedPart(); }, edit};
  const int first = world_.Pick(static_cast<int>(changes.size()));
  const int notices = HeldNoticesShown() + notices_left_;
  bool changed = false;
  for (std::size_t i = 0; i < changes.size() && !changed; ++i)
    changed = changes[(first + i) % changes.size()]();
  if (!changed) world_.AddToNote(" - nothing to change there");
  // The commit may find that archive and bring it to its local archive as
  // it left: nothing may change there meanwhile.
  if (changed && world_.Window() && HeldNoticesShown() + notices_left_ == notices)
    checks_.Saw("the submitted page took a change of archive " + aid_text +
                " without a word while the commit of local archive " +
                std::to_string(archive_id) + ", which looks it up, was on its way");
  answer_searches();
  return true;
}

void ExploreUser::RefuseNext(const std::string& path) {
  world_.Note("site: the next request to " + path + " is refused (error code)");
  FakeArchiveState::Of(world_.Site())
      .InjectReply(path, R"({"code":21099,"message":"refused by the site"})");
  world_.Mark("refused before");
  checks_.SiteRefused();
}

bool ExploreUser::ResendRefusedOrder() {
  static const std::string kOrder = "/api/archive/updateIndex";
  const ExploreMember* member = world_.Current();
  UiMainWindow* window = world_.Window();
  if (!member || !window || EditorOpenFlag || OpenPartEditor(window)) return false;
  // Every file on the site, nothing of it on its way, no order owed: the
  // copy's order was refused, and the user was told.
  ArchiveStore* store = ArchiveStore::GetInstance();
  const auto refused_copies = [this, store] {
    std::vector<UiUploadingVideoWidget*> waiting;
    for (UiUploadingVideoWidget* row : Rows(world_.Window())) {
      const ugcInfo archive = store->GetUgcInfo(row->GetArchiveId());
      if (!archive.IsOnSite() || archive.commit_outcome_unknown || archive.edit_owed ||
          HeldArchives::Contains(archive.id) || !store->IsUgcUploadFinished(archive.id))
        continue;
      bool all_in = true;
      for (const videoInfo& part : store->GetVideosOfUgc(archive.id)) all_in &= part.IsOnSite();
      if (all_in) waiting.push_back(row);
    }
    return waiting;
  };
  UiUploadingVideoWidget* row = world_.Any(refused_copies());
  if (!row) {
    // None yet: one is made. The site refuses the order of a copy made for
    // a file given on the submitted page.
    const std::vector<qint64> aids = SubmittedAids(1);
    if (aids.empty()) return false;
    const qint64 aid = aids[world_.Pick(static_cast<int>(aids.size()))];
    RefuseNext(kOrder);
    world_.Note("user: open archive " + std::to_string(aid) +
                " on the submitted page to add a file there");
    if (!OpenOnSubmitted(aid)) return true;
    if (!AddPartToSubmitted()) {
      world_.AddToNote(" - no file can be added there");
      return true;
    }
    // The user deletes the new file at once: the copy, left with the site's
    // own files, sends its order, which the site refuses.
    window = world_.Window();
    UiUploadingVideoWidget* made =
        window ? window->UploadingPanel()->FindArchiveWidgetByAid(aid) : nullptr;
    if (made && !made->isHidden() && world_.Current())
      DeleteNewFileOfCopy(*world_.Current(), made, ", then at once delete it");
    std::string why;
    world_.Settle(&why);
    window = world_.Window();
    if (!window || !world_.Current() || EditorOpenFlag) return true;
    // The copy's editor the page may have opened is closed first.
    if (UiEditArchive* open = OpenArchiveEditor(window)) {
      world_.Note("user: close the editor (X)");
      open->CloseButton()->click();
      world_.Settle(&why);
    }
    if (!world_.Window() || EditorOpenFlag) return true;
    UiUploadingVideoWidget* copy = world_.Window()->UploadingPanel()->FindArchiveWidgetByAid(aid);
    const std::vector<UiUploadingVideoWidget*> waiting = refused_copies();
    if (!copy || std::find(waiting.begin(), waiting.end(), copy) == waiting.end()) {
      world_.AddToNote(" - the copy's order was not refused");
      return true;
    }
    row = copy;
  }
  FakeReplyGate& gate = FakeReplyGate::Of(world_.Site());
  const bool held = gate.IsHeld(kOrder);
  if (!held) gate.Hold(kOrder);
  world_.Note(std::string(held ? "" : "site: hold the answers to " + kOrder + "; ") +
              "user: open the editor of " + RowName(row) +
              " (its local copy, whose part order was refused) and submit it again");
  UiEditArchive* editor = OpenRowEditor(row);
  if (editor) SubmitIn(editor, *member, true, QString());
  std::string why;
  world_.Settle(&why);
  if (!held) {
    world_.AddToNote("; site: stop holding " + kOrder + " (the requests waiting stay)");
    gate.Unhold(kOrder);
  }
  if (!editor || !world_.Window()) return true;
  if (world_.Chance(50)) {
    world_.AddToNote("; user: leave the client and start it again");
    checks_.Leaving();
    world_.LeaveWindow();
    checks_.Left();
    world_.StartWindow();
  } else {
    world_.AddToNote("; ");
    KillAndStart(false, 0);
  }
  return true;
}

bool ExploreUser::CopyEditorLeftOpen() {
  static const std::string kAdd = "/api/archive/video/add";
  const ExploreMember* member = world_.Current();
  if (!member || OpenPartEditor(world_.Window())) return false;
  const std::vector<qint64> aids = SubmittedAids(1);
  if (aids.empty()) return false;
  const qint64 aid = aids[world_.Pick(static_cast<int>(aids.size()))];
  const int ending = world_.Pick(3);
  RefuseNext(kAdd);
  world_.Note("user: open archive " + std::to_string(aid) + " on the submitted page to add a file there");
  if (!OpenOnSubmitted(aid)) return true;
  if (!AddPartToSubmitted()) {
    world_.AddToNote(" - no file can be added there");
    return true;
  }
  std::string why;
  world_.Settle(&why);
  UiMainWindow* window = world_.Window();
  if (!window || !world_.Current() || EditorOpenFlag) return true;
  UiUploadingVideoWidget* row = window->UploadingPanel()->FindArchiveWidgetByAid(aid);
  if (!row || row->isHidden() || HeldArchives::Contains(row->GetArchiveId())) return true;
  const qint64 archive_id = row->GetArchiveId();
  world_.Note("user: open the editor of " + RowName(row) + " (its local copy)");
  UiEditArchive* editor = OpenRowEditor(row);
  if (!editor) {
    world_.AddToNote(" - no editor");
    return true;
  }
  if (editor->CurrentPage() != editor->DetailPage() && editor->Step2Reached())
    editor->StepButton(2)->click();
  if (editor->CurrentPage() == editor->DetailPage()) {
    const QString title =
        QString::fromStdString(member->Tag()) + QStringLiteral("_t%1").arg(++typed_);
    world_.Note("user: in the editor type the title " + Quoted(title));
    editor->DetailPage()->TitleEdit()->SetText(title);
    // Kept with the archive, a title typed there may reach the site's
    // archive by its next edit or commit: it is the user's latest.
    checks_.LocalTitleTyped(member->mid, archive_id);
  }
  // Left open by a leave or a logout, the editor sends what closing it
  // would: the title typed there is the user's last word on the site's
  // archive.
  if (ending != 2) checks_.LocalTitleTyped(member->mid, archive_id);
  if (ending == 0) {
    world_.Note("user: leave the client (the editor open) and start it again");
    checks_.Leaving();
    world_.LeaveWindow();
    checks_.Left();
    world_.StartWindow();
    return true;
  }
  if (ending == 1) {
    int index = 0;
    while (ExploreWorld::Members()[index].mid != member->mid) ++index;
    world_.Note("user: log out (the editor open)");
    window->TitleBar()->LogoutAction()->trigger();
    LogInAs(index);
    return true;
  }
  // A part of the copy deleted while its editor is open: the order waits
  // for the editor, and the client is killed before it closes.
  std::vector<UiUploadVideoItem*> items = row->FileList()->Items();
  if (items.size() < 2) return true;
  UiUploadVideoItem* item = world_.Any(items);
  // Mostly the file whose add was refused: the copy is left with the site's
  // files alone, and only the order it owes would ever take it away.
  if (world_.Chance(60))
    for (UiUploadVideoItem* refused : items)
      if (!ArchiveStore::GetInstance()->GetVideoInfo(refused->GetVideoId()).IsOnSite())
        item = refused;
  const videoInfo part = ArchiveStore::GetInstance()->GetVideoInfo(item->GetVideoId());
  world_.Note("user: delete " + ItemName(item) + " of " + RowName(row) + " (the editor open)");
  UiUploadVideoScrollWidget* list = row->FileList();
  {
    ChosenMenuEntry chosen(QStringLiteral("delete"));
    list->sltMenuOpt(item->geometry().center());
  }
  Answer(list, true, [&] {
    checks_.PartDeleted(member->mid, archive_id, part.upload.id, part.upload.filename,
                        part.IsOnSite());
  });
  world_.Settle(&why);
  KillAndStart(false, 0);
  return true;
}
