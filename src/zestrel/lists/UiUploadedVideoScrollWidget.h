// The parts of the submitted archive shown in the details view, one row per
// part, with an "add" button below the last. Part edits, deletions and new
// orders go to the site directly; a new part goes to the main window, which
// uploads it and adds it to the archive.
#pragma once

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

#include "foundation/videoInfo.h"
#include "lists/UiUploadedVideoItem.h"
#include "platform/MessageReceiver.h"

class ListRowAnimation;
class QLabel;
class QPushButton;
struct TaskResult;

class UiUploadedVideoScrollWidget : public QWidget, public MessageReceiver {
  Q_OBJECT
 public:
  explicit UiUploadedVideoScrollWidget(QWidget* parent = nullptr);
  ~UiUploadedVideoScrollWidget() override;

  // Appends a row for the part; the list and the add button move 48 px.
  void AddVideoItem(const videoInfo& part);
  // Removes every row and stops a running animation.
  void ClearItems();
  // Copies of the rows' parts, first to last.
  std::vector<videoInfo> CollectVideoInfos();

  int GetItemCount() const;
  // The n-th row (0: the first), null when there is none.
  UiUploadedVideoItem* Item(int n) const;
  UiUploadedVideoItem* CurrentItem() const { return current_; }
  QPushButton* AddButton() const { return add_button_; }
  QLabel* DragLabel() const { return drag_label_.get(); }
  QLabel* DropLine() const { return drop_line_; }
  ListRowAnimation* Animation() const { return animation_; }
  bool IsEditable() const { return editable_; }

  bool HandleWindowMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;

 signals:
  void sigAddItem();
  void sigDelItem();
  void sigAddPartToArchive(int aid, QString path);
  void sigChangeVideo(QString path, videoInfo part);
  void sigReload();
  void sigDeleteVideo(qint64 id);

 public slots:
  void sltAbleToEdit(bool editable);
  void sltAddItem();
  void sltDelItem();
  void sltDoDel();
  void sltMenuOpt(const QPoint& point);
  void sltChangeVideo();
  void sltEditItem();
  void sltEditVideo(int aid, videoInfo part);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // The archive's aid and title, from the details widget holding the list.
  int Aid() const;
  std::string ArchiveTitle() const;
  UiUploadedVideoItem* LastItem() const;
  // The part row that is the deepest visible child at the point.
  UiUploadedVideoItem* ItemAt(const QPoint& point) const;
  UiUploadedVideoItem* FindByFileName(const std::string& file_name) const;
  void Unlink(UiUploadedVideoItem* item);
  void ResetDrag();
  // Takes the row out and closes the gap with the removal animation.
  void RemoveItem(UiUploadedVideoItem* item);
  // The reorder animation towards target_, then the new order to the site.
  void StartReorder();
  void FinishReorder();
  // The rows' order as the site takes it: [{"fn":..., "index":"1"}, ...].
  std::string OrdersJson() const;

  void OnPartEdited(const TaskResult* result);
  void OnOrderChanged(const TaskResult* result);
  void OnPartDeleted(const TaskResult* result, int aid, const std::string& file_name);
  void ShowNotice(const QString& text);

  QPushButton* add_button_ = nullptr;
  UiUploadedVideoItem* head_ = nullptr;
  QPointer<UiUploadedVideoItem> current_;
  QPointer<UiUploadedVideoItem> target_;
  bool dragging_ = false;
  std::unique_ptr<QLabel> drag_label_;
  QLabel* drop_line_ = nullptr;
  ListRowAnimation* animation_ = nullptr;
  QPoint destination_;
  bool moving_down_ = false;
  bool removing_ = false;
  int pending_index_ = 1;
  qint64 archive_id_ = -1;
  bool editable_ = true;
  bool interaction_enabled_ = true;
  std::vector<videoInfo> parts_;
};
