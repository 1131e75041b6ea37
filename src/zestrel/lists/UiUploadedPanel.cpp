/*
 * Shows exactly one of five stacked views: the list grid, the details, search-failed, load-failed
 * and waiting. Page requests start a GetUserUgcTask or SearchUploadedVideoTask and record the task
 * and message they await; the answers arrive as window messages, and HandleWindowMessage fills the
 * grid only for the awaited one, while it stops the task of every answer. Reset and SetSearch
 * clear or redirect that expectation, so a reply to an older page, search or user is only logged.
 * Grid signals drive page changes and open the details; the details report a deletion so that the
 * list comes back.
 */
#include "lists/UiUploadedPanel.h"

#include <QPainter>
#include <QScrollArea>

#include "foundation/TaskResult.h"
#include "lists/ThinScrollArea.h"
#include "lists/UiLoadFailedPage.h"
#include "lists/UiSearchFailedPage.h"
#include "lists/UiUploadedVideoInfoWidget.h"
#include "lists/UiUploadedVideoScrollWidget.h"
#include "lists/UiUploadedWidget.h"
#include "lists/UiWaitingPage.h"
#include "platform/Logging.h"
#include "server/endpoints/GetUserUgcTask.h"
#include "server/endpoints/SearchUploadedVideoTask.h"
#include "server/tasks/TaskMessages.h"

UiUploadedPanel::UiUploadedPanel(QWidget* parent) : QWidget(parent) {
  grid_ = new UiUploadedWidget(this);
  grid_->setFixedSize(851, 655);
  connect(grid_, &UiUploadedWidget::sigEditInfo, this, &UiUploadedPanel::sltEditInfo);
  connect(grid_, &UiUploadedWidget::sigShowButtonList, this, &UiUploadedPanel::sltShowPage);
  connect(grid_, &UiUploadedWidget::sigRefresh, this, &UiUploadedPanel::sltRefresh);
  connect(this, &UiUploadedPanel::sigChangeBtnNum, grid_, &UiUploadedWidget::sltChangeBtnNum);
  connect(this, &UiUploadedPanel::sigToFirstBtn, grid_, &UiUploadedWidget::sigToFirstBtn);
  // The grid sits inside a thin scroll area, and ShowView toggles that area for the list view.
  list_area_ = MakeThinScrollArea(this, 851, 580, grid_);

  details_ = new UiUploadedVideoInfoWidget(this);
  details_->setGeometry(18, 18, 813, 192);
  details_->setFixedHeight(192);
  detail_area_ = MakeThinScrollArea(this, 830, 568, details_);
  detail_area_->move(18, 18);
  detail_area_->hide();
  connect(details_, &UiUploadedVideoInfoWidget::sigDelUgc, this,
          &UiUploadedPanel::sltGetVideoInfoDelUgc);

  search_failed_ = new UiSearchFailedPage(this);
  search_failed_->setFixedSize(851, 580);
  load_failed_ = new UiLoadFailedPage(this);
  load_failed_->setFixedSize(851, 580);
  waiting_ = new UiWaitingPage(this);
  waiting_->setFixedSize(851, 580);

  ShowView(kWaitingView);
}

UiUploadedPanel::~UiUploadedPanel() = default;

void UiUploadedPanel::ShowView(int view) {
  // Numbers outside 0..4 return before anything is hidden, so the current view stays.
  if (view < kListView || view > kWaitingView) return;
  list_area_->setVisible(view == kListView);
  detail_area_->setVisible(view == kDetailView);
  details_->setVisible(view == kDetailView);
  search_failed_->setVisible(view == kSearchFailedView);
  load_failed_->setVisible(view == kLoadFailedView);
  waiting_->setVisible(view == kWaitingView);
}

int UiUploadedPanel::CurrentView() const {
  // Checked in enum order; ShowView leaves at most one shown, so the first one not hidden is the
  // answer.
  if (!list_area_->isHidden()) return kListView;
  if (!detail_area_->isHidden()) return kDetailView;
  if (!search_failed_->isHidden()) return kSearchFailedView;
  if (!load_failed_->isHidden()) return kLoadFailedView;
  if (!waiting_->isHidden()) return kWaitingView;
  return -1;
}

ugcInfo& UiUploadedPanel::GetShownUgcInfo() { return details_->ArchiveInfo(); }

std::vector<videoInfo> UiUploadedPanel::GetShownVideoInfos() {
  return details_->PartList()->CollectVideoInfos();
}

bool UiUploadedPanel::IsDetailShown() const { return !detail_area_->isHidden(); }

void UiUploadedPanel::Reset() {
  // The next user starts on the plain list: no keyword, no old tiles, and
  // no answer to a request of the previous user is shown.
  search_ = false;
  keyword_.clear();
  // With no awaited task, IsAwaited rejects every answer still in flight for the previous user,
  // since awaits_outside_search_ is also cleared.
  awaited_task_ = nullptr;
  awaited_message_ = 0;
  awaits_outside_search_ = false;
  grid_->ClearItems();
  // Zero pages for the pager, then sigToFirstBtn moves it back to its first button.
  grid_->sltChangeBtnNum(0);
  ShowView(kListView);
  page_ = 1;
  emit sigToFirstBtn();
}

