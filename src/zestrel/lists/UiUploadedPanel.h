// The main window's page of the user's archives on the site: a paged grid
// of cover tiles, a keyword search, and the details of one archive. Starts
// the list and search requests itself and shows only the answer to the
// latest one.
#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <vector>

#include "foundation/PresentationInfo.h"
#include "foundation/ugcInfo.h"
#include "foundation/videoInfo.h"
#include "platform/MessageReceiver.h"

class QScrollArea;
class Task;
class UiLoadFailedPage;
class UiSearchFailedPage;
class UiUploadedVideoInfoWidget;
class UiUploadedWidget;
class UiWaitingPage;
struct TaskResult;

class UiUploadedPanel : public QWidget, public MessageReceiver {
  Q_OBJECT
 public:
  enum View { kListView = 0, kDetailView = 1, kSearchFailedView = 2, kLoadFailedView = 3,
              kWaitingView = 4 };
  static constexpr int kSearchPageSize = 12;

  explicit UiUploadedPanel(QWidget* parent = nullptr);
  ~UiUploadedPanel() override;

  // Shows one of the five views; another number changes nothing.
  void ShowView(int view);
  // The archive the details show.
  ugcInfo& GetShownUgcInfo();
  // The parts the details show, in list order.
  std::vector<videoInfo> GetShownVideoInfos();
  bool IsDetailShown() const;
  // After logout: the list view of page 1, out of search mode, nothing of
  // the previous user shown or awaited.
  void Reset();
  // A search (started by the main window) for the keyword, from page 1.
  void SetSearch(bool search, const QString& keyword);

  int Page() const { return page_; }
  bool IsSearching() const { return search_; }
  const QString& Keyword() const { return keyword_; }
  // The shown view, -1 when none.
  int CurrentView() const;

  UiUploadedWidget* Grid() const { return grid_; }
  UiUploadedVideoInfoWidget* Details() const { return details_; }
  QScrollArea* ListArea() const { return list_area_; }
  QScrollArea* DetailArea() const { return detail_area_; }

  bool HandleWindowMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;

 signals:
  void sigSwitchFunction(int function);
  void sigChangeBtnNum(int pages);
  void sigToFirstBtn();

 public slots:
  void sltEditInfo(PresentationInfo info);
  void sltReturn();
  void sltShowPage(int page);
  void sltRefresh();
  void sltShowUserUgc();
  void sltGetVideoInfoDelUgc();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Whether the answer (message, task) is the one the page waits for.
  bool IsAwaited(UINT message, Task* task) const;
  void ShowResult(UINT message, const TaskResult* result);
  void StartUserUgc(int page);

  UiUploadedWidget* grid_ = nullptr;
  UiUploadedVideoInfoWidget* details_ = nullptr;
  QScrollArea* detail_area_ = nullptr;
  QScrollArea* list_area_ = nullptr;
  UiSearchFailedPage* search_failed_ = nullptr;
  UiLoadFailedPage* load_failed_ = nullptr;
  UiWaitingPage* waiting_ = nullptr;
  int page_ = 1;
  bool search_ = false;
  QString keyword_;
  // The request whose answer is awaited: one this page started, or a
  // search for keyword_ that the main window started.
  const Task* awaited_task_ = nullptr;
  UINT awaited_message_ = 0;
  bool awaits_outside_search_ = false;
  QPixmap background_;  // the page picture, read at the first paint
};
