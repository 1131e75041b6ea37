#include "shell/UiMainWindow.h"

#include <QApplication>
#include <QByteArray>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMetaType>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "editor/UiEditArchive.h"
#include "editor/UiEditVideoDialog.h"
#include "foundation/ArchiveStore.h"
#include "foundation/ClientInfo.h"
#include "foundation/CoverCache.h"
#include "foundation/CurrentLogin.h"
#include "foundation/HeldArchives.h"
#include "foundation/LoggedOutFlag.h"
#include "foundation/Profile.h"
#include "foundation/TaskResult.h"
#include "foundation/submitInfo.h"
#include "lists/PartEditSender.h"
#include "lists/PartRowChain.h"
#include "lists/UiFunctionWidget.h"
#include "lists/UiNoVideoWidget.h"
#include "lists/UiSearchLineEdit.h"
#include "lists/UiUploadedPanel.h"
#include "lists/UiUploadedVideoInfoWidget.h"
#include "lists/UiUploadingPanel.h"
#include "lists/UiUploadVideoScrollWidget.h"
#include "lists/UiUploadWidget.h"
#include "lists/UiUploadingVideoWidget.h"
#include "platform/Logging.h"
#include "platform/PowerOff.h"
#include "server/endpoints/AddPartToExistAvTask.h"
#include "server/endpoints/CommitVideoTask.h"
#include "server/endpoints/DelPartionTask.h"
#include "server/endpoints/EditPartInfoTask.h"
#include "server/endpoints/GetMissionListTask.h"
#include "server/endpoints/GetNoticeTask.h"
#include "server/endpoints/GetPartionTask.h"
#include "server/update/GetUpdateInfoTask.h"
#include "server/endpoints/GetUserInfoTask.h"
#include "server/endpoints/GetUserTemplateTask.h"
#include "server/endpoints/GetVideoUploadInfoTask.h"
#include "server/endpoints/ModifyVideoIndexTask.h"
#include "server/endpoints/ModifyVideoTask.h"
#include "server/endpoints/MonitorArchiveStateTask.h"
#include "server/transport/LoginCookieJar.h"
#include "server/transport/NetworkCheck.h"
#include "server/endpoints/RenewTokenTask.h"
#include "server/reports/ReportService.h"
#include "server/transport/ServerSettings.h"
#include "server/endpoints/SearchUploadedVideoTask.h"
#include "server/endpoints/StoreArchiveInfoTask.h"
#include "server/endpoints/WithdrawArchiveTask.h"
#include "server/tasks/TaskMessages.h"
#include "server/upload/VideoUploadManager.h"
#include "server/update/updateInfo.h"
#include "shell/UiAdviceDialog.h"
#include "widgets/FileChooser.h"
#include "widgets/HeldArchiveNotice.h"
#include "widgets/UiConfirmDialog.h"
#include "shell/UiLoginDialog.h"
#include "shell/UiNavigationWidget.h"
#include "widgets/RoundedShapes.h"
#include "widgets/UiNoticeDialog.h"
#include "shell/UiSettingDialog.h"
#include "shell/UiSystemTray.h"
#include "shell/UiTitleBar.h"
#include "widgets/UiTransparentInformDialog.h"
#include "shell/UiUpdateDialog.h"

namespace {

constexpr qint64 kMaxFileSize = 2147483648LL;  // 2 GiB, which itself passes
constexpr int kNoticeSuccess = 3;
constexpr int kNoticeFailure = 4;
// The window's frame, a white rounded rectangle 5 px in from its edges, and
// its shadow lines outside that rectangle all lie within this many pixels of
// the edges; its rounded corners (roundness 5, about 16 px at this size)
// within squares of this side at the window's corners.
constexpr int kFrameMargin = 10;
constexpr int kCornerBox = 30;

void Report(const char* event, const std::string& args = std::string()) {
  ReportService::GetInstance()->AddRecord(event, args);
}

// The aid a commit answer carries as text; 0 (no aid) when it holds none.
qint64 AidOfText(const std::string& aid_text) {
  return QString::fromStdString(aid_text).toLongLong();
}

// The part is to upload the file at path: a fresh upload record (no id), the
// file's name without folder and extension as its title, and the state of a
// local part (a server part that gets a new file uploads it like any other:
// its progress shows and a restore resumes it).
void SetFile(videoInfo& part, const QString& path) {
  part.state = kVideoLocalState;
  part.upload = uploadInfo();
  part.upload.filepath = path.toStdWString();
  part.upload.filesize = UiMainWindow::QueryFileSize(path);
  part.eptitle = UiMainWindow::GetFileTitle(path).toStdString();
}

// Deletes an archive's cover file when it lies in the member's cover
// folder: only the client's own cover files go, a stored path may name any
// file.
void RemoveCover(int mid, const std::string& cover_path) {
  if (cover_path.empty() || mid < 0) return;
  const QString folder = CoverCache::FolderOf(mid);
  const QString cover = QString::fromStdString(cover_path);
  if (!CoverCache::Contains(folder, cover)) {
    LOG(WARNING) << "cover outside the cover cache kept: " << cover_path;
    return;
  }
  if (!CoverCache::Remove(folder, cover))
    LOG(ERROR) << "delete the cover fail, path is " << cover_path;
}

// The number of a part added after the archive's last one. The stored
// numbers may have a gap (a part taken out while the others kept theirs on
// disk, as after a part deleted on the submitted page and the client's
// end): counted, the new part would share the last one's number, and once
// its row moves the stored order is no longer the one shown.
int NumberAfterLast(const std::vector<videoInfo>& parts) {
  return parts.empty() ? 1 : parts.back().index_order + 1;
}

videoInfo NewPart(const QString& path, qint64 archive_id, int index_order) {
  videoInfo part;
  SetFile(part, path);
  part.tree_id = archive_id;
  part.index_order = index_order;
  return part;
}

}  // namespace

UiMainWindow::UiMainWindow(QWidget* parent)
    : QWidget(parent),
      row_restore_([this](qint64 archive_id) { RestoreArchiveRow(archive_id); }, kRestoreSliceMs) {
  qRegisterMetaType<qlonglong>("int64");
  qRegisterMetaType<qint64>("qint64");
  qRegisterMetaType<uploadInfo>("uploadInfo");
  qRegisterMetaType<ugcInfo>("ugcInfo");
  qRegisterMetaType<videoInfo>("videoInfo");

  setFixedSize(1030, 706);
  setAttribute(Qt::WA_TranslucentBackground);
  setWindowFlags(Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint);

  upload_manager_ = std::make_shared<VideoUploadManager>();
  connect(upload_manager_.get(), &VideoUploadManager::sigUpdateProgress, this,
          &UiMainWindow::sltUpdateProgress);
  connect(upload_manager_.get(), &VideoUploadManager::sigSavedToDB, this,
          &UiMainWindow::sltSavedToDB);
  upload_manager_->SetUploadCount(Profile::GetInstance()->GetViewData().upload_count);

  store_ = ArchiveStore::GetInstance();

  ReportService::GetInstance()->SetWindow(MessageHandle());
  Report("uploadtool_run");

  setAttribute(Qt::WA_MouseTracking);
  BuildUi();

  tray_ = new UiSystemTray(this);
  connect(tray_, &QSystemTrayIcon::activated, this, &UiMainWindow::sltTrayToMain);
  connect(tray_, &UiSystemTray::sigStartAll, this, &UiMainWindow::sltStartAll);
  connect(tray_, &UiSystemTray::sigPauseAll, this, &UiMainWindow::sltPauseAll);
  connect(tray_, &UiSystemTray::sigOpenMain, this, &UiMainWindow::sltShowMain);
  connect(tray_, &UiSystemTray::sigUpdate, this, &UiMainWindow::sltUpdate);
  connect(tray_, &UiSystemTray::sigExit, this, &UiMainWindow::sltExit);
  // Without a notification area there is nowhere to show the icon.
  if (UiSystemTray::IsAvailable()) tray_->setVisible(true);

  if (NetworkCheck::IsNetworkAlive()) StartFirstRequests();

  setStyleSheet(QStringLiteral(
      "QToolTip{border:1px solid #e3e5ea;border-radius:2px;background:white;font-size:12px}"));

  state_monitor_ = std::make_shared<MonitorArchiveStateTask>(MessageHandle());
  state_monitor_->SetPollInterval(std::chrono::seconds(ServerSettings::Current().review_poll_seconds));
  state_monitor_->Init();
}

UiMainWindow::~UiMainWindow() {
  // The monitor polls until the client ends; a window that goes ends it.
  if (state_monitor_) state_monitor_->Quit();
}

void UiMainWindow::StartFirstRequests() {
  LOG(INFO) << "init data";
  StartTask<RenewTokenTask>(MessageHandle());
  StartTask<GetPartionTask>(MessageHandle());
  StartTask<GetMissionListTask>(MessageHandle());
  StartTask<GetNoticeTask>(MessageHandle(), 5);
  StartTask<GetUpdateInfoTask>(MessageHandle(), true);
}

void UiMainWindow::BuildUi() {
  main_layout_ = new QVBoxLayout(this);
  main_layout_->setContentsMargins(5, 0, 5, 5);
  main_layout_->setSpacing(0);
  BuildTitleBar();
  BuildBody();
}

void UiMainWindow::BuildTitleBar() {
  title_bar_ = new UiTitleBar(this);
  title_bar_->setFixedSize(1020, 60);
  main_layout_->addWidget(title_bar_, 0, Qt::AlignTop);
  connect(this, &UiMainWindow::sigLogin, title_bar_, &UiTitleBar::sltLogin);
  connect(title_bar_, &UiTitleBar::sigLoginClicked, this, &UiMainWindow::sltLogin);
  connect(title_bar_, &UiTitleBar::sigSettingClicked, this, &UiMainWindow::sltShowSetting);
  connect(title_bar_, &UiTitleBar::sigAdviceClicked, this, &UiMainWindow::sltShowAdvice);
  connect(title_bar_, &UiTitleBar::sigLogout, this, &UiMainWindow::sltLogout);
}

void UiMainWindow::BuildBody() {
  auto* row = new QHBoxLayout;
  row->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);

  navigation_ = new UiNavigationWidget(this);
  navigation_->setFixedSize(170, 641);
  navigation_->show();
  connect(navigation_, &UiNavigationWidget::sigSelected, this, &UiMainWindow::sltSwitchPanel);
  row->addWidget(navigation_);

  auto* column = new QVBoxLayout;
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  function_bar_ = new UiFunctionWidget(this);
  function_bar_->setFixedSize(850, 50);
  function_bar_->show();
  connect(function_bar_, &UiFunctionWidget::sigAddWidget, this, &UiMainWindow::sltSelectFile);
  connect(function_bar_, &UiFunctionWidget::sigStartAll, this, &UiMainWindow::sltStartAll);
  connect(function_bar_, &UiFunctionWidget::sigPauseAll, this, &UiMainWindow::sltPauseAll);
  connect(function_bar_, &UiFunctionWidget::sigSearch, this,
          &UiMainWindow::sltSearchUpdatedFunction);
  column->addWidget(function_bar_);

  page_stack_ = new QStackedLayout;
  page_stack_->setContentsMargins(0, 0, 0, 0);
  page_stack_->setSpacing(0);

  ConnectEmptyPage();

  uploading_panel_ = new UiUploadingPanel(this);
  uploading_panel_->setFixedSize(850, 590);
  uploading_panel_->show();
  page_stack_->addWidget(uploading_panel_);

  uploaded_panel_ = new UiUploadedPanel(this);
  uploaded_panel_->setFixedSize(850, 590);
  uploaded_panel_->hide();
  connect(uploaded_panel_, &UiUploadedPanel::sigSwitchFunction, this,
          &UiMainWindow::sltSwitchPanel);
  connect(function_bar_, &UiFunctionWidget::sigRefresh, uploaded_panel_,
          &UiUploadedPanel::sltRefresh);
  connect(this, &UiMainWindow::sigRefrashUploaded, uploaded_panel_,
          &UiUploadedPanel::sltRefresh);
  connect(function_bar_, &UiFunctionWidget::sigShowAll, uploaded_panel_,
          &UiUploadedPanel::sltShowUserUgc);
  connect(function_bar_, &UiFunctionWidget::sigReturn, uploaded_panel_,
          &UiUploadedPanel::sltReturn);
  page_stack_->addWidget(uploaded_panel_);

  ShowEmptyPage();

  column->addLayout(page_stack_);
  row->addLayout(column);
  main_layout_->addLayout(row);
}

void UiMainWindow::ConnectEmptyPage() {
  empty_page_ = new UiNoVideoWidget(this);
  connect(empty_page_, &UiNoVideoWidget::sigNeedLogIn, this, &UiMainWindow::sltLogin);
  connect(empty_page_, &UiNoVideoWidget::sigCreateNew, this, &UiMainWindow::sltCreateNewArchive);
  page_stack_->addWidget(empty_page_);
}

QWidget* UiMainWindow::CurrentPage() const { return page_stack_->currentWidget(); }

void UiMainWindow::ShowEmptyPage() {
  page_stack_->setCurrentWidget(empty_page_);
  function_bar_->SetStartPauseDisabled(true);
}

void UiMainWindow::ShowUploadingPage() {
  page_stack_->setCurrentWidget(uploading_panel_);
  function_bar_->SetStartPauseDisabled(false);
}

void UiMainWindow::paintEvent(QPaintEvent* event) {
  // A child that repaints (a file row, many times a second while uploading)
  // has the window repaint the region behind it first. Away from the frame,
  // its shadow and its rounded corners the window is plain white, so such a
  // region needs no frame.
  const QRect inside = rect().adjusted(kFrameMargin, kFrameMargin, -kFrameMargin, -kFrameMargin);
  const QRect area = event->rect();
  const QSize corner(kCornerBox, kCornerBox);
  const bool off_corners =
      !area.intersects(QRect(rect().topLeft(), corner)) &&
      !area.intersects(QRect(QPoint(width() - kCornerBox, 0), corner)) &&
      !area.intersects(QRect(QPoint(0, height() - kCornerBox), corner)) &&
      !area.intersects(QRect(QPoint(width() - kCornerBox, height() - kCornerBox), corner));
  if (inside.contains(area) && off_corners) {
    QPainter painter(this);
    painter.fillRect(area, Qt::white);
    return;
  }
  PaintShadowedFrame(this, QRect(5, 5, width() - 10, height() - 10), QColor(0, 0, 0, 60),
                     {50, 30, 20, 10});
}

