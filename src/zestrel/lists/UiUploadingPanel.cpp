#include "lists/UiUploadingPanel.h"

#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>

#include "lists/UiUploadWidget.h"

UiUploadingPanel::UiUploadingPanel(QWidget* parent) : QWidget(parent) {
  body_ = new UiUploadWidget(this);

  scroll_area_ = new QScrollArea(this);
  scroll_area_->setFrameShape(QFrame::NoFrame);
  scroll_area_->setFixedWidth(UiUploadWidget::kWidth);
  scroll_area_->setStyleSheet(QStringLiteral(
      "QScrollBar:vertical{border:none;}"
      "QScrollBar:vertical{width:8px;border:none;margin:0px,0px,0px,0px;padding-top:0px;"
      "padding-bottom:0px;}"
      "QScrollBar::handle:vertical{background:#AFAFAF;border:none;border-radius:3px;"
      "min-height:20px;max-height:180px}"
      "QScrollBar::handle:vertical:hover{background:#BFBFBF;border:none;}"
      "QScrollBar::up-arrow:vertical{width:0px;height:0px;border:none;}"
      "QScrollBar::down-arrow:vertical{width:0px;height:0px;border:none;}"));
  scroll_area_->viewport()->setStyleSheet(QStringLiteral("background-color:transparent;"));
  scroll_area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroll_area_->setMinimumHeight(586);
  scroll_area_->setWidget(body_);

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

UiUploadingVideoWidget* UiUploadingPanel::FindArchiveWidgetByAid(int aid) const {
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
