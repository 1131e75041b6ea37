/*
 * Shows one part's number, title, progress and status, fed by progress messages that the window's
 * PartProgressRouter delivers by part id; the row registers there whenever its id changes and
 * leaves when destroyed. Each message is checked against the archive store first: a part already
 * on the site hides all status. A failure shows the failure widgets and arms a repeating retry
 * timer whose interval doubles on each failure in a row. A success hides them, stops the timer and
 * resets the interval.
 */
#include "lists/UiUploadVideoItem.h"

#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "foundation/ArchiveStore.h"
#include "widgets/CheckedConnect.h"
#include "lists/PartProgressRouter.h"
#include "lists/PartRowPaint.h"
#include "server/reports/ReportService.h"
#include "widgets/ElideText.h"

namespace {
const int kTitleWidth = 340;

// QProgressBar::setValue paints at once when the value reaches either end or
// moves far enough; in a window with thousands of rows every such paint
// walks the whole tree. The bar is painted with the next update instead.
void SetProgress(QProgressBar* bar, int percent) {
  if (bar->value() == percent) return;
  // The earlier updates state is restored rather than forced on, so a bar whose updates were
  // already off stays off.
  const bool updates = bar->updatesEnabled();
  bar->setUpdatesEnabled(false);
  bar->setValue(percent);
  bar->setUpdatesEnabled(updates);
}
}  // namespace

UiUploadVideoItem::UiUploadVideoItem(QWidget* parent) : QWidget(parent) {
  // Closing the row deletes it, and the destructor then takes it out of the router.
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(795, 46);
  setAcceptDrops(false);

  index_label_ = new QLabel(this);
  index_label_->setGeometry(5, 10, 28, 28);
  index_label_->setStyleSheet(QStringLiteral(
      "QLabel{border:none;background-image:url(:/ID_ICON_P) center no-repeat;color:#f25d8e;"
      "font-size:12px;}"));
  index_label_->setAlignment(Qt::AlignCenter);

  title_label_ = new QLabel(this);
  title_label_->setTextFormat(Qt::PlainText);
  title_label_->move(43, 16);
  title_label_->setFixedSize(360, 16);
  title_label_->setStyleSheet(QStringLiteral("QLabel{border:none;color:#222222;font-size:12px;}"));

  progress_bar_ = new QProgressBar(this);
  progress_bar_->setGeometry(407, 22, 108, 4);
  progress_bar_->setTextVisible(false);
  progress_bar_->setStyleSheet(QStringLiteral(
      "QProgressBar{border:1px;border-radius:2px;background-color:#ffdce8;}"
      "QProgressBar::chunk{border:1px;border-radius:2px;background:#ff709f;}"));
  progress_bar_->setValue(0);

  status_label_ = new QLabel(this);
  status_label_->setTextFormat(Qt::PlainText);
  status_label_->setGeometry(531, 16, 155, 14);
  status_label_->setStyleSheet(QStringLiteral("QLabel{border:none;color:#6d757a;font-size:12px}"));
  status_label_->hide();

  // The failure widgets and the time label are made when first shown: most
  // rows never need them, and a long list has thousands of rows.

  if (parent) {
    QWidget* main_window = parent->window();
    // A retry reaches the main window's start slot, so it restarts this part's upload like an
    // ordinary start.
    ConnectChecked(this, SIGNAL(sigRetry(qint64)), main_window, SLOT(sltStartItem(qint64)));
    // The window's sigUpdatePartInfo and sigInitStat reach this row through
    // the router once it knows its part (SetVideoInfo).
    router_ = PartProgressRouter::For(main_window);
  }
}

UiUploadVideoItem::~UiUploadVideoItem() {
  // Only a row that registered, with an id of 0 or more, has an entry to remove; the QPointer is
  // null if the router went first.
  if (router_ && video_id_ >= 0) router_->Remove(video_id_, this);
}