// ---------------------------------------------------------------- messages

bool UiMainWindow::HandleWindowMessage(UINT message, WPARAM wparam, LPARAM lparam,
                                       LRESULT* result) {
  const auto* task_result = reinterpret_cast<const TaskResult*>(wparam);
  switch (message) {
    case WM_COPYDATA: {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
      if (!data) {
        LOG(WARNING) << "copydata null";
        return false;
      }
      if (data->lpData && QByteArray(static_cast<const char*>(data->lpData)) ==
                              QByteArray(kShowMainWindowRequest)) {
        sltShowMain();
        *result = 1;
        return true;
      }
      return false;
    }
    case WM_TASK_ADD_PART_TO_EXIST_AV:
      TakeInFlight(lparam);
      if (task_result)
        OnAddPartResult(task_result->code, task_result->message, task_result->id,
                        task_result->outcome_unknown, task_result->title);
      break;
    case WM_TASK_EDIT_PART_INFO: {
      TasksInFlight::Mark mark;
      TakeInFlight(lparam, &mark);
      if (mark.kind == InFlightKind::kPartTitle && mark.id != -1)
        OnPartTitleResult(mark.id, task_result);
      break;
    }
    case WM_TASK_COMMIT_VIDEO: {
      TasksInFlight::Mark mark;
      TakeInFlight(lparam, &mark);
      if (task_result)
        OnCommitResult(task_result->code, task_result->id, task_result->message,
                       task_result->aid_text, task_result->outcome_unknown,
                       task_result->site_archive_gone, mark);
      break;
    }
    case WM_TASK_GET_MISSION_LIST:
      if (task_result && task_result->code == 0 && task_result->missions)
        store_->SetMissionList(*task_result->missions);
      else
        LOG(WARNING) << "get mission fail";
      break;
    case WM_TASK_GET_NOTICE:
      if (task_result && task_result->notices && task_result->links)
        title_bar_->SetNotices(*task_result->notices, *task_result->links);
      else
        LOG(WARNING) << "get notice fail";
      break;
    case WM_TASK_GET_PARTION:
      if (task_result && task_result->code == 0 && task_result->partitions)
        store_->SetPartionList(*task_result->partitions);
      else
        LOG(WARNING) << "get partion fail";
      break;
    case WM_TASK_GET_UPDATE_INFO:
      if (wparam) OnUpdateInfoResult(*reinterpret_cast<const updateInfo*>(wparam));
      break;
    case WM_TASK_GET_USER_INFO: {
      // A reply without a name (the request failed on the way) still shows
      // the account button, saying "get info error": its menu is where the
      // user logs out and logs in again. The answer of an earlier request of
      // the same member (a failure after the latest answer) changes
      // nothing. A request lives until its message is handled, so no later
      // one has its address.
      const auto* task = dynamic_cast<const GetUserInfoTask*>(Task::FromLParam(lparam));
      const bool superseded = task && task != pending_user_info_;
      if (task && !superseded) pending_user_info_ = nullptr;
      if (superseded) {
        LOG(INFO) << "account info of an earlier login dropped";
      } else if (task_result) {
        if (task_result->user_name.empty()) LOG(WARNING) << "get user info fail";
        title_bar_->SetUserInfo(task_result->user_name, task_result->face_path);
        emit sigLogin();
      } else {
        LOG(WARNING) << "get user info fail";
      }
      break;
    }
    case WM_TASK_GET_VIDEO_UPLOAD_INFO: {
      TasksInFlight::Mark mark;
      // A stale address was asked for a file the part no longer has.
      TakeInFlight(lparam, &mark);
      if (mark.kind != InFlightKind::kStaleAddress && task_result)
        OnUploadInfoResult(task_result->id, task_result->upload_url, task_result->file_name);
      break;
    }
    case WM_TASK_MODIFY_VIDEO_INDEX: {
      TasksInFlight::Mark mark;
      TakeInFlight(lparam, &mark);
      if (task_result) OnVideoIndexResult(task_result->code, task_result->message, task_result->id);
      break;
    }
    case WM_TASK_RENEW_TOKEN:
      OnRenewTokenResult(static_cast<int>(static_cast<LPARAM>(wparam)));
      break;
    case WM_TASK_STORE_ARCHIVE_INFO: {
      TasksInFlight::Mark mark;
      TakeInFlight(lparam, &mark);
      if (mark.kind == InFlightKind::kPartDeletion) AfterPartDeleted(mark.id);
      break;
    }
    case WM_TASK_POST_RECORDS:
    case WM_TASK_UPLOAD_LOG_FILE:
    case WM_TASK_FEEDBACK_ADD:
      break;
    case WM_TASK_MODIFY_VIDEO: {
      TasksInFlight::Mark mark;
      TakeInFlight(lparam, &mark);
      const auto site_edit = site_edits_taken_.find(reinterpret_cast<const Task*>(lparam));
      SiteEditTaken site_edit_taken;
      if (site_edit != site_edits_taken_.end()) {
        site_edit_taken = site_edit->second;
        site_edits_taken_.erase(site_edit);
      }
      if (task_result) {
        OnModifyResult(task_result->code, task_result->message, task_result->title);
        // An edit on the submitted page the site refused leaves the local
        // archive that took it as it was. Not when its answer was lost: the
        // site may have taken it.
        if (mark.kind == InFlightKind::kSiteEdit && mark.mid == in_flight_.Member() &&
            site_edit_taken.archive_id != -1 && task_result->code != 0 &&
            !task_result->outcome_unknown)
          UndoSiteArchiveEdit(site_edit_taken.archive_id, site_edit_taken.before,
                              site_edit_taken.sent);
        // Taken, the copy owes the site nothing. Refused (the user is told)
        // or lost on the way, it owes its texts: its part order, whose
        // success takes the copy off the uploading page, waits for them (a
        // file's add answered later would send it), and its next start
        // sends them again.
        if (mark.kind == InFlightKind::kEdit && mark.mid == in_flight_.Member()) {
          const ugcInfo edited = store_->GetUgcInfo(mark.id);
          const bool owed = task_result->code != 0;
          if (edited.id == mark.id && edited.edit_owed != owed) store_->SetEditOwed(mark.id, owed);
        }
        // Taken, the site has the copy's texts now; refused or lost, the
        // copy owes them: either way they are on disk, or a client killed
        // before the next save would come back with the old ones (and send
        // those as the owed edit).
        if (mark.kind == InFlightKind::kEdit && mark.mid == in_flight_.Member())
          store_->SaveAll();
        if (task_result->code == 0 && mark.kind == InFlightKind::kEdit) OrderAfterEdit(mark.id);
      }
      break;
    }
    case WM_TASK_WITHDRAWAL_FOUND: {
      // The withdrawal's look-up found the site's archive it deletes. The
      // user gave that archive a file on the submitted page while the
      // look-up went on: its local copy holds the file, still to go up
      // there, and the archive stays (the withdrawal says so).
      const qint64 found = static_cast<qint64>(wparam);
      for (const auto& entry : store_->GetAllUgcInfo()) {
        if (!entry.second.IsOnSite() || entry.second.aid != found) continue;
        LOG(INFO) << "archive " << found << " to take back has a local copy, it stays";
        *result = kWithdrawalKept;
        return true;
      }
      // Else held until its answer, as is one whose aid was known
      // (StartWithdrawal).
      in_flight_.HoldSiteAid(Task::FromLParam(lparam), found);
      PublishHolds();
      *result = 1;
      return true;  // the withdrawal goes on
    }
    case WM_TASK_MONITOR_ARCHIVE_STATE:
      if (wparam)
        OnArchiveStateResult(*reinterpret_cast<const std::string*>(wparam), lparam == 1);
      *result = 1;
      return true;  // the monitor keeps running
    case WM_TASK_DEL_PARTION: {
      TasksInFlight::Mark mark;
      TakeInFlight(lparam, &mark);
      const auto* deletion = dynamic_cast<const DelPartionTask*>(Task::FromLParam(lparam));
      if (mark.id != -1 && mark.kind == InFlightKind::kReplacedDeletion && deletion) {
        OnReplacedFileResult(mark.id, deletion->file_name(), task_result);
      } else if (mark.id != -1 && mark.kind == InFlightKind::kPartWithdrawal && deletion) {
        OnPartWithdrawalResult(mark.id, deletion->aid(), task_result);
      } else if (!task_result || task_result->code != 0) {
        // A deleted part's file that may be in the site's archive was to be
        // taken back (a site without it refuses, which counts as done): it
        // may stay there, where the user can delete it.
        LOG(INFO) << "no part taken back";
        ShowConfirm(tr("the part could not be deleted on the site, pls delete it among the "
                       "submitted ones"));
      }
      break;
    }
    case WM_TASK_WITHDRAW_ARCHIVE: {
      // The archive left the uploading page; one of its earlier commits
      // stays on the site, where the user can delete it.
      TasksInFlight::Mark mark;
      TakeInFlight(lparam, &mark);
      if (mark.kind == InFlightKind::kWithdrawal && mark.id != -1) store_->EndWithdrawal(mark.id);
      if (task_result && task_result->code != 0)
        ShowConfirm(tr("the archive could not be deleted on the site, pls delete it among the "
                       "submitted ones"));
      break;
    }
    case WM_TASK_GET_USER_TEMPLATE:
      if (task_result)
        store_->SetTemplateList(task_result->templates);
      else
        LOG(WARNING) << "get user template fail";
      break;
    default:
      return false;
  }
  if (Task* task = Task::FromLParam(lparam)) task->StopSoon();
  *result = 1;
  return true;
}

void UiMainWindow::DropMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  // The answer is for a login that has ended (a logout, another member's
  // login): it shows nothing and changes nothing of what the window holds
  // now. Only what the site did is settled in the database of the member
  // it was for: a commit or part order that succeeded (else their next
  // login would list the archive again, ready to go to the site a second
  // time), a part the site added (else it would be added again), and what a
  // failed commit says of the site's archive (for their next commit of it).
  // Not an answer: the withdrawal goes on, its mark kept for its answer.
  if (message == WM_TASK_WITHDRAWAL_FOUND) return;
  LOG(INFO) << "answer " << message << " of an ended login dropped";
  TasksInFlight::Mark mark;
  in_flight_.Take(Task::FromLParam(lparam), &mark);
  PublishHolds();
  const auto* task_result = reinterpret_cast<const TaskResult*>(wparam);
  if ((message == WM_TASK_COMMIT_VIDEO || message == WM_TASK_MODIFY_VIDEO_INDEX) && task_result &&
      task_result->code == 0 && mark.id != -1 && mark.mid != -1)
    ForgetOtherMembersArchive(mark);
  else if (message == WM_TASK_COMMIT_VIDEO && task_result && mark.id != -1 && mark.mid != -1)
    KeepOtherMembersCommitOutcome(mark, task_result->aid_text, task_result->outcome_unknown);
  else if (message == WM_TASK_ADD_PART_TO_EXIST_AV && task_result && task_result->code == 0 &&
           mark.id != -1 && mark.mid != -1)
    ArchiveStore::MarkPartAddedOf(mark.mid, mark.id);
  // A withdrawal that failed is taken up at that member's next login: they
  // were not told.
  else if (message == WM_TASK_WITHDRAW_ARCHIVE && task_result && task_result->code == 0 &&
           mark.kind == InFlightKind::kWithdrawal && mark.id != -1 && mark.mid != -1)
    ArchiveStore::EndWithdrawalOf(mark.mid, mark.id);
  if (Task* task = Task::FromLParam(lparam)) task->StopSoon();
}

// ------------------------------------------------------------ task results

void UiMainWindow::OnAddPartResult(int code, const std::string& message, qint64 part_id,
                                   bool outcome_unknown, const std::string& title_there) {
  LOG(INFO) << "add video";
  // Deleted meanwhile (its row may still be leaving the store): what the
  // site added, or may have, goes again.
  auto deleted = deleted_while_added_.find(part_id);
  if (deleted != deleted_while_added_.end()) {
    const PartWithdrawal withdrawal = deleted->second;
    deleted_while_added_.erase(deleted);
    if (code == 0 || outcome_unknown) {
      LOG(INFO) << "part " << part_id << " deleted while it was added, taken back";
      StartPartWithdrawal(withdrawal);
      return;
    }
    // Refused: the site holds no such file, and the copy's order may go.
    if (withdrawal.id != -1) store_->EndPartWithdrawal(withdrawal.id);
    OrderCopiesOf(withdrawal.aid);
    return;
  }
  const videoInfo part = store_->GetVideoInfo(part_id);
  if (part.upload.id == -1) return;  // deleted meanwhile
  if (code != 0) {
    store_->SetAddOutcome(part_id, outcome_unknown);
    // The file is up: it stays, and its row says it failed and retries,
    // which asks the site to add it again (sltStartItem) without uploading
    // it again, after a look at the site's archive when the outcome is
    // unknown. The box is shown once per file, not at every retry.
    LOG(WARNING) << "add part failed, id: " << part_id << " code: " << code;
    emit sigUpdatePartInfo(part_id, 100, QString(), true, QString());
    if (add_part_failures_told_.insert(part_id).second)
      ShowConfirm(tr("add video failed, pls retry!"));
    return;
  }
  // The site's archive has the file under the title the add gave it (or the
  // look-up found there), which the user may have changed since, while the
  // add's outcome was unknown: the part's own title is then owed to the
  // site. On disk before the part is written as added, so that a client
  // killed in between still sends it.
  const std::string there = title_there.empty() ? part.site_title : title_there;
  const std::string owed = there == part.eptitle ? std::string() : there;
  if (owed != part.site_title) store_->SetSiteTitle(part_id, owed);
  // The site has the part now: a later edit of it must go to the site.
  store_->ModifyVideoInfo(part_id, [](videoInfo& added) { added.state = kVideoAddedState; });
  // Written now: a restore adds a finished file that is not on the site,
  // and would add this one a second time. Only then is the outcome known on
  // disk: a client killed in between comes back with the file added (and
  // its add still of unknown outcome), never with it answered but not added.
  store_->SaveVideoRows({part_id});
  store_->SetAddOutcome(part_id, false);
  emit sigUpdatePartInfo(part_id, 100, QString(), false, QString());
  // An archive open in the editor is sent when the editor closes, with
  // what it holds then; one whose edit is on its way, after that edit. The
  // file the part had on the site before leaves the site's archive at once
  // (the order goes after that too).
  if (in_flight_.Has(part.tree_id, InFlightKind::kEdit))
    TakeAwayReplacedFiles(part.tree_id);
  else
    OrderWhenPartsAreIn(part.tree_id);
}

