// The files (parts) of one local archive inside its uploading row: one
// UiUploadVideoItem per part, 48 px apart, and an "add" button below the
// last. A right click opens pause or start, edit and delete; a file dragged
// to another place changes the parts' order at once. Adding, pausing,
// starting and deleting are asked of the main window by signals. A part
// edit is stored, or, for a part the site has, sent to the site.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

#include "foundation/videoInfo.h"

class PartEditSender;
class PartRowChain;
class QLabel;
class QPushButton;
class UiUploadVideoItem;

class UiUploadVideoScrollWidget : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kBaseHeight = 53;

  // With a parent, connects to the parent's top-level window (the main
  // window): the add, delete, pause, start and replace requests, and its
  // sigAddPartACK and sigDelItem answers.
  explicit UiUploadVideoScrollWidget(QWidget* parent = nullptr);
  ~UiUploadVideoScrollWidget() override;

  void SetArchiveId(qint64 id) { archive_id_ = id; }
  qint64 GetArchiveId() const { return archive_id_; }
  void AddVideoItem(const videoInfo& info);
  int GetItemCount() const;
  void CollectVideoIds(std::vector<qint64>& ids) const;
  // Asks the main window to add the file as a new part of this archive.
  void AddDroppedFile(const QString& path);
  // The title shown for the part (after it was given another file).
  void SetVideoTitle(qint64 id, const QString& title);
  // Takes the part's row away; the part has left the store already.
  void RemoveVideoItem(qint64 id);
  // Puts the rows of these parts in this order, at once (the others after
  // them); their "P" numbers and stored places follow.
  void ShowOrder(const std::vector<qint64>& ids);
  // The list's height once its animation has ended.
  int SettledHeight() const;

  // For tests and pictures.
  std::vector<UiUploadVideoItem*> Items() const;
  PartRowChain* Chain() const { return chain_; }
  QPushButton* AddButton() const { return add_button_; }
  // Made at the first drag; these make them (hidden) when asked for before.
  QLabel* DropLine();
  QLabel* DragLabel();

 signals:
  void sigAddItem();
  void sigDelItem();
  void sigAddPartToArchive(qint64 archive_id, QString path);
  void sigDeleteVideo(qint64 id);
  void sigPauseVideo(qint64 id);
  void sigStartVideo(qint64 id);
  void sigChangeVideo(QString path, qint64 id);

 public slots:
  void sltAddItem();
  void sltEditItem();
  void sltDelItem();
  void sltDoDel();
  void sltMenuOpt(const QPoint& point);
  void sltDoPause();
  void sltDoStart();
  void sltChangeVideo();
  void sltAddPartACK(qint64 archive_id, videoInfo info);
  void sltDelItem(qint64 id);
  // Sends the edit of a part the site has; the answer updates the stored
  // copy, or puts the row's title back and tells the user.
  void sltEditVideo(qint64 aid, videoInfo part);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void MakeDragWidgets();
  // Writes the rows' parts, numbered as the rows are now.
  void SaveNumbers();
  // No row is dragged any more: the drag label and the drop line hide.
  void EndDrag();
  UiUploadVideoItem* ItemAt(const QPoint& point) const;
  void Delete(UiUploadVideoItem* item);
  bool ParentShown() const;
  void OnPartEdited(bool accepted, const videoInfo& sent);

  QPushButton* add_button_ = nullptr;
  PartRowChain* chain_ = nullptr;
  QPointer<UiUploadVideoItem> current_;
  bool dragging_ = false;
  std::unique_ptr<QLabel> drag_label_;
  QLabel* drop_line_ = nullptr;
  qint64 archive_id_ = -1;
  // Made at the first edit of a part the site has.
  PartEditSender* edit_sender_ = nullptr;
};
