// The parts of the submitted archive shown in the details view, one row per
// part, with an "add" button below the last. Part edits, deletions and new
// orders go to the site directly, and what the site took is told to the
// main window (a local archive may hold the same parts); a new part goes to
// the main window, which uploads it and adds it to the archive.
#pragma once

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "foundation/videoInfo.h"
#include "lists/UiUploadedVideoItem.h"
#include "platform/MessageReceiver.h"

class PartEditSender;
class PartRowChain;
class QLabel;
class QPushButton;
class SlicedFill;
class Task;
struct TaskResult;

class UiUploadedVideoScrollWidget : public QWidget, public MessageReceiver {
  Q_OBJECT
 public:
  explicit UiUploadedVideoScrollWidget(QWidget* parent = nullptr);
  ~UiUploadedVideoScrollWidget() override;

  // The first rows of a long list are built at once, the others in slices
  // of about kFillSliceMs between events, so the window keeps answering
  // while the list fills.
  static constexpr int kRowsAtOnce = 12;
  static constexpr int kFillSliceMs = 16;

  // Appends a row for the part (after the rows still to be built); the list
  // and the add button move 48 px.
  void AddVideoItem(const videoInfo& part);
  // Appends rows for the parts: kRowsAtOnce now, the others in slices.
  void AddVideoItems(const std::vector<videoInfo>& parts);
  // Removes every row (and drops those still to be built) and stops a
  // running animation.
  void ClearItems();
  // Copies of the parts, first to last, whether their rows are built yet or
  // not.
  std::vector<videoInfo> CollectVideoInfos();
  // Parts whose rows are still to be built.
  int PendingCount() const { return static_cast<int>(pending_.size()); }

  int GetItemCount() const;
  // The n-th row (0: the first), null when there is none.
  UiUploadedVideoItem* Item(int n) const;
  UiUploadedVideoItem* CurrentItem() const { return current_; }
  QPushButton* AddButton() const { return add_button_; }
  QLabel* DragLabel() const { return drag_label_.get(); }
  QLabel* DropLine() const { return drop_line_; }
  PartRowChain* Chain() const { return chain_; }
  bool IsEditable() const { return editable_; }

  // What a view of an archive asked now can tell of its part order: the
  // orders sent for the archive so far, and whether the site had the order
  // the rows show (no slide ran, no order waited for its answer).
  struct OrderStamp {
    qint64 aid = -1;
    int sent = 0;
    bool settled = false;
  };
  OrderStamp StampOrder(qint64 aid) const;
  // Whether the site has answered every part order of the archive that the
  // user made here: none slides into place, none waits for its answer.
  bool OrderSettled(qint64 aid) const;
  // Whether a view asked at the stamp may hold an order older than the
  // user's: the user reordered the parts since, or was reordering then.
  bool OrderChangedSince(const OrderStamp& stamp) const;

  bool HandleWindowMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;

 signals:
  void sigAddItem();
  void sigDelItem();
  void sigAddPartToArchive(qint64 aid, QString path);
  void sigChangeVideo(QString path, videoInfo part);
  void sigReload();
  void sigDeleteVideo(qint64 id);
  // The last part order sent for the archive has been answered.
  void sigOrderSettled(qint64 aid);
  // The site took the new title and description of the archive's part.
  void sigSitePartEdited(qint64 aid, videoInfo part);
  // The deletion of the archive's part of that server file name went to
  // the site.
  void sigSitePartDeleted(qint64 aid, QString file_name);
  // The site refused that deletion: its archive still holds the file.
  void sigSitePartKept(qint64 aid, QString file_name);
  // That deletion has its answer (after sigSitePartKept when refused; also
  // when the answer was lost on the way): it is no longer on its way.
  // `taken`: the site said it deleted the file.
  void sigSitePartDeletionAnswered(qint64 aid, QString file_name, bool taken);
  // The archive's part order went to the site (server file names, first
  // to last).
  void sigSiteOrderChanged(qint64 aid, QStringList file_names);

 public slots:
  void sltAbleToEdit(bool editable);
  void sltAddItem();
  void sltDelItem();
  void sltDoDel();
  void sltMenuOpt(const QPoint& point);
  void sltChangeVideo();
  void sltEditItem();
  void sltEditVideo(qint64 aid, videoInfo part);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // The archive's aid and title, from the details widget holding the list.
  qint64 Aid() const;
  std::string ArchiveTitle() const;
  // The part row that is the deepest visible child at the point.
  UiUploadedVideoItem* ItemAt(const QPoint& point) const;
  UiUploadedVideoItem* FindByFileName(const std::string& file_name) const;
  void ResetDrag();
  // Builds the next waiting row; false when none waits.
  bool BuildPendingRow();
  // Builds every waiting row now: a deletion or a reorder needs them all.
  void FinishFill();
  // Sends the rows' order to the site (after a reorder animation).
  void SendOrder();
  // The rows' order as the site takes it: [{"fn":..., "index":"1"}, ...],
  // numbered by place.
  std::string OrdersJson() const;

  void OnOrderChanged(const TaskResult* result, qint64 aid, const QStringList& files);
  void OnPartDeleted(const TaskResult* result, qint64 aid, const std::string& file_name);
  void ShowNotice(const QString& text);

  QPushButton* add_button_ = nullptr;
  // The rows in order, and their one animation.
  PartRowChain* chain_ = nullptr;
  PartEditSender* edit_sender_ = nullptr;
  QPointer<UiUploadedVideoItem> current_;
  bool dragging_ = false;
  std::unique_ptr<QLabel> drag_label_;
  QLabel* drop_line_ = nullptr;
  bool editable_ = true;
  std::vector<videoInfo> parts_;
  std::deque<videoInfo> pending_;
  SlicedFill* fill_ = nullptr;
  // The part orders on their way to the site, with their archives (an
  // order whose task ended without an answer counts as answered), and the
  // orders sent per archive.
  struct OrderOut {
    qint64 aid;
    std::weak_ptr<Task> task;
    QStringList files;  // the parts' server file names, first to last
  };
  std::vector<OrderOut> orders_out_;
  std::map<qint64, int> orders_sent_;
};