void UiMainWindow::OnPartTitleResult(qint64 part_id, const TaskResult* result) {
  const videoInfo part = store_->GetVideoInfo(part_id);
  if (part.upload.id == -1) return;  // deleted meanwhile
  if (!result || result->code != 0) {
    // The site's archive keeps the title the add gave the file: the copy
    // stays with the title owed, the user is told, and the next start of
    // the copy sends it again.
    LOG(WARNING) << "title of part " << part_id << " not taken by the site, code "
                 << (result ? result->code : -1);
    UiEditVideoDialog::ShowEditFailed(this);
    return;
  }
  const std::string sent = result->part ? result->part->eptitle : std::string();
  LOG(INFO) << "part " << part_id << " has its own title on the site";
  store_->SetSiteTitle(part_id, sent == part.eptitle ? std::string() : sent);
  // The part order waited for it (the next title first, should the part
  // have been given another one meanwhile).
  if (!in_flight_.Has(part.tree_id, InFlightKind::kEdit)) OrderWhenPartsAreIn(part.tree_id);
}

void UiMainWindow::OnReplacedFileResult(qint64 part_id, const std::string& file_name,
                                        const TaskResult* result) {
  const videoInfo part = store_->GetVideoInfo(part_id);
  if (part.upload.id == -1) return;  // deleted meanwhile
  if (!result || result->outcome_unknown || result->code != 0) {
    // The site holds the file still (it refused), or may (no answer), and
    // would refuse an order without it: the copy stays, and the next try
    // (its next edit, the next start) asks the site again. The user is
    // told, as of a failed order.
    LOG(WARNING) << "replaced file " << file_name << " of part " << part_id
                 << " not taken away, code " << (result ? result->code : -1);
    const bool told = result && !result->outcome_unknown && !result->message.empty();
    ShowConfirm(told ? QString::fromStdString(result->message)
                     : QString::fromUtf8("调整视频顺序失败"));
    return;
  }
  // (Also when the site no longer held it: an earlier deletion whose
  // answer was lost took it away.)
  LOG(INFO) << "replaced file " << file_name << " of part " << part_id << " taken away";
  std::vector<std::string> left = part.replaced_files;
  left.erase(std::remove(left.begin(), left.end(), file_name), left.end());
  store_->SetReplacedFiles(part_id, left);
  // The next one, if any; then the part order, as after an added file.
  if (in_flight_.Has(part.tree_id, InFlightKind::kEdit))
    TakeAwayReplacedFiles(part.tree_id);
  else
    OrderWhenPartsAreIn(part.tree_id);
}

void UiMainWindow::OnCommitResult(int code, qint64 archive_id, const std::string& message,
                                  const std::string& aid_text, bool outcome_unknown,
                                  bool site_archive_gone, const TasksInFlight::Mark& sent) {
  // A commit that went on with an archive the site holds may have changed
  // its texts and parts: the details shown on the submitted page are asked
  // for again, so that they show what the site holds now.
  if (!aid_text.empty()) emit sigReload();
  if (code != 0) {
    // The archive stays local. An aid the site gave it is submitted by the
    // next commit instead of adding another archive; an unknown outcome
    // has the next commit look for it on the site first.
    store_->SetCommitOutcome(archive_id, AidOfText(aid_text), outcome_unknown);
    if (site_archive_gone && store_->GetUgcInfo(archive_id).id == archive_id) {
      // The site's archive that the commit was to go on with was deleted
      // there. Forgotten now, on disk too, it is added anew by a commit
      // that records first what it sends: whatever becomes of that one,
      // the next commit looks for its archive instead of adding another.
      LOG(INFO) << "archive " << archive_id << " is added anew";
      CommitArchive(archive_id);
      return;
    }
    ShowConfirm(message.empty() ? QString::fromUtf8("上传失败") : QString::fromStdString(message));
    return;
  }
  ugcInfo archive = store_->GetUgcInfo(archive_id);
  LOG(INFO) << archive.title << " commit success";
  archive.state = -30;
  archive.aid = AidOfText(aid_text);
  store_->UpdateUgcInfo(archive_id, archive);
  // The outcome is known, and the row leaves the database below. Until it
  // has, it names the site's archive: a client killed in between comes back
  // with the archive local, and its next commit goes on with the one the
  // site holds (submitted already) instead of adding another.
  store_->SetCommitOutcome(archive_id, archive.aid, false);
  if (archive.IsOnSite()) state_monitor_->AddAid(archive.aid);
  // The card names the archive as the site got it.
  const QString sent_title = QString::fromStdString(sent.title.empty() ? archive.title : sent.title);
  FinishRowRestore();  // the rows left are counted when the row goes
  emit sigDelArchiveACK(archive_id);
  ShowNotice(kNoticeSuccess, sent_title, tr("commit success"));
  if (archives_left_ > 0) return;
  if (function_bar_->IsAutoShutdown())
    AutoShutdown();
  else
    navigation_->sltToUploaded();
}

void UiMainWindow::OnUploadInfoResult(qint64 part_id, const std::string& upload_url,
                                      const std::string& file_name) {
  LOG(INFO) << "get upload info";
  videoInfo part = store_->GetVideoInfo(part_id);
  if (part.upload.id == -1) {
    // The part was deleted while its address was on the way.
    LOG(WARNING) << "upload info for a deleted part, id: " << part_id;
    return;
  }
  const uploadInfo record =
      upload_manager_->ChangeUploadState(part_id, [&](uploadInfo& upload) {
        upload.filename = file_name;
        upload.upload_url = upload_url;
      });
  upload_manager_->AddUpload(record);
  if (!upload_url.empty() && !file_name.empty()) {
    // Paused while its address was on the way, or restored paused: the
    // engine knows the file now, and it waits for the user's start.
    if (record.paused) {
      LOG(INFO) << "upload info of a paused part, id: " << part_id;
      return;
    }
    Report("uploadtool_upload_start",
           "filename:" + file_name + ";filesize:" + std::to_string(record.filesize));
    upload_manager_->StartUpload(record);
  } else {
    emit sigUpdatePartInfo(part_id, 0, QString(), true, QString());
    LOG(ERROR) << "Get upload info failed, id: " << part_id;
  }
}

void UiMainWindow::OnVideoIndexResult(int code, const std::string& message, qint64 archive_id) {
  // The order may have changed the site's archive (also when its answer
  // was lost): the details shown are asked for again, so that a view asked
  // before it does not keep the old order shown.
  emit sigReload();
  if (code != 0) {
    // Answered: the copy stays, and the user, told, sends it again (its
    // editor); a restore does not.
    store_->SetCommitOutcome(archive_id, -1, false);
    ShowConfirm(message.empty() ? QString::fromUtf8("调整视频顺序失败")
                                : QString::fromStdString(message));
    return;
  }
  const ugcInfo archive = store_->GetUgcInfo(archive_id);
  LOG(INFO) << archive.title << " change index success";
  FinishRowRestore();  // the rows left are counted when the row goes
  emit sigDelArchiveACK(archive_id);
  ShowNotice(kNoticeSuccess, QString::fromStdString(archive.title), tr("modify video success"));
  if (archives_left_ <= 0) navigation_->sltToUploaded();
}

void UiMainWindow::OnModifyResult(int code, const std::string& message, const std::string& title) {
  if (code != 0) {
    ShowConfirm(message.empty() ? QString::fromUtf8("修改视频信息失败")
                                : QString::fromStdString(message));
    // The site may have taken the edit all the same (its answer was lost on
    // the way): the details shown are asked for again, so that they show
    // what the site holds now.
    emit sigReload();
    return;
  }
  LOG(INFO) << title << " modify success";
  ShowNotice(kNoticeSuccess, QString::fromStdString(title), tr("modify video success"));
  emit sigReload();
}

void UiMainWindow::OnRenewTokenResult(int code) {
  LOG(INFO) << "Renew token code:" << code;
  if (code != 0) {
    LoggedOutFlag = true;
    navigation_->sltGetLogout();
    return;
  }
  LoggedOutFlag = false;
  CurrentLogin::CountLogin();
  ReloadUploads();
  navigation_->sltGetLogin();
  pending_user_info_ = StartTask<GetUserInfoTask>(MessageHandle()).get();
  StartTask<GetUserTemplateTask>(MessageHandle());
}

void UiMainWindow::OnUpdateInfoResult(const updateInfo& info) {
  LOG(INFO) << "show update info";
  if (info.failed && !info.startup) {
    ShowConfirm(tr("net error, get update info failed"));
    return;
  }
  if (info.list_read && !info.version.empty() && !info.exeurl.empty() && !info.feature.empty()) {
    if (info.startup && !Profile::GetInstance()->GetViewData().remind_update) return;
    auto* dialog = new UiUpdateDialog(this);
    // A forced update ends the client the normal way, uploads saved first.
    connect(dialog, &UiUpdateDialog::sigQuitForUpdate, this, &UiMainWindow::sltDoExit);
    dialog->SetUpdateInfo(info);
    dialog->ShowDialog();
    return;
  }
  if (info.startup) return;
  LOG(WARNING) << "new version is " << info.version << ", path is " << info.exeurl
               << ", list size is " << info.feature.size();
  const bool newer = !info.failed && !info.version.empty() &&
                     GetUpdateInfoTask::CompareVersion(
                         GetUpdateInfoTask::SplitVersion(info.version),
                         GetUpdateInfoTask::SplitVersion(kClientVersion));
  // A newer version whose installer is still being fetched is not "the
  // latest version already".
  ShowConfirm(newer ? tr("new version is downloading, pls check again later")
                    : tr("no new version"));
}

void UiMainWindow::OnArchiveStateResult(const std::string& title, bool passed) {
  ShowNotice(passed ? kNoticeSuccess : kNoticeFailure, QString::fromStdString(title),
             passed ? tr("check success") : tr("check failed"));
  // The submitted list on screen (the page where "刷新" is offered, not an
  // archive's details) shows the archive's new state at once: its page is
  // asked for again, as "刷新" does.
  if (!LoggedOutFlag && CurrentPage() == uploaded_panel_ && !uploaded_panel_->IsDetailShown()) {
    uploaded_panel_->sltRefresh();
  }
}

void UiMainWindow::ShowConfirm(const QString& text) {
  auto* dialog = new UiConfirmDialog(this);
  dialog->SetText(text);
  dialog->ShowDialog();
}

void UiMainWindow::ShowNotice(int kind, const QString& title, const QString& text) {
  new UiNoticeDialog(kind, title, text, QString(), this);  // shows itself
}

// ------------------------------------------------------------ small slots

void UiMainWindow::sltShowMain() { BringToFront(); }

void UiMainWindow::BringToFront() {
  if (isMinimized()) showNormal();
  if (!isVisible()) {
    LOG(INFO) << "show main window!";
    show();
  }
  setWindowState(Qt::WindowActive);
  activateWindow();
  raise();
}

void UiMainWindow::sltTrayToMain(QSystemTrayIcon::ActivationReason reason) {
  if (reason == QSystemTrayIcon::Context) return;  // the menu opens by itself
  BringToFront();
}

void UiMainWindow::sltShowSetting() {
  auto* dialog = new UiSettingDialog(this);
  dialog->ShowWithMask();
}

void UiMainWindow::sltShowAdvice() {
  auto* dialog = new UiAdviceDialog(this);
  dialog->ShowDialog();
}

void UiMainWindow::sltUpdate() { StartTask<GetUpdateInfoTask>(MessageHandle(), false); }

void UiMainWindow::sltTaskNum(int index) { upload_manager_->SetUploadCount(5 - index); }

void UiMainWindow::sltSearchUpdatedFunction(QString keyword) {
  StartTask<SearchUploadedVideoTask>(keyword.toStdString(), 12, 1,
                                     uploaded_panel_->MessageHandle());
  uploaded_panel_->ShowView(4);
  uploaded_panel_->SetSearch(true, keyword);
}

void UiMainWindow::sltSwitchPanel(int index) {
  if (LoggedOutFlag) {
    ShowEmptyPage();
    return;
  }
  switch (index) {
    case 0:
      if (uploading_panel_->GetArchiveCount() <= 0)
        ShowEmptyPage();
      else
        ShowUploadingPage();
      function_bar_->SetFunctionMode(0);
      return;
    case 1:
      if (!uploaded_panel_->IsDetailShown()) {
        emit sigRefrashUploaded();
        page_stack_->setCurrentWidget(uploaded_panel_);
        function_bar_->SetFunctionMode(1);
        return;
      }
      [[fallthrough]];
    case 2:
      page_stack_->setCurrentWidget(uploaded_panel_);
      function_bar_->SetFunctionMode(2);
      return;
    case 3:
      uploaded_panel_->ShowView(0);
      page_stack_->setCurrentWidget(uploaded_panel_);
      emit sigRefrashUploaded();
      function_bar_->SetFunctionMode(1);
      return;
    default:
      function_bar_->SetFunctionMode(index);
  }
}

// ------------------------------------------------------ files and archives

QString UiMainWindow::GetFileTitle(const QString& path) {
  // The part lists title a replaced file the same way.
  return QFileInfo(path).completeBaseName();
}

qint64 UiMainWindow::QueryFileSize(const QString& path) {
  const QFileInfo info(path);
  return info.isFile() ? info.size() : 0;
}

