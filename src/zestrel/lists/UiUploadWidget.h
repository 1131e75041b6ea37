// The list body of the uploading page: one archive row per local archive,
// stacked from the top. Its height follows the rows; files dropped on it
// start new archives.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

#include "foundation/ugcInfo.h"

class UiUploadingVideoWidget;

class UiUploadWidget : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 846;
  static constexpr int kMinHeight = 580;
  static constexpr int kFirstTop = 18;
  static constexpr int kLeft = 18;
  // A row starts this far below the last pixel row of the one above.
  static constexpr int kGap = 20;

  // With a parent, connects to the parent's top-level window (the main
  // window): drops and removals go to it, its sigDelArchiveACK comes here.
  explicit UiUploadWidget(QWidget* parent = nullptr);
  ~UiUploadWidget() override;

  UiUploadingVideoWidget* AddArchiveWidget(const ugcInfo& info);
  void CollectVideoIds(std::vector<qint64>& ids) const;
  int GetArchiveCount() const;
  // The row of the site's archive `aid`: its local copy, or the local
  // archive an earlier commit of which the site added under that aid.
  UiUploadingVideoWidget* FindArchiveWidgetByAid(qint64 aid) const;
  void ClearArchiveWidgets();

  // The rows top to bottom.
  std::vector<UiUploadingVideoWidget*> Rows() const;
  // Places every row from the top and sets the body's height: first row at
  // (18, 18), each next one 20 px below the last pixel row of the one
  // above; height 16 + each row's height + 20, and at least 580.
  void Restack();

 signals:
  void sigDelWidget(qint64 archive_id, int rows_left);
  void sigDropToCreate(QString path);
  void sigResize();

 public slots:
  void sltResize(bool grew);
  void sltDelWidget(qint64 archive_id);
  void sltShowScrollWidget(bool expanded);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void Close(UiUploadingVideoWidget* row);

  std::vector<QPointer<UiUploadingVideoWidget>> rows_;
};
