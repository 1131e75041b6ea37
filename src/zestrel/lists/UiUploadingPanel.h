// The uploading page: the list body of local archives in a vertically
// scrolling area over the page picture. It forwards the main window's
// operations to the body and scrolls to the bottom when a row's file count
// changes.
#pragma once

#include <QPixmap>
#include <QWidget>

#include <vector>

#include "foundation/ugcInfo.h"

class QScrollArea;
class UiUploadWidget;
class UiUploadingVideoWidget;

class UiUploadingPanel : public QWidget {
  Q_OBJECT
 public:
  // Create it inside the main window: the body connects to it.
  explicit UiUploadingPanel(QWidget* parent = nullptr);
  ~UiUploadingPanel() override;

  UiUploadingVideoWidget* AddArchiveWidget(const ugcInfo& info);
  void CollectVideoIds(std::vector<qint64>& ids) const;
  int GetArchiveCount() const;
  UiUploadingVideoWidget* FindArchiveWidgetByAid(qint64 aid) const;
  void ClearArchiveWidgets();

  UiUploadWidget* Body() const { return body_; }
  QScrollArea* ScrollArea() const { return scroll_area_; }

 public slots:
  void sltScrollToBottom();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QScrollArea* scroll_area_ = nullptr;
  UiUploadWidget* body_ = nullptr;
  QPixmap background_;  // the page picture, read at the first paint
};