bool UiMainWindow::CheckVideoFile(const QString& path, qint64 archive_id) {
  if (path.isEmpty()) return false;
  const QString lower = path.toLower();
  if (!lower.endsWith(QLatin1String(".flv")) && !lower.endsWith(QLatin1String(".mp4"))) {
    ShowConfirm(tr("pls upload flv or mp4 video"));
    return false;
  }
  // Only a regular file with something in it can be sent in blocks: an
  // empty one fails every block, a folder cannot be read, and opening a
  // named pipe or a device would hold an upload thread.
  const QFileInfo file(path);
  if (!file.exists()) {
    ShowConfirm(tr("the video file does not exist"));
    return false;
  }
  if (!file.isFile()) {
    ShowConfirm(tr("pls choose a video file, not a folder or a special file"));
    return false;
  }
  if (file.size() == 0) {
    ShowConfirm(tr("the video file is empty"));
    return false;
  }
  if (QueryFileSize(path) > kMaxFileSize) {
    Report("uploadtool_video_file_size2_tip_show");
    ShowConfirm(tr("pls do not upload video over 2G"));
    return false;
  }
  const std::vector<videoInfo> parts =
      archive_id == -1 ? std::vector<videoInfo>() : store_->GetVideosOfUgc(archive_id);
  return !IsDuplicateVideo(path, parts);
}

bool UiMainWindow::IsDuplicateVideo(const QString& path, const std::vector<videoInfo>& parts) {
  const qint64 size = QueryFileSize(path);
  const std::string title = GetFileTitle(path).toStdString();
  for (const videoInfo& part : parts) {
    if (part.eptitle == title && part.upload.filesize == size) {
      ShowConfirm(tr("pls do not upload same video"));
      return true;
    }
  }
  return false;
}

void UiMainWindow::StartUploadInfoTask(qint64 part_id) {
  StartMarked(std::make_shared<GetVideoUploadInfoTask>(MessageHandle(), part_id), part_id,
              InFlightKind::kAddress);
}

void UiMainWindow::StartAddPartTask(qint64 aid, qint64 part_id) {
  const videoInfo part = store_->GetVideoInfo(part_id);
  const bool look_first = part.add_outcome_unknown;
  // The title the add gives the file (the archive is held until the answer,
  // so it is the one sent). After an add of unknown outcome the site may
  // hold the file under that add's title, which stays.
  if (!look_first) store_->SetSiteTitle(part_id, part.eptitle);
  // Until an answer says what became of it: should none come (the client
  // ends first, the transfer fails), the next add looks on the site before
  // it sends the file again.
  store_->SetAddOutcome(part_id, true);
  StartMarked(std::make_shared<AddPartToExistAvTask>(MessageHandle(), aid, part_id, look_first),
              part_id, InFlightKind::kAddPart);
}

void UiMainWindow::sltSelectFile() {
  if (LoggedOutFlag) {
    sltLogin();
    return;
  }
  Report("uploadtool_center_button_click");
  const QString path = FileChooser::GetOpenFileName(this, tr("select file"), QString(),
                                                    tr("Self-defined files(*.mp4 *.flv)"));
  sltCreateNewArchive(path);
}

void UiMainWindow::sltCreateNewArchive(QString path) {
  if (!CheckVideoFile(path, -1)) return;
  FinishRowRestore();  // the new row goes below the stored ones
  videoInfo part = NewPart(path, -1, 1);
  ugcInfo archive;
  archive.state = kLocalArchiveState;
  archive.title = part.eptitle;
  store_->AddUgcInfo(archive);
  if (archive.id == -1) {
    LOG(ERROR) << "DB add archive failed: " << path.toStdString();
    return;
  }
  part.tree_id = archive.id;
  store_->AddVideoInfo(part);
  if (part.upload.id == -1) {
    LOG(ERROR) << "DB add video failed: " << path.toStdString();
    return;
  }
  // The address is asked for before the row is built: its answer, handled
  // once this slot has returned, then usually waits neither for the row nor
  // for the page's repaint, and the first block goes out sooner.
  StartUploadInfoTask(part.upload.id);
  UiUploadingVideoWidget* row = uploading_panel_->AddArchiveWidget(archive);
  row->AddVideoItem(part);
  navigation_->SetCurrentItem(0);
  emit sigInitStat(part.upload.id, 0);
}

void UiMainWindow::sltAddPartToArchive(qint64 archive_id, QString path) {
  if (path.isEmpty()) return;
  // The file was chosen for an archive that has left the uploading page
  // (committed meanwhile), or for which a request is on its way.
  if (store_->GetUgcInfo(archive_id).id != archive_id) {
    HeldArchiveNotice::FileNotAdded(this);
    return;
  }
  if (HeldArchiveNotice::Refused(this, archive_id)) return;
  if (!CheckVideoFile(path, archive_id)) return;
  videoInfo part = NewPart(path, archive_id, NumberAfterLast(store_->GetVideosOfUgc(archive_id)));
  store_->AddVideoInfo(part);
  if (part.upload.id == -1) {
    LOG(ERROR) << "DB add video failed: " << path.toStdString();
    return;
  }
  StartUploadInfoTask(part.upload.id);  // before the row, as for a new archive
  emit sigAddPartACK(archive_id, part);
  emit sigInitStat(part.upload.id, 0);
}

void UiMainWindow::sltAddPartFromUploaded(qint64 aid, QString path) {
  FinishRowRestore();
  UiUploadingVideoWidget* row = RowOfSiteArchive(aid);
  ugcInfo archive;
  if (row) {
    // The row is the archive's local copy, or the local archive whose
    // earlier commit added it: the file goes there, and with it to the site.
    archive = store_->GetUgcInfo(row->GetArchiveId());
    if (archive.id != row->GetArchiveId()) return;
    // A request of the copy's is on its way, whose answer may take the copy.
    if (HeldArchiveNotice::Refused(this, archive.id)) return;
    // The local copy exists already: its parts are the ones to compare.
    if (!CheckVideoFile(path, archive.id)) return;
  } else {
    // The copy takes the texts shown: not while a reload of them is on its
    // way (it was asked while the file dialog was open). Nor while a
    // request holds the site's archive (a withdrawal that found it while
    // the dialog was open deletes it). Nor while a part deletion sent there
    // waits for its answer: the copy would take the part still listed, and
    // its order name a file the site's archive may no longer hold.
    if (uploaded_panel_->Details()->TextsStale() ||
        HeldArchives::ContainsSiteAid(aid) || IsPageDeletionPending(aid)) {
      HeldArchiveNotice::TellWaiting(this);
      return;
    }
    archive = uploaded_panel_->GetShownUgcInfo();
    archive.is_conform_autoSubmit = true;
    std::vector<videoInfo> server_parts = uploaded_panel_->GetShownVideoInfos();
    if (!CheckVideoFile(path, archive.id) || IsDuplicateVideo(path, server_parts)) return;
    // The copy is stored with the file it is made for, in the same write: a
    // client killed right after its rows were written would otherwise come
    // back with a copy of the site's parts alone, which nothing sends.
    server_parts.push_back(NewPart(path, -1, static_cast<int>(server_parts.size()) + 1));
    row = AddLocalCopy(archive, server_parts);
    if (!row) {
      LOG(ERROR) << "DB add archive failed: " << path.toStdString();
      return;
    }
    navigation_->SetCurrentItem(0);
    uploaded_panel_->ShowView(0);
    const qint64 part_id = server_parts.back().upload.id;
    StartUploadInfoTask(part_id);
    emit sigInitStat(part_id, 0);
    return;
  }
  videoInfo part = NewPart(path, archive.id, NumberAfterLast(store_->GetVideosOfUgc(archive.id)));
  store_->AddVideoInfo(part);
  navigation_->SetCurrentItem(0);
  uploaded_panel_->ShowView(0);
  if (part.upload.id == -1) {
    LOG(ERROR) << "DB add video failed: " << path.toStdString();
    return;
  }
  StartUploadInfoTask(part.upload.id);  // before the row, as for a new archive
  row->AddVideoItem(part);
  emit sigInitStat(part.upload.id, 0);
}

UiUploadingVideoWidget* UiMainWindow::AddLocalCopy(ugcInfo& archive, std::vector<videoInfo>& parts) {
  // The copy is new to the store: the archive and its parts are stored in
  // one transaction (one write of the database, however many parts the
  // archive has), then their rows are built.
  // Numbered as the rows are shown: the site may number parts alike, and
  // the copy's part order would then leave their order to chance.
  archive.id = -1;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    parts[i].upload.id = -1;
    parts[i].index_order = static_cast<int>(i) + 1;
  }
  store_->AddUgcAndVideos(archive, parts);
  if (archive.id == -1) return nullptr;
  UiUploadingVideoWidget* row = uploading_panel_->AddArchiveWidget(archive);
  for (const videoInfo& part : parts) row->AddVideoItem(part);
  return row;
}

void UiMainWindow::sltChangeVideo(QString path, qint64 part_id) {
  // A replacement passes the same checks as a new file (a cancelled dialog
  // keeps the part as it is); the part itself is not a duplicate.
  if (!CheckVideoFile(path, -1)) return;
  if (HeldArchiveNotice::Refused(this, store_->GetVideoInfo(part_id).tree_id)) return;
  upload_manager_->DeleteUpload(part_id);
  videoInfo part = store_->GetVideoInfo(part_id);
  if (part.upload.id == -1) return;
  // An address still on its way was asked for the old file.
  in_flight_.MarkAddressStale(part_id);
  // A local copy's part whose file the site's archive holds (or may hold:
  // its add went unanswered) keeps the file's name, to take it out of that
  // archive once the new file is in. Noted before the row names the new
  // file: a client killed in between finds the name still the part's own.
  const bool may_be_on_site = part.IsOnSite() || part.add_outcome_unknown;
  const std::string old_file = part.upload.filename;
  if (may_be_on_site && !old_file.empty() && store_->GetUgcInfo(part.tree_id).IsOnSite() &&
      std::find(part.replaced_files.begin(), part.replaced_files.end(), old_file) ==
          part.replaced_files.end()) {
    part.replaced_files.push_back(old_file);
    store_->SetReplacedFiles(part_id, part.replaced_files);
  }
  SetFile(part, path);
  part.upload.id = part_id;
  store_->UpdateVideoInfo(part_id, part);
  upload_manager_->ChangeUploadState(part_id, [&](uploadInfo& upload) { upload = part.upload; });
  // On disk at once: until the next save the row would name the old,
  // finished file, which a client killed meanwhile shows and commits.
  store_->SaveVideoRows({part_id});
  // The new file has never been sent (only after the row names it: the
  // old one, should the client end first, is looked for before it is
  // added again).
  if (part.add_outcome_unknown) store_->SetAddOutcome(part_id, false);
  StartUploadInfoTask(part_id);
}

void UiMainWindow::sltChangeVideoFromUploaded(QString path, videoInfo part) {
  LOG(INFO) << "change video";
  if (!CheckVideoFile(path, -1)) return;
  ugcInfo archive = uploaded_panel_->GetShownUgcInfo();
  FinishRowRestore();
  if (ReplaceInLocalCopy(archive.aid, path, part)) return;
  // As for a file added there (sltAddPartFromUploaded).
  if (uploaded_panel_->Details()->TextsStale() ||
      HeldArchives::ContainsSiteAid(archive.aid) || IsPageDeletionPending(archive.aid)) {
    HeldArchiveNotice::TellWaiting(this);
    emit sigReload();  // the part shows its file again
    return;
  }
  // The copy's part takes the site's file out of the site's archive once
  // the new one is in.
  const std::string old_file = part.upload.filename;
  SetFile(part, path);
  part.replaced_files.clear();
  if (!old_file.empty()) part.replaced_files.push_back(old_file);
  // The part given the file is the one of its server file name: the site
  // may number parts alike, and each of those would take the file.
  std::vector<videoInfo> copies = uploaded_panel_->GetShownVideoInfos();
  std::size_t replaced = copies.size();
  for (std::size_t i = 0; i < copies.size() && replaced == copies.size(); ++i) {
    const bool same = old_file.empty() ? copies[i].index_order == part.index_order
                                       : copies[i].upload.filename == old_file;
    if (!same) continue;
    copies[i] = part;
    replaced = i;
  }
  if (replaced == copies.size()) {
    // The details no longer list that part (shown again meanwhile): a copy
    // without the file would send nothing and stay. The user is told, and
    // the details are asked for again.
    LOG(WARNING) << "part " << old_file << " is no longer listed, its file is kept";
    HeldArchiveNotice::TellWaiting(this);
    emit sigReload();
    return;
  }
  if (!AddLocalCopy(archive, copies)) return;
  navigation_->SetCurrentItem(0);
  uploaded_panel_->ShowView(0);
  StartUploadInfoTask(copies[replaced].upload.id);
}

bool UiMainWindow::ReplaceInLocalCopy(qint64 aid, const QString& path, const videoInfo& server_part) {
  if (!ugcInfo::IsSiteAid(aid)) return false;
  UiUploadingVideoWidget* row = RowOfSiteArchive(aid);
  if (!row) return false;
  // The archive has its local copy on the uploading page already: its part
  // takes the file there. A second copy would upload beside it, and each
  // copy's part order would leave out the other's parts.
  // (The local archive whose earlier commit added the site's archive holds
  // the parts it sent there as its own.)
  // (A part given another file already still stands for the site's file
  // it replaces, until the site's archive has the new one instead.)
  const std::string& server_file = server_part.upload.filename;
  for (const videoInfo& copy_part : store_->GetVideosOfUgc(row->GetArchiveId())) {
    const bool replacing =
        std::find(copy_part.replaced_files.begin(), copy_part.replaced_files.end(),
                  server_file) != copy_part.replaced_files.end();
    if (server_file.empty() || (copy_part.upload.filename != server_file && !replacing))
      continue;
    navigation_->SetCurrentItem(0);
    uploaded_panel_->ShowView(0);
    sltChangeVideo(path, copy_part.upload.id);
    // Refused (a request of that archive is on its way: the user was told),
    // the part keeps its file and its title.
    if (store_->GetVideoInfo(copy_part.upload.id).upload.filepath == path.toStdWString())
      row->FileList()->SetVideoTitle(copy_part.upload.id, GetFileTitle(path));
    return true;
  }
  // That archive does not hold the part: it was given another file there
  // already, or the site's archive got the file otherwise. Neither a part
  // of its own (the site's part would stay beside it) nor a second copy
  // (see above) would replace it: the file is not taken, and the user is
  // told so. The details show the site's part again.
  LOG(WARNING) << "part " << server_part.upload.filename
               << " is not in the local archive of archive " << aid << ", its file is kept";
  ShowConfirm(tr("the file was not taken: the archive on the uploading page does not hold "
                 "this part"));
  emit sigReload();
  return true;
}

