#include "lists/UiUploadingPanel.h"

#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>

#include "lists/ThinScrollArea.h"
#include "lists/UiUploadWidget.h"

UiUploadingPanel::UiUploadingPanel(QWidget* parent) : QWidget(parent) {
  body_ = new UiUploadWidget(this);

  scroll_area_ = MakeThinScrollArea(this, UiUploadWidget::kWidth, 586, body_);

  connect(body_, &UiUploadWidget::sigResize, this, &UiUploadingPanel::sltScrollToBottom);
}

UiUploadingPanel::~UiUploadingPanel() = default;

UiUploadingVideoWidget* UiUploadingPanel::AddArchiveWidget(const ugcInfo& info) {
  return body_->AddArchiveWidget(info);
}

void UiUploadingPanel::CollectVideoIds(std::vector<qint64>& ids) const {
  body_->CollectVideoIds(ids);
}

int UiUploadingPanel::GetArchiveCount() const { return body_->GetArchiveCount(); }

UiUploadingVideoWidget* UiUploadingPanel::FindArchiveWidgetByAid(qint64 aid) const {
  return body_->FindArchiveWidgetByAid(aid);
}

void UiUploadingPanel::ClearArchiveWidgets() { body_->ClearArchiveWidgets(); }

void UiUploadingPanel::sltScrollToBottom() {
  QScrollBar* bar = scroll_area_->verticalScrollBar();
  bar->setSliderPosition(bar->maximum());
}

void UiUploadingPanel::paintEvent(QPaintEvent*) {
  // The page is repainted behind its rows many times a second while files
  // upload: the picture is read from the resources once, not looked up (file
  // name, time stamp, cache) at every paint.
  if (background_.isNull()) background_ = QPixmap(QStringLiteral(":/ID_BG_ARCHIVE_LIST"));
  QPainter painter(this);
  painter.drawPixmap(rect(), background_);
}