void UiUploadedPanel::SetSearch(bool search, const QString& keyword) {
  search_ = search;
  keyword_ = keyword;
  page_ = 1;
  // The main window has started this search: its answer is the one shown.
  awaited_task_ = nullptr;
  awaited_message_ = 0;
  // Only while searching does IsAwaited accept a search task this page did not start, matched by
  // keyword and page.
  awaits_outside_search_ = search;
  emit sigToFirstBtn();
}

void UiUploadedPanel::StartUserUgc(int page) {
  // Only the address is kept, to compare with the task that later reports.
  awaited_task_ = StartTask<GetUserUgcTask>(MessageHandle(), page).get();
  awaited_message_ = WM_TASK_GET_USER_UGC;
  awaits_outside_search_ = false;
}

void UiUploadedPanel::sltShowPage(int page) {
  page_ = page;
  // The waiting view covers the grid until the answer is shown.
  ShowView(kWaitingView);
  if (search_) {
    // The keyword goes as UTF-8, with 12 archives asked per page.
    awaited_task_ = StartTask<SearchUploadedVideoTask>(keyword_.toUtf8().toStdString(),
                                                       kSearchPageSize, page_, MessageHandle())
                        .get();
    awaited_message_ = WM_TASK_SEARCH_UPLOADED_VIDEO;
    awaits_outside_search_ = false;
  } else {
    StartUserUgc(page_);
  }
}

// Repeats the current page in the current mode, search or list.
void UiUploadedPanel::sltRefresh() { sltShowPage(page_); }

// Leaves search mode; the request for page 1 starts before search_ is cleared, which makes no
// difference because StartUserUgc does not read search_.
void UiUploadedPanel::sltShowUserUgc() {
  page_ = 1;
  StartUserUgc(1);
  ShowView(kWaitingView);
  keyword_.clear();
  search_ = false;
  emit sigToFirstBtn();
}

bool UiUploadedPanel::IsAwaited(UINT message, Task* task) const {
  if (!task) return false;
  // The task is alive while it reports, so no later task of this page can
  // have its address yet.
  if (task == awaited_task_) return message == awaited_message_;
  // After SetSearch(true, "cat"), a search the main window started is unknown here; it is accepted
  // only if its keyword is "cat" and its page equals page_, which is 1.
  if (message != WM_TASK_SEARCH_UPLOADED_VIDEO || !awaits_outside_search_ || !search_) return false;
  auto* search = dynamic_cast<SearchUploadedVideoTask*>(task);
  return search && search->keyword() == keyword_.toUtf8().toStdString() && search->page() == page_;
}

void UiUploadedPanel::ShowResult(UINT message, const TaskResult* result) {
  // The grid is cleared even for a null result, leaving the list empty.
  grid_->ClearItems();
  if (!result) return;
  LOG(INFO) << "get api result start";
  // A non-zero code shows the load-failed view and leaves the pager as it is; success with no
  // archives shows the search-failed view but still updates the page count.
  if (result->code != 0) {
    ShowView(kLoadFailedView);
  } else {
    if (!result->archives.empty()) {
      for (const PresentationInfo& info : result->archives) grid_->AddVideo(info);
      // Laid out once, after all tiles are added.
      grid_->AdjustLayout();
      ShowView(kListView);
    } else {
      ShowView(kSearchFailedView);
    }
    emit sigChangeBtnNum(result->page_count);
  }
  LOG(INFO) << "get api result end";
  // result->list is used only to choose whether to log a warning.
  if (!result->list) {
    LOG(WARNING) << (message == WM_TASK_GET_USER_UGC ? "get user's archive fail"
                                                      : "search video fail");
  }
}

bool UiUploadedPanel::HandleWindowMessage(UINT message, WPARAM wparam, LPARAM lparam,
                                          LRESULT* result) {
  if (message != WM_TASK_GET_USER_UGC && message != WM_TASK_SEARCH_UPLOADED_VIDEO) return false;
  Task* task = lparam != 0 ? Task::FromLParam(lparam) : nullptr;
  // An answer to an older request (another page, a search left since, a
  // previous user) changes nothing.
  if (IsAwaited(message, task))
    ShowResult(message, reinterpret_cast<const TaskResult*>(wparam));
  else
    LOG(INFO) << "drop an old archive list answer";
  // Every answer, awaited or not, stops its task.
  if (task) task->StopSoon();
  *result = 0;
  return true;
}

void UiUploadedPanel::sltEditInfo(PresentationInfo info) {
  ShowView(kDetailView);
  details_->LoadArchive(info);
  details_->setFixedHeight(192);
  emit sigSwitchFunction(2);
}

void UiUploadedPanel::sltReturn() {
  ShowView(kListView);
  emit sigSwitchFunction(1);
}

void UiUploadedPanel::sltGetVideoInfoDelUgc() {
  ShowView(kListView);
  // When the deleted archive was the only tile on a page past the first, page_ steps back: page 3
  // with one tile becomes page 2.
  if (page_ != 1 && grid_->GetItemCount() == 1) --page_;
  emit sigSwitchFunction(1);
}

void UiUploadedPanel::paintEvent(QPaintEvent*) {
  // Read from the resources once, as on the uploading page.
  if (background_.isNull()) background_ = QPixmap(QStringLiteral(":/ID_BG_ARCHIVE_LIST"));
  QPainter painter(this);
  painter.drawPixmap(rect(), background_);
}