qint64 UiMainWindow::AddedArchiveOf(qint64 aid, const QStringList& files_there) const {
  if (!ugcInfo::IsSiteAid(aid)) return -1;
  const std::map<qint64, ugcInfo> archives = store_->GetAllUgcInfo();
  for (const auto& entry : archives)
    if (!entry.second.IsOnSite() && entry.second.added_aid == aid) return entry.first;
  // A commit of unknown outcome whose files are there: its next commit
  // finds that archive by them and goes on with it.
  for (const auto& entry : archives) {
    const ugcInfo& archive = entry.second;
    if (archive.IsOnSite() || ugcInfo::IsSiteAid(archive.added_aid) ||
        !archive.commit_outcome_unknown)
      continue;
    for (const std::string& sent : archive.sent_files)
      if (!sent.empty() && files_there.contains(QString::fromStdString(sent))) return entry.first;
  }
  return -1;
}

qint64 UiMainWindow::LocalPartOfSiteFile(qint64 aid, const std::string& file_name) const {
  if (file_name.empty()) return -1;
  std::vector<qint64> archives = {AddedArchiveOf(aid, {QString::fromStdString(file_name)})};
  for (const auto& entry : store_->GetAllUgcInfo())
    if (entry.second.IsOnSite() && entry.second.aid == aid) archives.push_back(entry.first);
  for (const qint64 archive_id : archives) {
    if (archive_id == -1) continue;
    for (const videoInfo& part : store_->GetVideosOfUgc(archive_id))
      if (part.upload.filename == file_name) return part.upload.id;
  }
  return -1;
}

UiUploadingVideoWidget* UiMainWindow::BuiltRowOf(qint64 archive_id) const {
  for (UiUploadingVideoWidget* row : uploading_panel_->Body()->Rows())
    if (row->GetArchiveId() == archive_id) return row;
  return nullptr;
}

UiUploadingVideoWidget* UiMainWindow::RowOfSiteArchive(qint64 aid) const {
  if (UiUploadingVideoWidget* row = uploading_panel_->FindArchiveWidgetByAid(aid)) return row;
  // A commit of unknown outcome that added it: its next commit finds the
  // archive by the files it sent and goes on with it, so what is given here
  // goes there too rather than into a second local archive.
  if (uploaded_panel_->GetShownUgcInfo().aid != aid) return nullptr;
  QStringList files_there;
  for (const videoInfo& part : uploaded_panel_->GetShownVideoInfos())
    files_there << QString::fromStdString(part.upload.filename);
  const qint64 archive_id = AddedArchiveOf(aid, files_there);
  return archive_id == -1 ? nullptr : BuiltRowOf(archive_id);
}

// The site's archive an earlier commit of a local archive added (or may
// have added) is that archive's: its next commit brings the site's archive
// to the local record.
// A change the site took on the submitted page goes into that record too,
// else the commit would undo it; so does a change of a part of the
// archive's local copy, whose own title would otherwise be owed to the
// site once the copy's add finds the file there.
void UiMainWindow::sltSitePartEdited(qint64 aid, videoInfo edited) {
  const qint64 part_id = LocalPartOfSiteFile(aid, edited.upload.filename);
  if (part_id == -1) return;
  LOG(INFO) << "part " << part_id << " takes the title its file has on the site now";
  store_->ModifyVideoInfo(part_id, [&edited](videoInfo& part) {
    part.eptitle = edited.eptitle;
    part.description = edited.description;
  });
  store_->SetSiteTitle(part_id, std::string());  // the site has the part's own title now
  store_->SaveVideoRows({part_id});
  if (UiUploadingVideoWidget* row = BuiltRowOf(store_->GetVideoInfo(part_id).tree_id))
    row->FileList()->SetVideoTitle(part_id, QString::fromStdString(edited.eptitle));
}

// An edit of the site's archive an earlier commit of a local archive added
// goes into that local archive as it is sent (not when it is answered: a
// client killed in between would come back with the old title there), else
// that archive's next commit would put its own title back.
qint64 UiMainWindow::TakeSiteArchiveEdit(const ugcInfo& sent, ugcInfo* before_edit) {
  QStringList files_there;
  if (uploaded_panel_->GetShownUgcInfo().aid == sent.aid)
    for (const videoInfo& part : uploaded_panel_->GetShownVideoInfos())
      files_there << QString::fromStdString(part.upload.filename);
  qint64 archive_id = AddedArchiveOf(sent.aid, files_there);
  // So does the archive's local copy: its own edit, sent when its editor
  // closes (or owed), would put back the texts it had.
  for (const auto& entry : store_->GetAllUgcInfo())
    if (archive_id == -1 && entry.second.IsOnSite() && entry.second.aid == sent.aid)
      archive_id = entry.first;
  if (archive_id == -1) return -1;
  LOG(INFO) << "archive " << archive_id << " takes the edit sent for the site's archive "
            << sent.aid;
  // The site's archive may bear this title from now on. A commit of
  // unknown outcome looks for its archive by the titles sent, and the
  // user may retitle the local archive before the next one: the title
  // goes among them, else that look-up would miss the archive once the
  // member's newer archives push it off the newest pages, and add it anew.
  const ugcInfo before = store_->GetUgcInfo(archive_id);
  *before_edit = before;
  if (!before.IsOnSite() && before.commit_outcome_unknown &&
      !ugcInfo::IsSiteAid(before.added_aid))
    store_->NoteCommitSent(archive_id, sent.title, {});
  store_->ModifyUgcInfo(archive_id, [&sent](ugcInfo& kept) {
    kept.title = sent.title;
    kept.type_id = sent.type_id;
    kept.copyright = sent.copyright;
    kept.refer = sent.refer;
    kept.tag = sent.tag;
    kept.description = sent.description;
    // A picture given there is the site archive's cover now: the archive's
    // own (the address it had, or a picture not sent yet) would put the old
    // one back. Without either, its edit leaves the site's cover as it is.
    if (!sent.cover_path.empty()) {
      kept.cover_url.clear();
      kept.cover_path.clear();
    }
  });
  store_->SaveAll();
  if (UiUploadingVideoWidget* row = BuiltRowOf(archive_id))
    row->SetArchiveInfo(store_->GetUgcInfo(archive_id));
  return archive_id;
}

// Else the archive would bear texts the site's archive does not have: its
// part order's card would name a title the site refused, and its next edit
// or commit would send them.
void UiMainWindow::UndoSiteArchiveEdit(qint64 archive_id, const ugcInfo& before,
                                       const ugcInfo& sent) {
  const ugcInfo now = store_->GetUgcInfo(archive_id);
  if (now.id != archive_id) return;  // gone meanwhile
  LOG(INFO) << "archive " << archive_id << " takes back the texts of a refused edit";
  store_->ModifyUgcInfo(archive_id, [&](ugcInfo& kept) {
    if (kept.title == sent.title) kept.title = before.title;
    if (kept.type_id == sent.type_id) kept.type_id = before.type_id;
    if (kept.copyright == sent.copyright) kept.copyright = before.copyright;
    if (kept.refer == sent.refer) kept.refer = before.refer;
    if (kept.tag == sent.tag) kept.tag = before.tag;
    if (kept.description == sent.description) kept.description = before.description;
    if (!sent.cover_path.empty() && kept.cover_url.empty() && kept.cover_path.empty()) {
      kept.cover_url = before.cover_url;
      kept.cover_path = before.cover_path;
    }
  });
  store_->SaveAll();
  if (UiUploadingVideoWidget* row = BuiltRowOf(archive_id))
    row->SetArchiveInfo(store_->GetUgcInfo(archive_id));
}

void UiMainWindow::sltSitePartDeleted(qint64 aid, QString file_name) {
  ++page_deletions_[aid];  // until its answer (sltSitePartDeletionAnswered)
  // The archive's local copy loses the part as well: its part order, which
  // would name a file the site's archive no longer holds, is refused.
  const qint64 part_id = LocalPartOfSiteFile(aid, file_name.toStdString());
  if (part_id == -1) return;
  // Not as a deletion on the uploading page: that commits an archive whose
  // other files are up, and the user asked for nothing of the kind.
  LOG(INFO) << "part " << part_id << " leaves its archive with its file on the site";
  parts_deleted_there_[{aid, file_name.toStdString()}] = store_->GetVideoInfo(part_id);
  const qint64 archive_id = store_->GetVideoInfo(part_id).tree_id;
  // The parts after it move up a place, each taking the number of the one
  // before it, as their rows do; on disk in the deletion's write. Else one
  // written alone later with its new number (an edit, its add's answer)
  // would share it on disk with the part before it, numbered there as it
  // was.
  std::map<qint64, int> numbers;
  int freed = -1;  // the number of the place the part before leaves
  for (const videoInfo& listed : store_->GetVideosOfUgc(archive_id)) {
    if (listed.upload.id == part_id) {
      freed = listed.index_order;
    } else if (freed != -1) {
      numbers[listed.upload.id] = freed;
      freed = listed.index_order;
    }
  }
  upload_manager_->DeleteUpload(part_id);
  // Kept on disk as the part leaves it, in the same write: a client that
  // ends before the site has answered sends the deletion again at the
  // member's next login, and the copy's order waits for it. Else the site
  // keeps the file the copy no longer names, and refuses every order of the
  // copy.
  PartWithdrawal withdrawal;
  withdrawal.aid = aid;
  withdrawal.file_name = file_name.toStdString();
  withdrawal.part_id = part_id;
  page_deletions_kept_[{aid, withdrawal.file_name}] =
      store_->DeleteVideoInfoWithdrawing(part_id, withdrawal, numbers);
  if (UiUploadingVideoWidget* row = BuiltRowOf(archive_id))
    row->FileList()->RemoveVideoItem(part_id);
}

void UiMainWindow::EndKeptPageDeletion(qint64 aid, const std::string& file_name) {
  const auto kept = page_deletions_kept_.find({aid, file_name});
  if (kept == page_deletions_kept_.end()) return;
  if (kept->second != -1) store_->EndPartWithdrawal(kept->second);
  page_deletions_kept_.erase(kept);
}

void UiMainWindow::sltSitePartKept(qint64 aid, QString file_name) {
  const auto deleted = parts_deleted_there_.find({aid, file_name.toStdString()});
  if (deleted == parts_deleted_there_.end()) return;
  // (It stays noted until sltSitePartDeletionAnswered, which follows.) The
  // deletion is not sent again should the client end: the part comes back,
  // in the write that ends its kept deletion.
  qint64 kept = -1;
  const auto kept_entry = page_deletions_kept_.find({aid, file_name.toStdString()});
  if (kept_entry != page_deletions_kept_.end()) {
    kept = kept_entry->second;
    page_deletions_kept_.erase(kept_entry);
  }
  const auto end_kept = [this, kept] {
    if (kept != -1) store_->EndPartWithdrawal(kept);
  };
  videoInfo part = deleted->second;
  // Not when the record went meanwhile, or has the file again.
  const qint64 archive_id = part.tree_id;
  bool back = store_->GetUgcInfo(archive_id).id == archive_id;
  for (const videoInfo& there : store_->GetVideosOfUgc(archive_id))
    back = back && there.upload.filename != part.upload.filename;
  if (!back) {
    end_kept();
    return;
  }
  // In the place it had: the parts numbered anew around it, in the same
  // write (a part keeping its number on disk could share it with this one).
  std::vector<videoInfo> parts = store_->GetVideosOfUgc(archive_id);
  const std::size_t place =
      std::min(parts.size(), static_cast<std::size_t>(std::max(part.index_order - 1, 0)));
  part.upload.id = -1;
  part.index_order = static_cast<int>(place) + 1;
  std::map<qint64, int> numbers;
  for (std::size_t i = 0; i < parts.size(); ++i)
    numbers[parts[i].upload.id] = static_cast<int>(i < place ? i + 1 : i + 2);
  // The site listed its file, and keeps it: a local copy's add of it looks
  // there first.
  const bool copy = store_->GetUgcInfo(archive_id).IsOnSite();
  if (copy && !part.IsOnSite()) part.add_outcome_unknown = true;
  store_->AddVideoInfoEndingWithdrawal(part, kept, numbers);
  if (part.upload.id == -1) {
    end_kept();
    return;
  }
  LOG(INFO) << "part " << part.upload.filename << " is back in archive " << archive_id
            << ", the site kept it";
  parts.insert(parts.begin() + static_cast<std::ptrdiff_t>(place), part);
  std::vector<qint64> ids;
  for (const videoInfo& listed : parts) ids.push_back(listed.upload.id);
  UiUploadingVideoWidget* row = BuiltRowOf(archive_id);
  if (!row) return;
  // Its row goes in last, numbered as the last place, and then moves to its
  // own: the rows keep the numbers of their places as they move (and write
  // them to the store), so a row coming in with its own place's number
  // would leave two places numbered alike and the order scrambled.
  videoInfo last = part;
  last.index_order = row->FileList()->GetItemCount() + 1;
  row->AddVideoItem(last);
  upload_manager_->AddUpload(part.upload);
  if (!part.IsOnSite() && part.upload.finished) {
    emit sigInitStat(part.upload.id, 100);
    // A local copy's finished file goes on into the site's archive, as at a
    // restore: the add that failed, or went unanswered, before the deletion
    // took the part away is owed still, and the part order waits for it.
    if (copy) StartAddPartTask(aid, part.upload.id);
  }
  row->FileList()->ShowOrder(ids);
}