void UiUploadVideoItem::MakeStatusWidgets() {
  // All four widgets are made together, so a null failed_label_ means none exist; HideFailure
  // relies on this.
  if (failed_label_) return;
  failed_label_ = new QLabel(tr("upload failed"), this);
  failed_label_->setGeometry(531, 16, 60, 14);
  failed_label_->setStyleSheet(QStringLiteral("QLabel{border:none;color:#99a2aa;font-size:12px}"));
  failed_label_->hide();

  waiting_label_ = new QLabel(tr("waiting to retry"), this);
  waiting_label_->setStyleSheet(QStringLiteral("QLabel{border:none;color:#99a2aa;font-size:12px}"));
  // Polishing first applies the style sheet's font, so sizeHint gives the width the text will
  // really take.
  waiting_label_->ensurePolished();
  waiting_label_->move(591, 16);
  waiting_label_->setFixedSize(waiting_label_->sizeHint().width(), 14);
  waiting_label_->hide();

  time_label_ = new QLabel(this);
  time_label_->setTextFormat(Qt::PlainText);
  // Right edge at 782; wide enough for "-00:00:00" in the fonts we ship with.
  time_label_->setGeometry(703, 16, 79, 14);
  time_label_->setStyleSheet(QStringLiteral("QLabel{border:none;color:#6d757a;font-size:12px;}"));
  time_label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  time_label_->hide();

  retry_button_ = new QPushButton(tr("retry"), this);
  // The button spans 733 to 782, over the time label's right part; the two are never shown
  // together, since a failure hides the time label and a success hides the button.
  retry_button_->setGeometry(733, 16, 49, 14);
  retry_button_->setStyleSheet(QStringLiteral(
      "QPushButton{border:none;background-repeat:no-repeat;font-size:12px;color:#f25d8e}"
      "QPushButton:hover{border:none;background-repeat:no-repeat;font-size:12px;color:#ff85ad}"));
  retry_button_->hide();
  connect(retry_button_, &QPushButton::clicked, this, &UiUploadVideoItem::sltRetry);
}

void UiUploadVideoItem::HideFailure() {
  if (!failed_label_) return;
  failed_label_->hide();
  waiting_label_->hide();
  retry_button_->hide();
  time_label_->hide();
}

QLabel* UiUploadVideoItem::FailedLabel() {
  MakeStatusWidgets();
  return failed_label_;
}

QLabel* UiUploadVideoItem::WaitingLabel() {
  MakeStatusWidgets();
  return waiting_label_;
}

QLabel* UiUploadVideoItem::TimeLabel() {
  MakeStatusWidgets();
  return time_label_;
}

QPushButton* UiUploadVideoItem::RetryButton() {
  MakeStatusWidgets();
  return retry_button_;
}

void UiUploadVideoItem::SetIndex(int index) {
  index_ = index;
  index_label_->setText(QStringLiteral("P%1").arg(index));
  // A row without a part yet, whose id is -1, only changes its label.
  if (video_id_ < 0) return;
  // Only the order changes: a copy written back whole could carry an
  // upload state older than the one the store holds by then.
  ArchiveStore::GetInstance()->ModifyVideoInfo(
      video_id_, [index](videoInfo& part) { part.index_order = index; });
}

void UiUploadVideoItem::SetTitle(const QString& title) {
  title_ = title;
  title_label_->setText(ElideText(title_label_, title, kTitleWidth, Qt::ElideRight));
}

void UiUploadVideoItem::SetVideoInfo(const videoInfo& info) {
  // The router entry moves only when the id changes: the old entry is removed, the new one added,
  // and a negative id is never registered.
  if (router_ && info.upload.id != video_id_) {
    if (video_id_ >= 0) router_->Remove(video_id_, this);
    if (info.upload.id >= 0) router_->Add(info.upload.id, this);
  }
  // The id is set before SetIndex, so the index is written to the store under the new id.
  video_id_ = info.upload.id;
  SetIndex(info.index_order);
  SetTitle(QString::fromStdString(info.eptitle));
  if (info.IsOnSite()) HideStatus();
}

void UiUploadVideoItem::SetPinned(bool pinned) {
  pinned_ = pinned;
  // Pinning also turns the highlight on; unpinning leaves it on until the next leave event.
  hovered_ = pinned;
  update();
}

void UiUploadVideoItem::sltSetTitle(QString title) { SetTitle(title); }

void UiUploadVideoItem::sltRetry() { emit sigRetry(video_id_); }

void UiUploadVideoItem::HideStatus() {
  HideFailure();
  status_label_->hide();
  progress_bar_->hide();
}

QString UiUploadVideoItem::DoneText(int percent) {
  return QString::fromUtf8("已完成%1%， ").arg(percent);
}

