/*
 * Shows previews in a fixed set of twelve tiles, four per row, with the pager centred below them.
 * AddVideo fills and shows the next hidden tile in order, and ClearItems resets and hides all
 * tiles and restarts that count. AdjustLayout then sets the height and pager place from the count.
 * Pager presses come back out as sigShowButtonList.
 */
#include "lists/UiUploadedWidget.h"

#include "lists/UiUploadedVideoPreview.h"
#include "platform/Logging.h"
#include "widgets/UiButtonList.h"

namespace {

constexpr int kGridWidth = 851;
constexpr int kPagerY = 600;

}  // namespace

UiUploadedWidget::UiUploadedWidget(QWidget* parent) : QWidget(parent) {
  pager_ = new UiButtonList(12, this);
  pager_->hide();
  pager_->move((kGridWidth - pager_->width()) / 2, kPagerY);
  connect(pager_, &UiButtonList::sigBtnPressed, this, &UiUploadedWidget::sltChangeBtnPos);
  connect(this, &UiUploadedWidget::sigToFirstBtn, pager_, &UiButtonList::sltToFirstBtn);

  for (int i = 0; i < kTiles; ++i) {
    auto* tile = new UiUploadedVideoPreview(this);
    connect(tile, &UiUploadedVideoPreview::sigEditInfo, this, &UiUploadedWidget::sigEditInfo);
    tile->hide();
    tiles_.push_back(tile);
  }
  PlaceItems();
}

UiUploadedWidget::~UiUploadedWidget() = default;

void UiUploadedWidget::PlaceItems() {
  // Columns are 200 px apart and rows 192 px apart: tile 5 lands in column 1, row 1, at (245,
  // 222).
  for (int i = 0; i < kTiles; ++i) tiles_[i]->move(45 + (i % 4) * 200, 30 + (i / 4) * 192);
}

void UiUploadedWidget::PlaceButtonList() {
  pager_->move((width() - pager_->width()) / 2, height() - pager_->height() - 30);
}

bool UiUploadedWidget::AddVideo(const PresentationInfo& info) {
  LOG(INFO) << "add video start";
  if (shown_ < kTiles) {
    tiles_[shown_]->SetInfo(info);
    tiles_[shown_]->show();
    ++shown_;
  }
  LOG(INFO) << "add video end";
  return true;
}

void UiUploadedWidget::ClearItems() {
  for (UiUploadedVideoPreview* tile : tiles_) {
    tile->ResetInfo(PresentationInfo());
    tile->hide();
  }
  shown_ = 0;
  LOG(INFO) << "clear all item";
}

void UiUploadedWidget::AdjustLayout() {
  // Over eight tiles needs a third row, so the pager is shown at y 600 and the widget grows to
  // 655.
  if (shown_ > 8) {
    pager_->move(pager_->x(), kPagerY);
    pager_->show();
    setFixedHeight(655);
  } else {
    setFixedHeight(580);
    PlaceButtonList();
  }
}

void UiUploadedWidget::sltChangeBtnNum(int pages) {
  // For one page or none the pager hides, though one page still sets its count.
  if (pages <= 1) {
    if (pages == 1) pager_->SetPageCount(1);
    pager_->hide();
    return;
  }
  pager_->SetPageCount(pages);
  PlaceButtonList();
}

void UiUploadedWidget::sltChangeBtnPos(int page) {
  PlaceButtonList();
  emit sigShowButtonList(page);
}