void UiMainWindow::sltSitePartDeletionAnswered(qint64 aid, QString file_name, bool taken) {
  // Taken: the record keeps the part out. Refused, it is back already
  // (sltSitePartKept), its kept deletion ended. Its answer lost, the site
  // may hold the file still, which the record no longer names: the kept
  // deletion goes on, looking when refused, and the part order of a copy
  // waits for it (IsPartWithdrawalPending) as for a deleted file of its own.
  const auto kept = page_deletions_kept_.find({aid, file_name.toStdString()});
  if (!taken && kept != page_deletions_kept_.end() && kept->second != -1) {
    PartWithdrawal withdrawal;
    withdrawal.id = kept->second;
    withdrawal.aid = aid;
    withdrawal.file_name = file_name.toStdString();
    const auto deleted = parts_deleted_there_.find({aid, withdrawal.file_name});
    if (deleted != parts_deleted_there_.end()) withdrawal.part_id = deleted->second.upload.id;
    page_deletions_kept_.erase(kept);
    LOG(INFO) << "deletion of " << withdrawal.file_name << " in archive " << aid
              << " unanswered, it goes on";
    StartPartWithdrawal(withdrawal);
  }
  EndKeptPageDeletion(aid, file_name.toStdString());
  const auto pending = page_deletions_.find(aid);
  if (pending == page_deletions_.end()) return;  // sent before this login
  if (--pending->second <= 0) page_deletions_.erase(pending);
  const bool lost_part = parts_deleted_there_.erase({aid, file_name.toStdString()}) != 0;
  // A copy that lost a part to it owes its order (it may hold nothing but
  // what the site's archive has now), as one held back meanwhile does; it
  // goes once the last such deletion of the archive is answered.
  if (taken && lost_part) orders_after_page_deletion_.insert(aid);
  if (IsPageDeletionPending(aid)) return;
  if (orders_after_page_deletion_.erase(aid) != 0) OrderCopiesOf(aid);
}

bool UiMainWindow::IsPageDeletionPending(qint64 aid) const {
  return page_deletions_.count(aid) != 0;
}

void UiMainWindow::sltSiteOrderChanged(qint64 aid, QStringList file_names) {
  qint64 archive_id = AddedArchiveOf(aid, file_names);
  // So does the archive's local copy: its own part order, sent once its new
  // files are in, would put the old one back.
  for (const auto& entry : store_->GetAllUgcInfo())
    if (archive_id == -1 && entry.second.IsOnSite() && entry.second.aid == aid)
      archive_id = entry.first;
  if (archive_id == -1) return;
  // The parts the site has go in its order (a part given another file, in
  // the place of the file it replaces there); those it has not yet, after
  // them as they were.
  std::vector<videoInfo> parts = store_->GetVideosOfUgc(archive_id);
  const auto place = [&file_names](const videoInfo& part) {
    int at = part.upload.filename.empty()
                 ? -1
                 : file_names.indexOf(QString::fromStdString(part.upload.filename));
    for (const std::string& replaced : part.replaced_files)
      if (at < 0) at = file_names.indexOf(QString::fromStdString(replaced));
    return at < 0 ? file_names.size() : at;
  };
  std::stable_sort(parts.begin(), parts.end(),
                   [&place](const videoInfo& l, const videoInfo& r) { return place(l) < place(r); });
  std::vector<qint64> ids;
  bool moved = false;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const int index = static_cast<int>(i) + 1;
    moved = moved || parts[i].index_order != index;
    ids.push_back(parts[i].upload.id);
    store_->ModifyVideoInfo(parts[i].upload.id,
                            [index](videoInfo& part) { part.index_order = index; });
  }
  if (!moved) return;
  LOG(INFO) << "archive " << archive_id << " takes the part order its site archive has now";
  store_->SaveVideoRows(ids);
  if (UiUploadingVideoWidget* row = BuiltRowOf(archive_id)) row->FileList()->ShowOrder(ids);
}

void UiMainWindow::WithdrawUnansweredAdd(const videoInfo& part) {
  // A local copy's file whose add to the site's archive went out and was
  // never answered may be there (the site acted, the answer was lost): the
  // user deleted it, so it is taken out of the site's archive too, else it
  // would be published with the archive. A site that does not hold it
  // refuses, which changes nothing.
  if (part.IsOnSite() || part.upload.filename.empty()) return;
  const bool on_its_way = in_flight_.Has(part.upload.id, InFlightKind::kAddPart);
  if (!part.add_outcome_unknown && !on_its_way) return;
  const ugcInfo archive = store_->GetUgcInfo(part.tree_id);
  if (archive.id != part.tree_id || !archive.IsOnSite()) return;
  // Kept on disk before the part leaves it: a client that ends before the
  // site has answered takes it up at the next login.
  PartWithdrawal withdrawal;
  withdrawal.aid = archive.aid;
  withdrawal.file_name = part.upload.filename;
  withdrawal.part_id = part.upload.id;
  withdrawal.id = store_->KeepPartWithdrawal(withdrawal);
  if (on_its_way) {
    deleted_while_added_[part.upload.id] = withdrawal;
    return;
  }
  LOG(INFO) << "part " << part.upload.id << " deleted, its unanswered add is taken back";
  StartPartWithdrawal(withdrawal);
}

// A file the user deleted that the site's archive holds (or may) is taken
// out of it, kept on disk until the site has answered.
void UiMainWindow::TakeBackFile(qint64 aid, const std::string& file_name, qint64 part_id) {
  PartWithdrawal withdrawal;
  withdrawal.aid = aid;
  withdrawal.file_name = file_name;
  withdrawal.part_id = part_id;
  withdrawal.id = store_->KeepPartWithdrawal(withdrawal);
  StartPartWithdrawal(withdrawal);
}

void UiMainWindow::StartPartWithdrawal(const PartWithdrawal& withdrawal) {
  if (withdrawal.id == -1) {
    // Not kept (the write failed): taken back all the same, this once.
    StartTask<DelPartionTask>(MessageHandle(), withdrawal.aid, withdrawal.file_name, true);
    return;
  }
  if (in_flight_.Has(withdrawal.id, InFlightKind::kPartWithdrawal)) return;
  StartMarked(std::make_shared<DelPartionTask>(MessageHandle(), withdrawal.aid,
                                               withdrawal.file_name, true),
              withdrawal.id, InFlightKind::kPartWithdrawal);
}

void UiMainWindow::OnPartWithdrawalResult(qint64 withdrawal_id, qint64 aid,
                                          const TaskResult* result) {
  if (result && !result->outcome_unknown && result->code == 0) {
    // Taken out (or the site never held it).
    store_->EndPartWithdrawal(withdrawal_id);
  } else {
    // The site refused, and holds the file still: the user is told, and can
    // delete it among the submitted ones. Without an answer the site may
    // hold it: the withdrawal stays for the next login.
    if (result && !result->outcome_unknown) store_->EndPartWithdrawal(withdrawal_id);
    LOG(INFO) << "deleted file not taken out of archive " << aid;
    ShowConfirm(tr("the part could not be deleted on the site, pls delete it among the "
                   "submitted ones"));
  }
  OrderCopiesOf(aid);
}

bool UiMainWindow::IsPartWithdrawalPending(qint64 aid) {
  for (const auto& entry : deleted_while_added_)
    if (entry.second.aid == aid) return true;
  for (const PartWithdrawal& kept : store_->PartWithdrawals())
    if (kept.aid == aid && in_flight_.Has(kept.id, InFlightKind::kPartWithdrawal)) return true;
  return false;
}

void UiMainWindow::OrderCopiesOf(qint64 aid) {
  for (const auto& entry : store_->GetAllUgcInfo())
    if (entry.second.IsOnSite() && entry.second.aid == aid) AfterPartDeleted(entry.first);
}

void UiMainWindow::sltDeleteItem(qint64 part_id) {
  const videoInfo part = store_->GetVideoInfo(part_id);
  WithdrawUnansweredAdd(part);
  // A file the copy's add put into the site's archive (answered), or one
  // the site's archive had already, leaves it with the part too: while it
  // stays there, the copy's part order, one file short, is refused.
  const ugcInfo copy = store_->GetUgcInfo(part.tree_id);
  if (part.IsOnSite() && !part.upload.filename.empty() && copy.id == part.tree_id &&
      copy.IsOnSite())
    TakeBackFile(copy.aid, part.upload.filename, part.upload.id);
  // So do the files a part given another file still stands for there (the
  // new one not in their place yet): else they stay beside the copy's parts.
  if (copy.id == part.tree_id && copy.IsOnSite())
    for (const std::string& replaced : part.replaced_files)
      if (!replaced.empty() && replaced != part.upload.filename)
        TakeBackFile(copy.aid, replaced, part.upload.id);
  const qint64 archive_id = store_->GetVideoInfo(part_id).tree_id;
  // A local copy owes its part order from now on (its answer takes the copy
  // away): noted on disk, as for an order gone out unanswered, so that a
  // client ending before the order could go (its editor open, the deletion
  // still leaving the store) sends it when it restores the copy. Else a copy
  // left with the site's files only has nothing that would ever send it.
  if (copy.id == part.tree_id && copy.IsOnSite())
    store_->SetCommitOutcome(archive_id, -1, true);
  auto task = std::make_shared<StoreArchiveInfoTask>(MessageHandle(), 2);
  task->SetVideoId(part_id);
  StartMarked(task, archive_id, InFlightKind::kPartDeletion);
  upload_manager_->DeleteUpload(part_id);
}

void UiMainWindow::AfterPartDeleted(qint64 archive_id) {
  // The deleted file may have been the last one the archive waited for:
  // an archive confirmed for submission goes now, as it would have gone
  // when that file finished; a local copy's part order, as it goes after
  // an added file's answer.
  const ugcInfo archive = store_->GetUgcInfo(archive_id);
  if (archive.id != archive_id) return;
  if (archive.IsOnSite()) {
    if (!store_->GetVideosOfUgc(archive_id).empty() &&
        !in_flight_.Has(archive_id, InFlightKind::kEdit))
      OrderWhenPartsAreIn(archive_id);
    return;
  }
  if (!archive.IsComplete()) return;
  if (store_->GetVideosOfUgc(archive_id).empty() || !store_->IsUgcUploadFinished(archive_id) ||
      IsBeingEdited(archive_id))
    return;
  CommitArchive(archive_id);
}

void UiMainWindow::StartWithdrawal(qint64 withdrawal, const submitInfo& submission) {
  if (in_flight_.Has(withdrawal, InFlightKind::kWithdrawal)) return;
  auto task = std::make_shared<WithdrawArchiveTask>(MessageHandle(), submission,
                                                    Profile::GetInstance()->GetAccessKey());
  TasksInFlight::Mark mark;
  mark.id = withdrawal;
  mark.kind = InFlightKind::kWithdrawal;
  // The site's archive it deletes, when it knows which, is held until the
  // answer, so the submitted page refuses its changes meanwhile: the
  // withdrawal looks at the files in it before its deletion goes, and a
  // file given to it in between would go with it, the user's change undone.
  // One put there before the withdrawal starts keeps the archive on the site.
  if (ugcInfo::IsSiteAid(submission.added_aid)) mark.held_aid = submission.added_aid;
  in_flight_.AddHolding(task.get(), std::move(mark));
  PublishHolds();
  task->Init();
}

void UiMainWindow::sltDelArchive(qint64 archive_id, int rows_left) {
  const ugcInfo archive = store_->GetUgcInfo(archive_id);
  // An earlier commit of it may have reached the site (added there, its
  // submission failed or unanswered): the user deleted it, so it goes
  // there too rather than stay, or go out for review later.
  // The archive row goes first, with all its part rows in one write: a
  // client killed on the way never comes back with the archive missing some
  // of its parts (a committed one would then take those files away from the
  // site's archive at its next commit) nor naming a cover file that is gone.
  // A withdrawal is kept in the same write: one cut by the client's end is
  // taken up again at the next login.
  const std::vector<videoInfo> parts = store_->GetVideosOfUgc(archive_id);
  for (const videoInfo& part : parts) WithdrawUnansweredAdd(part);
  LOG(INFO) << "delete db ugc info";
  const submitInfo submission(archive, store_->GetVideosJson(archive_id));
  if (archive.id == archive_id && !archive.IsOnSite() &&
      WithdrawArchiveTask::MayBeOnSite(submission)) {
    const qint64 withdrawal = store_->DeleteUgcInfoWithdrawing(archive_id, submission);
    if (withdrawal != -1)
      StartWithdrawal(withdrawal, submission);
    else
      StartTask<WithdrawArchiveTask>(MessageHandle(), submission,
                                     Profile::GetInstance()->GetAccessKey());
  } else {
    store_->DeleteUgcInfo(archive_id);
  }
  LOG(INFO) << "delete video info";
  for (const videoInfo& part : parts) {
    upload_manager_->DeleteUpload(part.upload.id);
    store_->DeleteVideoInfo(part.upload.id);
  }
  RemoveCover(store_mid_, archive.cover_path);
  archives_left_ = rows_left + RowsToRestore();
  if (archives_left_ == 0) ShowEmptyPage();
}

// ------------------------------------------------- login, logout and exit

int UiMainWindow::CountUnfinishedUploads() { return ExitDecision::CountUnfinishedUploads(*store_); }

void UiMainWindow::sltLogin() {
  if (sender()) Report("uploadtool_login_click");
  if (!LoggedOutFlag) {
    UiTransparentInformDialog::Show(this, tr("has logged in"), 140);
    return;
  }
  if (login_dialog_) {
    login_dialog_->LoadAccounts();
  } else {
    login_dialog_ = new UiLoginDialog(this);
    connect(login_dialog_, &UiLoginDialog::sigLoginSuccess, this, &UiMainWindow::sltLoginSuccess);
  }
  login_dialog_->OpenCentered();
}

void UiMainWindow::sltLoginSuccess() {
  if (LoggedOutFlag) return;
  LOG(INFO) << "login success";
  CurrentLogin::CountLogin();
  ReloadUploads();
  pending_user_info_ = StartTask<GetUserInfoTask>(MessageHandle()).get();
  StartTask<GetPartionTask>(MessageHandle());
  StartTask<GetMissionListTask>(MessageHandle());
  StartTask<GetNoticeTask>(MessageHandle(), 5);
  navigation_->SetCurrentItem(0);
  StartTask<GetUserTemplateTask>(MessageHandle());
  navigation_->sltGetLogin();
}

