// The details of one submitted archive: cover, id, title, publication time,
// review state with the reject reason, statistics, edit and delete, and the
// list of its parts. Opened from a tile; asks the site for the archive view
// and its statistics.
#pragma once

#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "foundation/PresentationInfo.h"
#include "foundation/ugcInfo.h"
#include "lists/UiUploadedVideoScrollWidget.h"
#include "platform/MessageReceiver.h"

class QLabel;
class QPushButton;
class Task;
class UiPicLabel;
struct TaskResult;

class UiUploadedVideoInfoWidget : public QWidget, public MessageReceiver {
  Q_OBJECT
 public:
  // The most parts of one archive view that are listed (the site allows
  // far fewer); the rest are left out, and the log says so.
  static constexpr std::size_t kMaxParts = 1000;

  explicit UiUploadedVideoInfoWidget(QWidget* parent = nullptr);
  ~UiUploadedVideoInfoWidget() override;

  // Shows the tile's archive and asks for its view and statistics. Edit,
  // delete and adding parts wait for the view.
  void LoadArchive(const PresentationInfo& info);
  // Fills the details from the archive view's "data" of the archive aid.
  void ShowArchiveView(const nlohmann::json& data, qint64 aid);
  // Fills the statistics from the statistics reply's "data".
  void ShowStatistics(const nlohmann::json& data);

  // The archive as the view gave it (aid only until then).
  const ugcInfo& ArchiveInfo() const { return ugc_; }
  ugcInfo& ArchiveInfo() { return ugc_; }
  UiUploadedVideoScrollWidget* PartList() const { return part_list_; }
  const QString& LocalCoverPath() const { return local_cover_path_; }
  // A reload is on its way (or failed): the archive's texts shown may be
  // older than the site's.
  bool TextsStale() const { return texts_stale_; }
  // The details show the view of the archive asked last.
  bool HasView() const { return view_arrived_ && !texts_stale_; }

  bool HandleWindowMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;

  // Widgets, for the page and tests.
  UiPicLabel* CoverLabel() const { return cover_label_; }
  QPushButton* AvidButton() const { return avid_button_; }
  QLabel* TitleLabel() const { return title_label_; }
  QPushButton* DeleteButton() const { return delete_button_; }
  QPushButton* EditButton() const { return edit_button_; }
  QLabel* TimeLabel() const { return time_label_; }
  QLabel* ReviewingLabel() const { return reviewing_label_; }
  QLabel* FailedLabel() const { return failed_label_; }
  QLabel* RejectReasonLabel() const { return reason_label_; }
  QLabel* ViewsLabel() const { return views_label_; }
  QLabel* DanmakuLabel() const { return danmaku_label_; }
  QLabel* CoinsLabel() const { return coins_label_; }
  QLabel* RepliesLabel() const { return replies_label_; }

 signals:
  void sigAbleToEdit(bool editable);
  void sigDelUgc();

 public slots:
  void sltAddItem();
  void sltDelItem();
  void sltEditItem();
  void sltUpdateInfo(ugcInfo info);
  void sltReload();
  void sltAvidClicked();
  void sltDeleteArchiveConfirm();
  void sltDoDeleteArchive();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Asks the site for the archive's view.
  void AskView();
  // What the view request of the task could tell of the part order when
  // it was asked (unknown requests: nothing).
  // `superseded`: a view asked after that one is on its way or was shown,
  // so its answer may be older than what the site holds.
  UiUploadedVideoScrollWidget::OrderStamp TakeViewStamp(const Task* task, bool* superseded);
  void OnArchiveView(const TaskResult* result, const UiUploadedVideoScrollWidget::OrderStamp& order);
  void OnOrderSettled(qint64 aid);
  void OnStatistics(const TaskResult* result);
  void OnArchiveDeleted(const TaskResult* result, qint64 aid);
  // Enables edit, delete and adding parts once the view is there (edit
  // and adding parts only for an archive that is not locked).
  void EnableActions(bool view_arrived);

  UiPicLabel* cover_label_ = nullptr;
  QPushButton* avid_button_ = nullptr;
  QLabel* title_label_ = nullptr;
  QPushButton* delete_button_ = nullptr;
  QLabel* time_label_ = nullptr;
  QLabel* reviewing_label_ = nullptr;
  QLabel* failed_label_ = nullptr;
  QLabel* reason_label_ = nullptr;
  QLabel* views_label_ = nullptr;
  QLabel* danmaku_label_ = nullptr;
  QLabel* coins_label_ = nullptr;
  QLabel* replies_label_ = nullptr;
  QPushButton* edit_button_ = nullptr;
  UiUploadedVideoScrollWidget* part_list_ = nullptr;
  PresentationInfo tile_;
  ugcInfo ugc_;
  QString local_cover_path_;
  bool view_arrived_ = false;
  bool texts_stale_ = false;
  // The view requests on their way, each with the part order it can tell.
  struct ViewAsked {
    std::weak_ptr<Task> task;
    UiUploadedVideoScrollWidget::OrderStamp order;
    // A view asked later has been shown: this one's answer is older.
    bool superseded = false;
  };
  std::vector<ViewAsked> views_asked_;
  // A view came that may hold a part order older than the user's: the view
  // is asked again once the site has answered the user's order.
  bool view_wanted_ = false;
};