void UiUploadVideoItem::sltUpdateInfo(qint64 id, int percent, QString text, bool failed,
                                      QString remaining) {
  if (id != video_id_) return;
  const videoInfo part = ArchiveStore::GetInstance()->GetVideoInfo(id);
  // The store's state wins over the message: a part on the site hides everything, whatever the
  // message says.
  if (part.IsOnSite()) {
    // A failed adding to the site archive has succeeded since.
    if (retry_timer_) retry_timer_->stop();
    HideStatus();
    return;
  }
  SetProgress(progress_bar_, percent);
  if (failed) {
    MakeStatusWidgets();
    status_label_->hide();
    time_label_->hide();
    failed_label_->show();
    waiting_label_->show();
    retry_button_->show();
    // A started timer repeats, so a retry that fails again arrives while it is active and doubles
    // the interval.
    if (!retry_timer_) {
      retry_timer_ = new QTimer(this);
      connect(retry_timer_, &QTimer::timeout, this, &UiUploadVideoItem::sltRetry);
    } else if (retry_timer_->isActive()) {
      // A further failure in a row waits twice as long; after a success
      // (timer stopped, interval reset) the next failure waits the first
      // interval again.
      retry_interval_ = retry_interval_ >= kLastRetryMs / 2 ? kLastRetryMs : retry_interval_ * 2;
    }
    // Example: from 30000 the interval doubles eleven times to 61440000; the next failure in a row
    // sets it to kLastRetryMs, which is not below the limit, so the timer stops and the failure is
    // reported instead of retried.
    if (retry_interval_ < kLastRetryMs) {
      retry_timer_->start(retry_interval_);
    } else {
      retry_timer_->stop();
      ReportService::GetInstance()->AddRecord("uploadtool_upload_finish", "result: failed");
    }
    return;
  }

  HideFailure();  // the time label comes back below while uploading
  if (retry_timer_) {
    retry_timer_->stop();
    retry_interval_ = kFirstRetryMs;
  }
  if (percent == 100) {
    status_label_->setText(tr("upload finished"));
    status_label_->show();
    return;
  }
  QString status = DoneText(percent);
  // A paused part shows no speed, and its time label stays hidden from HideFailure above.
  if (part.upload.paused) {
    status += QString::fromUtf8("暂停中...");
  } else {
    // The speed text is refreshed on the first update and then on every fifth. update_count_ runs
    // 0 to 4 and back to 0, so updates 1 and 6 take a new speed while 2 to 5 repeat the old one.
    if (speed_.isEmpty() || update_count_ == 0) speed_ = text;
    if (++update_count_ == 5) update_count_ = 0;
    status += speed_;
    MakeStatusWidgets();
    time_label_->setText(remaining);
    time_label_->show();
  }
  status_label_->setText(status);
  status_label_->show();
}

void UiUploadVideoItem::sltInitStat(qint64 id, int percent) {
  if (id != video_id_) return;
  const videoInfo part = ArchiveStore::GetInstance()->GetVideoInfo(id);
  if (part.IsOnSite()) {
    HideStatus();
    return;
  }
  HideFailure();
  SetProgress(progress_bar_, percent);
  progress_bar_->show();
  const bool paused = part.upload.paused;
  const bool finished = part.upload.finished;
  // A part that is both paused and finished keeps whatever the status label showed before.
  if (paused && finished) return;
  // Of the other three cases, a running unfinished part gets the percent and a connecting text, a
  // finished one the finished text, and a paused one the percent and the pause text.
  if (!paused && !finished) {
    status_label_->setText(DoneText(percent) + QString::fromUtf8("正在建立连接..."));
  } else if (!paused) {
    status_label_->setText(tr("upload finished"));
  } else {
    status_label_->setText(DoneText(percent) + QString::fromUtf8("暂停中..."));
  }
  status_label_->show();
}

void UiUploadVideoItem::enterEvent(QEvent* event) {
  hovered_ = true;
  update();
  QWidget::enterEvent(event);
}

void UiUploadVideoItem::leaveEvent(QEvent* event) {
  // A pinned row keeps its highlight while its menu is open, even after the mouse leaves.
  if (!pinned_) {
    hovered_ = false;
    update();
  }
  QWidget::leaveEvent(event);
}

void UiUploadVideoItem::paintEvent(QPaintEvent*) { PaintPartRow(this, hovered_); }
