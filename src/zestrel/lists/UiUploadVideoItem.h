// One file (part) of a local archive in the uploading file list: its "P"
// number, title, a thin progress bar and the upload status. It follows the
// progress the main window forwards for its part, and retries a failed
// upload by itself on a growing interval.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "foundation/videoInfo.h"

class PartProgressRouter;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

class UiUploadVideoItem : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kFirstRetryMs = 30000;
  static constexpr int kLastRetryMs = 86400000;

  // With a parent, connects to the parent's top-level window (the main
  // window): sigRetry -> sltStartItem(qint64); the window's sigUpdatePartInfo
  // and sigInitStat for this row's part reach sltUpdateInfo and sltInitStat
  // (through the window's PartProgressRouter).
  explicit UiUploadVideoItem(QWidget* parent = nullptr);
  ~UiUploadVideoItem() override;

  qint64 GetVideoId() const { return video_id_; }
  int GetIndex() const { return index_; }
  // Shows "P<index>" and writes the index into the stored part's order.
  void SetIndex(int index);
  void SetTitle(const QString& title);
  QString Title() const { return title_; }
  void SetVideoInfo(const videoInfo& info);

  // Hover highlight that stays while set (the row's menu is open).
  void SetPinned(bool pinned);
  bool IsHovered() const { return hovered_; }

  // For tests and pictures.
  QLabel* IndexLabel() const { return index_label_; }
  QLabel* TitleLabel() const { return title_label_; }
  QProgressBar* ProgressBar() const { return progress_bar_; }
  QLabel* StatusLabel() const { return status_label_; }
  // The failure widgets and the time label are made when first needed;
  // these make them (hidden) when asked for before.
  QLabel* FailedLabel();
  QLabel* WaitingLabel();
  QLabel* TimeLabel();
  QPushButton* RetryButton();
  // The automatic retry timer (null until the first failure); a child of
  // the row, so it ends with it.
  QTimer* RetryTimer() const { return retry_timer_; }
  int RetryInterval() const { return retry_interval_; }

 signals:
  void sigRetry(qint64 id);

 public slots:
  void sltSetTitle(QString title);
  void sltRetry();
  void sltUpdateInfo(qint64 id, int percent, QString text, bool failed, QString remaining);
  void sltInitStat(qint64 id, int percent);

 protected:
  void enterEvent(QEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void HideStatus();
  void MakeStatusWidgets();
  // Hides the failed and waiting labels, the retry button and the time
  // label, when made.
  void HideFailure();
  static QString DoneText(int percent);

  QLabel* index_label_ = nullptr;
  QLabel* title_label_ = nullptr;
  QProgressBar* progress_bar_ = nullptr;
  QLabel* status_label_ = nullptr;
  QLabel* failed_label_ = nullptr;
  QLabel* waiting_label_ = nullptr;
  QLabel* time_label_ = nullptr;
  QPushButton* retry_button_ = nullptr;
  bool hovered_ = false;
  bool pinned_ = false;
  qint64 video_id_ = -1;
  int index_ = 1;
  int update_count_ = 0;
  QString speed_;
  QString title_;
  QTimer* retry_timer_ = nullptr;
  int retry_interval_ = kFirstRetryMs;
  QPointer<PartProgressRouter> router_;
};