void UiMainWindow::sltLogout() {
  LOG(INFO) << "logout";
  Report("uploadtool_logout_click");
  if (LoggedOutFlag) return;
  LoggedOutFlag = true;
  // The member's editors go with the member (what was typed into a stored
  // archive or part is kept), and so do the member's templates: the next
  // member sees neither, whatever their own answers do.
  NoteEditsOwed();
  FinishSlidingOrders();
  for (UiEditArchive* editor : findChildren<UiEditArchive*>()) editor->CloseForLeaving();
  for (UiEditVideoDialog* dialog : findChildren<UiEditVideoDialog*>()) dialog->CloseForLeaving();
  store_->SetTemplateList({});
  upload_manager_->Logout();
  // The account's key leaves the profile file too; its name stays remembered.
  Profile::GetInstance()->LogoutCurrentUser();
  LoginCookieJar::RemoveAll();
  title_bar_->ResetUserInfo();
  uploaded_panel_->Reset();
  // The next user does not see the previous user's search either.
  function_bar_->SearchBox()->Clear();
  function_bar_->SetFunctionMode(0);
  ShowEmptyPage();
  DropRowRestore();
  uploading_panel_->ClearArchiveWidgets();
  navigation_->sltGetLogout();
}

void UiMainWindow::FinishSlidingOrders() {
  // A part order still sliding into place is the user's order already: it
  // is kept (and sent, for an archive on the site) now, with the key of the
  // member who made it, not once the slide ends after the window went or
  // another member logged in.
  for (PartRowChain* chain : findChildren<PartRowChain*>()) chain->Finish();
}

void UiMainWindow::closeEvent(QCloseEvent* event) {
  // Once the save-and-quit path has begun, closing is its last step.
  if (exit_.Begun()) {
    event->accept();
    return;
  }
  event->ignore();
  // Without a notification area a hidden window could never come back:
  // closing then leaves as with "close to tray" off.
  if (Profile::GetInstance()->GetViewData().close_to_tray && UiSystemTray::IsAvailable()) {
    hide();
    emit sigCloseEvent();
    return;
  }
  sltExit();
  // Leaving began (and may have ended) inside: this close is its close.
  if (exit_.Begun()) event->accept();
}

void UiMainWindow::sltExit() {
  LOG(INFO) << "exit";
  if (exit_.Begun()) return;
  std::vector<qint64> part_ids;
  uploading_panel_->CollectVideoIds(part_ids);
  const std::deque<qint64>& waiting = row_restore_.Waiting();
  switch (ExitDecision::Decide(*store_, std::move(part_ids),
                               std::vector<qint64>(waiting.begin(), waiting.end()),
                               Profile::GetInstance()->GetViewData(),
                               [](const char* event) { Report(event); })) {
    case ExitDecision::Warning::kUnfinishedUploads:
      ShowExitWarning(true);
      return;
    case ExitDecision::Warning::kUncommittedArchives:
      ShowExitWarning(false);
      return;
    case ExitDecision::Warning::kNone:
      break;
  }
  sltDoExit();
}

void UiMainWindow::ShowExitWarning(bool unfinished_uploads) {
  auto* dialog = new UiConfirmDialog(this);
  connect(dialog, &UiConfirmDialog::sigCancel, this, &UiMainWindow::sltDoExit);
  connect(dialog, &UiConfirmDialog::sigOk, this, &UiMainWindow::sltAbandonExit);
  if (unfinished_uploads) {
    dialog->SetTitle(tr("Uncompleted upload work?"));
    dialog->SetText(tr("I won't upload the video when you are not here"));
    dialog->SetChoiceText(tr("I'll store the progress of uploading"));
    dialog->SetButtonTexts(tr("wait"), tr("leave"));
  } else {
    dialog->SetTitle(tr("Unsubmitted archives exist, sure to exit?"));
    dialog->SetText(tr("The video has not been created. Others can't see it"));
    dialog->SetChoiceText(tr("The data will be delete in 1 days unless you submit it"));
    dialog->SetButtonTexts(tr("I know"), tr("leave"));
  }
  dialog->ShowDialog();
}

void UiMainWindow::sltDoExit() {
  // Runs once: a second request (a signal, the warning of another path)
  // waits for the save already on its way.
  if (!exit_.Begin()) return;
  DropRowRestore();  // nothing more starts while the engine stops
  FinishSlidingOrders();
  // An editor still open on a stored archive: what was typed goes into the
  // save, as when it is closed.
  NoteEditsOwed();
  for (UiEditArchive* editor : findChildren<UiEditArchive*>())
    if (!editor->isHidden() && editor->ArchiveId() != -1) editor->CollectInfo(true);
  // So does a part editor's, for a part only stored.
  for (UiEditVideoDialog* dialog : findChildren<UiEditVideoDialog*>())
    if (!dialog->isHidden()) dialog->CloseForLeaving();
  // A part's edit that waited for the answer to an earlier one goes now.
  PartEditSender::SendWaiting();
  ReportService::GetInstance()->PostNow();
  upload_manager_->StopAll();
}

void UiMainWindow::sltSavedToDB() {
  // The uploads' state is on disk now.
  if (exit_.TakePowerOff()) PowerOff::Run();
  QApplication::closeAllWindows();
  QCoreApplication::quit();
}

void UiMainWindow::sltAbandonExit() {
  if (auto* dialog = qobject_cast<UiConfirmDialog*>(sender())) dialog->close();
  BringToFront();
}

void UiMainWindow::AutoShutdown() {
  exit_.PowerOffAfterSave();
  sltDoExit();
}

// ------------------------------------------------ uploads, progress, commit

int UiMainWindow::UploadPercent(const uploadInfo& upload) {
  if (upload.filesize <= 0) return upload.finished ? 100 : 0;
  const double percent = static_cast<double>(upload.offset) / upload.filesize * 100.0;
  return std::max(0, std::min(100, static_cast<int>(percent)));
}

void UiMainWindow::ReloadUploads() {
  LOG(INFO) << "update video tree";
  upload_manager_->Init();
  store_->Reload();
  store_mid_ = Profile::GetInstance()->GetCurrentMid();
  in_flight_.SetMember(store_mid_);
  PublishHolds();
  add_part_failures_told_.clear();
  deleted_while_added_.clear();
  parts_deleted_there_.clear();
  page_deletions_kept_.clear();
  page_deletions_.clear();
  orders_after_page_deletion_.clear();
  // Withdrawals cut by the client's end, or failed after another login
  // (unseen), are taken up again.
  if (!LoggedOutFlag) {
    for (const auto& kept : store_->Withdrawals()) StartWithdrawal(kept.first, kept.second);
    for (const PartWithdrawal& kept : store_->PartWithdrawals()) {
      // The part's deletion never reached the disk: the part is back, and
      // its add goes on (looking for the file on the site first).
      const videoInfo part = store_->GetVideoInfo(kept.part_id);
      if (part.upload.id == kept.part_id && part.upload.filename == kept.file_name) {
        // One the site had added may have been taken out of its archive
        // before the client ended: it is added again, looked for first.
        // On disk before the withdrawal ends, so a second kill finds it so.
        if (part.state == kVideoAddedState) {
          store_->ModifyVideoInfo(part.upload.id,
                                  [](videoInfo& back) { back.state = kVideoLocalState; });
          store_->SaveVideoRows({part.upload.id});
          store_->SetAddOutcome(part.upload.id, true);
        }
        store_->EndPartWithdrawal(kept.id);
        continue;
      }
      // Its add, asked for before a logout and this login, still comes.
      if (in_flight_.Has(kept.part_id, InFlightKind::kAddPart)) {
        deleted_while_added_[kept.part_id] = kept;
        continue;
      }
      StartPartWithdrawal(kept);
    }
  }
  const std::map<qint64, ugcInfo> archives = store_->GetAllUgcInfo();
  // Rows of an earlier restore go first: no archive is listed twice.
  DropRowRestore();
  uploading_panel_->ClearArchiveWidgets();
  if (archives.empty()) {
    ShowEmptyPage();
    return;
  }
  ShowUploadingPage();
  std::vector<qint64> archive_ids;
  for (const auto& entry : archives) archive_ids.push_back(entry.first);
  row_restore_.Start(archive_ids, kRowsAtOnce);
}

void UiMainWindow::FinishRowRestore() { row_restore_.Finish(); }

void UiMainWindow::DropRowRestore() { row_restore_.Drop(); }

void UiMainWindow::RestoreArchiveRow(qint64 archive_id) {
  // Read now, not when the list was taken: the archive may have changed in
  // between (never removed: that needs its row).
  const ugcInfo archive = store_->GetUgcInfo(archive_id);
  if (archive.id == -1) return;
  UiUploadingVideoWidget* row = uploading_panel_->AddArchiveWidget(archive);
  bool added_here = false;
  for (videoInfo part : store_->GetVideosOfUgc(archive_id)) {
    const qint64 id = part.upload.id;
    row->AddVideoItem(part);
    upload_manager_->AddUpload(part.upload);
    added_here = added_here || part.state == kVideoAddedState;
    if (part.IsOnSite()) continue;
    if (!part.upload.filename.empty() && !part.upload.upload_url.empty()) {
      if (part.upload.filesize == 0) {
        const qint64 size = QueryFileSize(QString::fromStdWString(part.upload.filepath));
        part.upload = upload_manager_->ChangeUploadState(
            id, [size](uploadInfo& upload) { upload.filesize = size; });
      }
      const int percent = UploadPercent(part.upload);
      const bool paused = part.upload.paused;
      const bool finished = part.upload.finished;
      if (paused && !finished) {
        emit sigUpdatePartInfo(id, percent, QString(), false, QString());
      } else if (!paused && !finished) {
        emit sigInitStat(id, percent);
        upload_manager_->StartUpload(part.upload);
      } else if (finished && !paused) {
        emit sigInitStat(id, 100);
      }
      // A finished file of a local copy goes on into the site's archive:
      // its add may never have gone, or been refused, or be of unknown
      // outcome (it looks first then). Its answer sends the part order. One
      // asked for before a logout and the login that followed still comes.
      if (finished && archive.IsOnSite() && !in_flight_.Has(id, InFlightKind::kAddPart))
        StartAddPartTask(archive.aid, id);
    } else {
      // One asked for before a logout and the login that followed still comes.
      if (!IsAddressInFlight(id)) StartUploadInfoTask(id);
      emit sigInitStat(id, UploadPercent(part.upload));
      LOG(WARNING) << QString::fromStdWString(part.upload.filepath).toStdString()
                   << " file_path is empty!";
    }
  }
  // A copy whose editor was left open sends the edit closing it would have
  // sent; its answer sends the part order.
  if (archive.IsOnSite() && archive.edit_owed) {
    if (archive.IsComplete()) {
      ModifyArchive(archive_id);
      return;
    }
    // Never confirmed for submission: closing the editor would have sent no
    // edit (sltSubmit), only the part order below.
    store_->SetEditOwed(archive_id, false);
  }
  // A copy whose added file's answer came after a logout has every file on
  // the site, and no answer left to send its part order: it goes now. So
  // does one whose order went out unanswered (the client ended first).
  if (archive.IsOnSite() && (added_here || archive.commit_outcome_unknown))
    OrderWhenPartsAreIn(archive_id);
}

void UiMainWindow::sltStartItem(qint64 part_id) {
  videoInfo part = store_->GetVideoInfo(part_id);
  // The site has the part already: nothing to upload, nothing to add again.
  if (part.upload.id == -1 || part.IsOnSite()) return;
  const ugcInfo archive = store_->GetUgcInfo(part.tree_id);
  if (part.upload.filename.empty() || part.upload.upload_url.empty()) {
    // One address at a time: a second one would start a second block chain
    // for the file when both answers come.
    if (!IsAddressInFlight(part_id)) StartUploadInfoTask(part_id);
    part.upload = upload_manager_->ChangeUploadState(
        part_id, [](uploadInfo& upload) { upload.paused = false; });
    emit sigInitStat(part_id, UploadPercent(part.upload));
  } else if (archive.IsOnSite() && part.upload.finished) {
    // One request at a time: two would add the file twice.
    if (!in_flight_.Has(part_id, InFlightKind::kAddPart)) StartAddPartTask(archive.aid, part_id);
  } else {
    upload_manager_->ContinueUpload(part_id);  // the flag clears at once
    emit sigInitStat(part_id, UploadPercent(part.upload));
  }
}

void UiMainWindow::sltPauseItem(qint64 part_id) {
  videoInfo part = store_->GetVideoInfo(part_id);
  if (part.upload.id == -1) return;
  upload_manager_->PauseUpload(part_id);  // the flag is set at once
}

void UiMainWindow::sltStartAll() {
  LOG(INFO) << "start all";
  // Logged out the store still holds the previous user's parts: they are
  // not this moment's to start (the function bar's buttons are off too).
  if (LoggedOutFlag) return;
  FinishRowRestore();
  for (const auto& entry : store_->GetAllVideoInfo())
    if (entry.second.upload.paused) sltStartItem(entry.first);
}

void UiMainWindow::sltPauseAll() {
  LOG(INFO) << "pause all";
  if (LoggedOutFlag) return;  // as sltStartAll
  FinishRowRestore();
  for (auto entry : store_->GetAllVideoInfo()) {
    videoInfo& part = entry.second;
    if (part.upload.paused || part.upload.finished) continue;
    upload_manager_->PauseUpload(entry.first);
  }
}

void UiMainWindow::sltUpdateProgress(uploadInfo record, int percent, QString text, bool failed,
                                     QString remaining) {
  // The engine has put the record into the store before it reported it.
  const videoInfo part = store_->GetVideoInfo(record.id);
  if (part.upload.id == -1) return;  // deleted meanwhile
  // The part was pointed at another file (or asks for a new address) after
  // the engine sent this: it is about the old file, which the row no
  // longer shows.
  if (part.upload.filepath != record.filepath || part.upload.upload_url != record.upload_url) {
    LOG(INFO) << "progress of a replaced file dropped, id: " << record.id;
    return;
  }
  emit sigUpdatePartInfo(record.id, percent, text, failed, remaining);
  if (!record.finished) return;

  LOG(INFO) << "video upload finish";
  Report("uploadtool_pop_video_finish_show");
  const ugcInfo archive = store_->GetUgcInfo(part.tree_id);
  if (Profile::GetInstance()->GetViewData().remind_with_uploaded) {
    auto* notice = new UiNoticeDialog(1, this);
    notice->SetTexts(QString::fromStdString(part.eptitle), tr("upload success"),
                     tr("edit video information"));
    notice->SetArchiveId(archive.id);
    if (archive.IsComplete()) notice->HideEditButton();
    connect(notice, &UiNoticeDialog::sigEditButtonClicked, this, &UiMainWindow::sigEditArchive);
    notice->ShowStacked();
  }
  if (!archive.IsOnSite()) {
    // As for a part order: not under the editor, which commits on closing.
    if (store_->IsUgcUploadFinished(archive.id) && archive.IsComplete() &&
        !IsBeingEdited(archive.id))
      CommitArchive(archive.id);
  } else {
    StartAddPartTask(archive.aid, record.id);
  }
}

