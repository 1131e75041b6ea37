// The grid of the submitted-archives page: up to twelve reusable cover
// tiles in four columns and the page pager below them.
#pragma once

#include <QWidget>

#include <vector>

#include "foundation/PresentationInfo.h"

class UiButtonList;
class UiUploadedVideoPreview;

class UiUploadedWidget : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kTiles = 12;

  explicit UiUploadedWidget(QWidget* parent = nullptr);
  ~UiUploadedWidget() override;

  // Fills the next free tile; a record beyond the twelfth is dropped.
  // Always true.
  bool AddVideo(const PresentationInfo& info);
  // Empties and hides every tile.
  void ClearItems();
  int GetItemCount() const { return shown_; }
  // Height and pager place for the tiles added since ClearItems.
  void AdjustLayout();

  UiButtonList* Pager() const { return pager_; }
  UiUploadedVideoPreview* Tile(int i) const { return tiles_[i]; }

 signals:
  void sigEditInfo(PresentationInfo info);
  void sigShowButtonList(int page);
  void sigRefresh();
  void sigToFirstBtn();

 public slots:
  void sltChangeBtnNum(int pages);
  void sltChangeBtnPos(int page);

 private:
  void PlaceItems();
  void PlaceButtonList();

  UiButtonList* pager_ = nullptr;
  std::vector<UiUploadedVideoPreview*> tiles_;
  int shown_ = 0;
};