void UiMainWindow::NoteEditsOwed() {
  for (const UiEditArchive* editor : findChildren<UiEditArchive*>()) {
    if (editor->isHidden() || editor->ArchiveId() == -1) continue;
    const ugcInfo archive = store_->GetUgcInfo(editor->ArchiveId());
    if (archive.id != -1 && archive.IsOnSite()) store_->SetEditOwed(archive.id, true);
  }
}

bool UiMainWindow::IsBeingEdited(qint64 archive_id) const {
  // The editor lives in the archive's row: a commit or part order answered
  // while it is open would take the row, the editor and what was typed.
  // Hidden means closed (the window itself may be in the tray).
  for (const UiEditArchive* editor : findChildren<UiEditArchive*>())
    if (!editor->isHidden() && editor->ArchiveId() == archive_id) return true;
  return false;
}

bool UiMainWindow::IsCommitInFlight(qint64 archive_id) const {
  return in_flight_.Has(archive_id, InFlightKind::kCommit) ||
         in_flight_.Has(archive_id, InFlightKind::kOrder);
}

bool UiMainWindow::IsAddressInFlight(qint64 part_id) const {
  return in_flight_.Has(part_id, InFlightKind::kAddress);
}

void UiMainWindow::StartMarked(const std::shared_ptr<Task>& task, qint64 id, InFlightKind kind,
                               std::string title, bool looks_up) {
  TasksInFlight::Mark mark;
  mark.id = id;
  mark.kind = kind;
  mark.title = std::move(title);
  mark.looks_up = looks_up;
  // What the site is asked to change holds the local archive until the
  // answer: nothing the user does to it meanwhile is left out or lost.
  if (kind == InFlightKind::kCommit || kind == InFlightKind::kEdit || kind == InFlightKind::kOrder)
    mark.held = id;
  else if (kind == InFlightKind::kAddPart || kind == InFlightKind::kReplacedDeletion ||
           kind == InFlightKind::kPartTitle)
    mark.held = store_->GetVideoInfo(id).tree_id;
  in_flight_.AddHolding(task.get(), std::move(mark));
  PublishHolds();
  task->Init();
}

void UiMainWindow::TakeInFlight(LPARAM task, TasksInFlight::Mark* taken) {
  in_flight_.Take(reinterpret_cast<const Task*>(task), taken);
  PublishHolds();
}

void UiMainWindow::PublishHolds() {
  std::set<qint64> held = in_flight_.HeldArchives();
  std::set<qint64> site_aids = in_flight_.HeldSiteAids();
  for (qint64 id : held) {
    const ugcInfo archive = store_->GetUgcInfo(id);
    if (archive.IsOnSite()) site_aids.insert(archive.aid);
    // The site's archive an earlier commit added is the one this archive's
    // requests change.
    if (ugcInfo::IsSiteAid(archive.added_aid)) site_aids.insert(archive.added_aid);
  }
  HeldArchives::Set(std::move(held), std::move(site_aids), in_flight_.HoldsEverySiteAid());
}

bool UiMainWindow::IsHeld(qint64 archive_id) const {
  return in_flight_.HeldArchives().count(archive_id) != 0;
}

void UiMainWindow::ForgetOtherMembersArchive(const TasksInFlight::Mark& mark) {
  // The archive was committed (or its local copy's parts ordered) for a
  // member who has logged out since: it leaves that member's database as it
  // would have left the store, else their next login lists it again, ready
  // to be committed a second time.
  std::string cover;
  if (!ArchiveStore::DeleteUgcInfoOf(mark.mid, mark.id, &cover)) return;
  LOG(INFO) << "archive " << mark.id << " of member " << mark.mid
            << " done, removed from their database";
  RemoveCover(mark.mid, cover);
}

void UiMainWindow::KeepOtherMembersCommitOutcome(const TasksInFlight::Mark& mark,
                                                 const std::string& aid_text,
                                                 bool outcome_unknown) {
  ArchiveStore::SetCommitOutcomeOf(mark.mid, mark.id, AidOfText(aid_text), outcome_unknown);
}

void UiMainWindow::CommitArchive(qint64 archive_id) {
  if (in_flight_.Has(archive_id, InFlightKind::kCommit)) {
    LOG(INFO) << "commit of archive " << archive_id << " already on its way";
    return;
  }
  // A part order still sliding into place (here, or on the submitted page
  // for the site's archive this one goes on with) is the user's already:
  // the archive takes it before the commit reads what to send, rather than
  // once the commit is out, whose answer may then take the archive away
  // with an order the site never got.
  FinishSlidingOrders();
  const ugcInfo archive = store_->GetUgcInfo(archive_id);
  const submitInfo submission(archive, store_->GetVideosJson(archive_id));
  // An earlier commit's outcome unknown, the site's archive it may have
  // added is looked for first, and gone on with as the record holds it now.
  // Until it is known which (if any) of the member's archives that is, the
  // submitted page shows it as any other: every site archive is held, else
  // a change there (a part deleted or retitled, an order, an edit) would be
  // undone by the commit.
  const bool looks_up = !archive.IsOnSite() && archive.commit_outcome_unknown &&
                        !ugcInfo::IsSiteAid(archive.added_aid);
  // Until an answer says what became of it: should none come (the client
  // ends first, the transfer fails), the next commit looks on the site
  // before it adds the archive, by the title and the files this one sends.
  // One that goes on with the site's archive sends its files there too:
  // they are the ones a later commit may take away from it again.
  std::vector<std::string> files;
  for (const videoInfo& part : store_->GetVideosOfUgc(archive_id))
    files.push_back(part.upload.filename);
  store_->NoteCommitSent(archive_id, archive.title, files);
  StartMarked(std::make_shared<CommitVideoTask>(MessageHandle(), submission), archive_id,
              InFlightKind::kCommit, archive.title, looks_up);
}

void UiMainWindow::SendPartOrder(qint64 archive_id) {
  if (in_flight_.Has(archive_id, InFlightKind::kOrder)) {
    LOG(INFO) << "part order of archive " << archive_id << " already on its way";
    return;
  }
  // Noted on disk until the answer takes the copy away: a client that ends
  // first sends the order again when it restores the copy (the site takes
  // the same order twice).
  store_->SetCommitOutcome(archive_id, -1, true);
  StartMarked(std::make_shared<ModifyVideoIndexTask>(MessageHandle(), archive_id), archive_id,
              InFlightKind::kOrder);
}

void UiMainWindow::ModifyArchive(qint64 archive_id) {
  const ugcInfo archive = store_->GetUgcInfo(archive_id);
  if (in_flight_.Has(archive_id, InFlightKind::kEdit)) {
    LOG(INFO) << "edit of archive " << archive_id << " already on its way";
    return;
  }
  // Owed until its answer says the site took it, and on disk with the texts
  // it carries before it goes: a client that ends first (or an answer
  // dropped after a logout) leaves the copy owing it, and the restore sends
  // it again before the part order, which would otherwise take the copy
  // off the uploading page with texts the site may never have got.
  if (!archive.edit_owed) store_->SetEditOwed(archive_id, true);
  store_->SaveAll();
  StartMarked(std::make_shared<ModifyVideoTask>(MessageHandle(), archive.aid,
                                                submitInfo(archive, std::string())),
              archive_id, InFlightKind::kEdit);
}

void UiMainWindow::OrderAfterEdit(qint64 archive_id) {
  // The part order's success takes the copy off the uploading page: it
  // follows an accepted edit only, so that a refused one stays there for
  // another try instead of going with it.
  if (store_->GetUgcInfo(archive_id).id != archive_id) return;  // removed meanwhile
  OrderWhenPartsAreIn(archive_id);
}

void UiMainWindow::OrderWhenPartsAreIn(qint64 archive_id) {
  // The order names every part: it goes once each is up and none is still
  // being added (the site refuses an order with a file it does not hold;
  // the last addition's answer sends it), and not under an open editor.
  // Nor while a file a part had there before is still in the site's
  // archive beside the one that replaced it, nor while a part's own title
  // is still to reach it.
  const bool titles_owed = SendOwedPartTitles(archive_id);
  if (TakeAwayReplacedFiles(archive_id) || titles_owed) return;
  if (!store_->IsUgcUploadFinished(archive_id) || IsBeingEdited(archive_id)) return;
  // Nor before an edit the copy owes (its answer sends the order).
  if (store_->GetUgcInfo(archive_id).edit_owed) return;
  // Nor while a deleted part still leaves the store (the order would name
  // it), or a file the user deleted from it may still come into the site's
  // archive or is being taken out of it: each answer sends it.
  if (in_flight_.Has(archive_id, InFlightKind::kPartDeletion) ||
      IsPartWithdrawalPending(store_->GetUgcInfo(archive_id).aid))
    return;
  for (const videoInfo& part : store_->GetVideosOfUgc(archive_id))
    if (!part.IsOnSite() || in_flight_.Has(part.upload.id, InFlightKind::kAddPart)) return;
  // Nor while a part deletion sent on the submitted page waits for its
  // answer: the copy lost the part as it went, and the site, holding the
  // file still, would refuse an order without it. The answer sends it.
  const qint64 aid = store_->GetUgcInfo(archive_id).aid;
  if (IsPageDeletionPending(aid)) {
    orders_after_page_deletion_.insert(aid);
    return;
  }
  SendPartOrder(archive_id);
}

bool UiMainWindow::SendOwedPartTitles(qint64 archive_id) {
  const ugcInfo archive = store_->GetUgcInfo(archive_id);
  if (archive.id != archive_id || !archive.IsOnSite()) return false;
  bool owed = false;
  for (const videoInfo& part : store_->GetVideosOfUgc(archive_id)) {
    if (!part.IsOnSite() || part.site_title.empty()) continue;
    if (part.site_title == part.eptitle) {
      store_->SetSiteTitle(part.upload.id, std::string());
      continue;
    }
    owed = true;
    if (in_flight_.Has(part.upload.id, InFlightKind::kPartTitle)) continue;
    LOG(INFO) << "part " << part.upload.id << " sends its own title to archive " << archive.aid;
    StartMarked(std::make_shared<EditPartInfoTask>(MessageHandle(), archive.aid, part),
                part.upload.id, InFlightKind::kPartTitle);
  }
  return owed;
}

bool UiMainWindow::TakeAwayReplacedFiles(qint64 archive_id) {
  const ugcInfo archive = store_->GetUgcInfo(archive_id);
  if (archive.id != archive_id || !archive.IsOnSite()) return false;
  bool left = false;
  for (videoInfo part : store_->GetVideosOfUgc(archive_id)) {
    if (part.replaced_files.empty()) continue;
    // A name the part still has was noted for a new file whose row never
    // reached the disk (the client ended in between): it is the part's
    // file, and stays.
    const auto own = std::find(part.replaced_files.begin(), part.replaced_files.end(),
                               part.upload.filename);
    if (own != part.replaced_files.end()) {
      part.replaced_files.erase(own);
      store_->SetReplacedFiles(part.upload.id, part.replaced_files);
      if (part.replaced_files.empty()) continue;
    }
    left = true;
    // Until the site holds the new file the old one keeps the part's place
    // there; one deletion at a time.
    if (!part.IsOnSite() || in_flight_.Has(part.upload.id, InFlightKind::kReplacedDeletion))
      continue;
    LOG(INFO) << "part " << part.upload.id << " takes its replaced file "
              << part.replaced_files.front() << " out of archive " << archive.aid;
    StartMarked(std::make_shared<DelPartionTask>(MessageHandle(), archive.aid,
                                                 part.replaced_files.front(), true),
                part.upload.id, InFlightKind::kReplacedDeletion);
  }
  return left;
}

void UiMainWindow::sltSubmit(qint64 archive_id) {
  const ugcInfo archive = store_->GetUgcInfo(archive_id);
  if (!archive.IsComplete()) {
    // A local copy without what an edit needs (never confirmed) sends none
    // when its editor closes; the part order that waited for the editor
    // goes all the same, else nothing would send it.
    if (archive.id == archive_id && archive.IsOnSite() && !IsBeingEdited(archive_id) &&
        !in_flight_.Has(archive_id, InFlightKind::kEdit))
      OrderWhenPartsAreIn(archive_id);
    return;
  }
  if (!archive.IsOnSite()) {
    upload_manager_->StoreData();
    // A part of the site's archive an earlier commit added is being
    // retitled on the submitted page: the commit, which sends the part
    // titles there, waits for that answer (the user submits again). Sent
    // beside it, the site might take the older title last. A commit that
    // looks its archive up first may find any of the member's archives.
    const qint64 there = ugcInfo::IsSiteAid(archive.added_aid) ? archive.added_aid
                         : archive.commit_outcome_unknown     ? PartEditSender::kAnyArchive
                                                              : 0;
    if (there != 0 && PartEditSender::EditOnItsWayIn(there)) {
      HeldArchiveNotice::TellWaiting(this);
      return;
    }
    if (store_->GetVideosOfUgc(archive_id).empty()) {
      ShowConfirm(tr("Pls add a video to this archive"));
    } else if (store_->IsUgcUploadFinished(archive_id)) {
      CommitArchive(archive_id);
    } else {
      ShowConfirm(tr("Pls wait for all videos uploading complete"));
    }
    return;
  }
  ModifyArchive(archive_id);
}

void UiMainWindow::sltSubmit(ugcInfo archive) {
  SiteEditTaken taken;
  taken.archive_id = TakeSiteArchiveEdit(archive, &taken.before);
  taken.sent = archive;
  // Marked with the user it was sent for: its answer is not shown to another.
  auto task = std::make_shared<ModifyVideoTask>(MessageHandle(), archive.aid,
                                                submitInfo(archive, std::string()));
  // A task at the address of an earlier one whose answer never came owes
  // nothing that earlier one took.
  site_edits_taken_.erase(task.get());
  if (taken.archive_id != -1) site_edits_taken_[task.get()] = std::move(taken);
  StartMarked(task, archive.aid, InFlightKind::kSiteEdit);
}
