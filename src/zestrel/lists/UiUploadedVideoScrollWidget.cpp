#include "lists/UiUploadedVideoScrollWidget.h"

#include <QAction>
#include <QCursor>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "editor/UiEditVideoDialog.h"
#include "foundation/TaskResult.h"
#include "foundation/ugcInfo.h"
#include "widgets/HeldArchiveNotice.h"
#include "widgets/CheckedConnect.h"
#include "lists/PartEditSender.h"
#include "lists/PartRowChain.h"
#include "lists/PartRowPaint.h"
#include "lists/UiUploadedVideoInfoWidget.h"
#include "lists/UiUploadedVideoItem.h"
#include "platform/Logging.h"
#include "server/endpoints/DelPartionTask.h"
#include "server/endpoints/ModifyVideoIndexTask.h"
#include "server/tasks/TaskMessages.h"
#include "widgets/FileChooser.h"
#include "widgets/SlicedFill.h"
#include "widgets/UiConfirmDialog.h"
#include "widgets/UiMenu.h"

namespace {

constexpr int kListHeight = 53;
const QPoint kAddButtonHome(9, 15);

const char kDragLabelStyle[] =
    "QLabel{border:1px solid #ccd0d7;border-radius:4px;color:#6d757a;font-size:12px;"
    "padding:0 10px 0 10px;background-color:#ffffff}";
const char kMenuStyle[] =
    "QMenu{background:#ffffff;border:1px solid #e3e5ea;border-radius:4px;font-size:12px}"
    "QMenu::item{height:34px;padding-left:28px;border-radius:4px;font-size:12px;background:#ffffff;}"
    "QMenu::item:selected{height:34px;background:#edf2f9;font-size:12px;}"
    "QMenu::icon{height:16px;width:14px;border:0px solid #335EA8;background:transparent;"
    "margin-left:16px;}";

}  // namespace

UiUploadedVideoScrollWidget::UiUploadedVideoScrollWidget(QWidget* parent) : QWidget(parent) {
  setFixedSize(813, kListHeight);

  add_button_ = new QPushButton(this);
  add_button_->setGeometry(QRect(kAddButtonHome, QSize(140, 28)));
  add_button_->setCursor(Qt::PointingHandCursor);
  SetAddPartButtonLook(add_button_);

  drop_line_ = new QLabel(this);
  drop_line_->setFixedSize(792, 2);
  drop_line_->setStyleSheet(QStringLiteral("QLabel{background:#ff709f;}"));
  drop_line_->hide();

  drag_label_ = std::make_unique<QLabel>();
  drag_label_->setWindowFlags(Qt::FramelessWindowHint | Qt::WindowTitleHint);
  drag_label_->setWindowOpacity(0.8);
  drag_label_->setFixedHeight(36);
  drag_label_->setMaximumWidth(340);
  drag_label_->setTextFormat(Qt::PlainText);
  drag_label_->setStyleSheet(QLatin1String(kDragLabelStyle));
  drag_label_->hide();

  chain_ = new PartRowChain(
      this, add_button_, kListHeight, kAddButtonHome,
      [](QWidget* row) { return static_cast<UiUploadedVideoItem*>(row)->Index(); },
      [](QWidget* row, int index) { static_cast<UiUploadedVideoItem*>(row)->SetIndex(index); });
  connect(chain_, &PartRowChain::sigRemoved, this, &UiUploadedVideoScrollWidget::sigDelItem);
  connect(chain_, &PartRowChain::sigMoved, this, &UiUploadedVideoScrollWidget::SendOrder);
  fill_ = new SlicedFill(this, [this] { return BuildPendingRow(); }, kFillSliceMs);

  // Whether the site took an edit or not, the rows show what it holds; a
  // refusal is told by the sender. The title goes into the local archive an
  // earlier commit added the site's archive for (sigSitePartEdited) when the
  // edit is sent, not when it is answered: a client killed before the answer
  // would come back with the old title there, and that archive's next commit
  // would undo the edit the site took.
  edit_sender_ = new PartEditSender(this);
  connect(edit_sender_, &PartEditSender::sigAnswered, this, &UiUploadedVideoScrollWidget::sigReload);

  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this,
          &UiUploadedVideoScrollWidget::sltMenuOpt);
  connect(add_button_, &QPushButton::clicked, this, &UiUploadedVideoScrollWidget::sltAddItem);

  QWidget* main_window = window();
  if (main_window != this) {
    ConnectChecked(this, SIGNAL(sigAddPartToArchive(qint64,QString)), main_window,
                   SLOT(sltAddPartFromUploaded(qint64,QString)));
    ConnectChecked(this, SIGNAL(sigChangeVideo(QString,videoInfo)), main_window,
                   SLOT(sltChangeVideoFromUploaded(QString,videoInfo)));
    ConnectChecked(this, SIGNAL(sigSitePartEdited(qint64,videoInfo)), main_window,
                   SLOT(sltSitePartEdited(qint64,videoInfo)));
    ConnectChecked(this, SIGNAL(sigSitePartDeleted(qint64,QString)), main_window,
                   SLOT(sltSitePartDeleted(qint64,QString)));
    ConnectChecked(this, SIGNAL(sigSitePartKept(qint64,QString)), main_window,
                   SLOT(sltSitePartKept(qint64,QString)));
    ConnectChecked(this, SIGNAL(sigSitePartDeletionAnswered(qint64,QString,bool)),
                   main_window, SLOT(sltSitePartDeletionAnswered(qint64,QString,bool)));
    ConnectChecked(this, SIGNAL(sigSiteOrderChanged(qint64,QStringList)), main_window,
                   SLOT(sltSiteOrderChanged(qint64,QStringList)));
  }
}

UiUploadedVideoScrollWidget::~UiUploadedVideoScrollWidget() = default;

qint64 UiUploadedVideoScrollWidget::Aid() const {
  auto* owner = qobject_cast<UiUploadedVideoInfoWidget*>(parentWidget());
  return owner ? owner->ArchiveInfo().aid : -1;
}

std::string UiUploadedVideoScrollWidget::ArchiveTitle() const {
  auto* owner = qobject_cast<UiUploadedVideoInfoWidget*>(parentWidget());
  return owner ? owner->ArchiveInfo().title : std::string();
}

int UiUploadedVideoScrollWidget::GetItemCount() const { return chain_->Count(); }

UiUploadedVideoItem* UiUploadedVideoScrollWidget::Item(int n) const {
  return static_cast<UiUploadedVideoItem*>(chain_->At(n));
}

UiUploadedVideoItem* UiUploadedVideoScrollWidget::ItemAt(const QPoint& point) const {
  // Only the row's own free area counts: its labels are not the row.
  auto* item = qobject_cast<UiUploadedVideoItem*>(childAt(point));
  return chain_->PositionOf(item) >= 0 ? item : nullptr;
}

UiUploadedVideoItem* UiUploadedVideoScrollWidget::FindByFileName(const std::string& file_name) const {
  for (QWidget* row : chain_->Rows()) {
    auto* item = static_cast<UiUploadedVideoItem*>(row);
    if (item->Part().upload.filename == file_name) return item;
  }
  return nullptr;
}

void UiUploadedVideoScrollWidget::AddVideoItem(const videoInfo& part) {
  FinishFill();
  auto* item = new UiUploadedVideoItem(this);
  item->SetVideoInfo(part);
  chain_->Append(item);
  emit sigAddItem();
}

void UiUploadedVideoScrollWidget::AddVideoItems(const std::vector<videoInfo>& parts) {
  FinishFill();
  pending_.insert(pending_.end(), parts.begin(), parts.end());
  fill_->Start(kRowsAtOnce);
}

bool UiUploadedVideoScrollWidget::BuildPendingRow() {
  if (pending_.empty()) return false;
  const videoInfo part = std::move(pending_.front());
  pending_.pop_front();
  auto* item = new UiUploadedVideoItem(this);
  item->SetVideoInfo(part);
  chain_->Append(item);
  emit sigAddItem();
  return true;
}

void UiUploadedVideoScrollWidget::FinishFill() { fill_->Finish(); }

void UiUploadedVideoScrollWidget::ClearItems() {
  fill_->Stop();
  pending_.clear();
  chain_->Clear();
  current_ = nullptr;
  ResetDrag();
}

std::vector<videoInfo> UiUploadedVideoScrollWidget::CollectVideoInfos() {
  parts_.clear();
  for (QWidget* row : chain_->Rows()) parts_.push_back(static_cast<UiUploadedVideoItem*>(row)->Part());
  parts_.insert(parts_.end(), pending_.begin(), pending_.end());
  return parts_;
}

void UiUploadedVideoScrollWidget::sltAbleToEdit(bool editable) {
  add_button_->setEnabled(editable);
  editable_ = editable;
  disconnect(this, &QWidget::customContextMenuRequested, this,
             &UiUploadedVideoScrollWidget::sltMenuOpt);
  if (editable)
    connect(this, &QWidget::customContextMenuRequested, this,
            &UiUploadedVideoScrollWidget::sltMenuOpt);
  if (!editable) ResetDrag();
}

void UiUploadedVideoScrollWidget::sltAddItem() {
  if (HeldArchiveNotice::RefusedSiteArchive(this, Aid())) return;
  const QString path = FileChooser::GetOpenFileName(this, tr("select file"), QString(),
                                                    tr("Self-defined files(*.mp4 *.flv)"));
  QWidget* owner = parentWidget();
  if (owner && !owner->isHidden()) emit sigAddPartToArchive(Aid(), path);
}

void UiUploadedVideoScrollWidget::sltMenuOpt(const QPoint& point) {
  UiUploadedVideoItem* item = ItemAt(point);
  if (!item) return;
  current_ = item;
  // The row may go while the menu runs (a deletion answer arrives).
  QPointer<UiUploadedVideoItem> row = item;
  row->SetHighlighted(true);
  auto* menu = new UiMenu(this);
  menu->setFixedWidth(112);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->setStyleSheet(QLatin1String(kMenuStyle));
  QAction* edit = menu->addAction(QIcon(QStringLiteral(":/ID_ICON_EDIT")), tr("edit"));
  connect(edit, &QAction::triggered, this, &UiUploadedVideoScrollWidget::sltEditItem);
  QAction* remove = menu->addAction(QIcon(QStringLiteral(":/ID_ICON_DELETE_HOVER")), tr("delete"));
  connect(remove, &QAction::triggered, this, &UiUploadedVideoScrollWidget::sltDelItem);
  menu->Exec(mapToGlobal(QPoint(point.x(), point.y() - 17)));
  menu->close();
  if (row) row->SetHighlighted(false);
}

void UiUploadedVideoScrollWidget::sltEditItem() {
  if (!current_ || HeldArchiveNotice::RefusedSiteArchive(this, Aid())) return;
  auto* dialog = new UiEditVideoDialog(this);
  dialog->SetHeader(Aid(), ArchiveTitle(), current_->IndexLabel()->text());
  dialog->SetVideoInfo(current_->GetVideoId(), current_->Part());
  connect(dialog, &UiEditVideoDialog::sigSetTitle, current_.data(), &UiUploadedVideoItem::sltSetTitle);
  connect(dialog, &UiEditVideoDialog::sigEditVideo, this, &UiUploadedVideoScrollWidget::sltEditVideo);
  dialog->ShowWithMask();
}

void UiUploadedVideoScrollWidget::sltEditVideo(qint64 aid, videoInfo part) {
  edit_sender_->Send(aid, part);
  if (ugcInfo::IsSiteAid(aid)) emit sigSitePartEdited(aid, part);
}

void UiUploadedVideoScrollWidget::sltDelItem() {
  if (!current_ || HeldArchiveNotice::RefusedSiteArchive(this, Aid())) return;
  QPointer<UiUploadedVideoItem> row = current_;
  auto* dialog = new UiConfirmDialog(this);
  dialog->SetText(tr("Are u sure to delete this video?"));
  dialog->SetChoiceText(row->FullTitle());
  dialog->SetButtonTexts(tr("ok"), tr("cancel"));
  // The confirmation is for the row it was asked for.
  connect(dialog, &UiConfirmDialog::sigOk, this, [this, row] {
    if (!row) return;
    current_ = row;
    sltDoDel();
  });
  connect(dialog, &UiConfirmDialog::sigOk, dialog, &QWidget::close);
  connect(dialog, &UiConfirmDialog::sigCancel, dialog, &QWidget::close);
  dialog->ShowDialog();
}

void UiUploadedVideoScrollWidget::sltDoDel() {
  if (!current_ || HeldArchiveNotice::RefusedSiteArchive(this, Aid())) return;
  // The row stays until the site has answered.
  const std::string file_name = current_->Part().upload.filename;
  // A refusal from a site that no longer holds the file (taken out by a
  // commit of the archive's local record meanwhile, or by an earlier
  // deletion) is no refusal of this one: the file is gone, as asked, and
  // the local record keeps the part out.
  StartTask<DelPartionTask>(MessageHandle(), Aid(), file_name, true);
  // The archive's local record (its local copy, the local archive an
  // earlier commit added it for) loses the part as the deletion is sent,
  // not when it is answered: a client that ends before the answer would
  // come back with the part there, and that record's next commit would
  // put the file back on the site.
  if (ugcInfo::IsSiteAid(Aid())) emit sigSitePartDeleted(Aid(), QString::fromStdString(file_name));
}

void UiUploadedVideoScrollWidget::sltChangeVideo() {
  if (!current_ || HeldArchiveNotice::RefusedSiteArchive(this, Aid())) return;
  QPointer<UiUploadedVideoItem> row = current_;
  const QString path = FileChooser::GetOpenFileName(this, tr("select file"), QString(),
                                                    tr("Self-defined files(*.mp4 *.flv)"));
  if (!row) return;
  if (!path.isEmpty()) row->SetTitle(QFileInfo(path).completeBaseName());
  emit sigChangeVideo(path, row->Part());
}

void UiUploadedVideoScrollWidget::SendOrder() {
  const qint64 aid = Aid();
  orders_out_.erase(std::remove_if(orders_out_.begin(), orders_out_.end(),
                                   [](const OrderOut& order) { return order.task.expired(); }),
                    orders_out_.end());
  ++orders_sent_[aid];
  QStringList files;
  for (QWidget* row : chain_->Rows())
    files << QString::fromStdString(static_cast<UiUploadedVideoItem*>(row)->Part().upload.filename);
  orders_out_.push_back(
      {aid, StartTask<ModifyVideoIndexTask>(MessageHandle(), aid, OrdersJson()), files});
  // The order goes into the archive's local record (its local copy, the
  // local archive an earlier commit added it for) as it is sent, not when
  // it is answered: a client that ends before the answer would come back
  // with the old order there, and that record's own order would put it
  // back on the site.
  if (ugcInfo::IsSiteAid(aid)) emit sigSiteOrderChanged(aid, files);
}

bool UiUploadedVideoScrollWidget::OrderSettled(qint64 aid) const {
  // The rows are the shown archive's.
  if (chain_->Reordering() && aid == Aid()) return false;
  return std::none_of(orders_out_.begin(), orders_out_.end(), [aid](const OrderOut& order) {
    return order.aid == aid && !order.task.expired();
  });
}

UiUploadedVideoScrollWidget::OrderStamp UiUploadedVideoScrollWidget::StampOrder(qint64 aid) const {
  OrderStamp stamp;
  stamp.aid = aid;
  const auto sent = orders_sent_.find(aid);
  stamp.sent = sent == orders_sent_.end() ? 0 : sent->second;
  stamp.settled = OrderSettled(aid);
  return stamp;
}

bool UiUploadedVideoScrollWidget::OrderChangedSince(const OrderStamp& stamp) const {
  const OrderStamp now = StampOrder(stamp.aid);
  return !stamp.settled || !now.settled || now.sent != stamp.sent;
}

std::string UiUploadedVideoScrollWidget::OrdersJson() const {
  // The rows are numbered by their places: the indexes the site gave may
  // repeat (a part added at the place of one whose file it replaces, the
  // old one still there), and an order of equal indexes orders nothing.
  nlohmann::ordered_json orders = nlohmann::ordered_json::array();
  int place = 0;
  for (QWidget* row : chain_->Rows()) {
    auto* item = static_cast<UiUploadedVideoItem*>(row);
    nlohmann::ordered_json order;
    order["fn"] = item->Part().upload.filename;
    order["index"] = std::to_string(++place);
    orders.push_back(std::move(order));
  }
  return orders.dump();
}

void UiUploadedVideoScrollWidget::ResetDrag() {
  drag_label_->hide();
  dragging_ = false;
  setCursor(Qt::ArrowCursor);
  drop_line_->hide();
}

void UiUploadedVideoScrollWidget::mousePressEvent(QMouseEvent* event) {
  if (!editable_) return;
  if (event->button() != Qt::LeftButton || chain_->Reordering()) return;
  UiUploadedVideoItem* item = ItemAt(event->pos());
  current_ = item;
  if (!item) return;
  if (HeldArchiveNotice::RefusedSiteArchive(this, Aid())) {
    current_ = nullptr;
    return;
  }
  // A row may be dropped anywhere in the list: all of it is there first.
  FinishFill();
  drag_label_->setText(item->FullTitle());
  drag_label_->adjustSize();
  drag_label_->move(event->globalPos().x() + 5, event->globalPos().y());
  drag_label_->show();
  dragging_ = true;
  setCursor(Qt::SizeAllCursor);
}

void UiUploadedVideoScrollWidget::mouseMoveEvent(QMouseEvent* event) {
  if (!editable_ || !dragging_ || chain_->Reordering()) return;
  drag_label_->move(event->globalPos().x() + 5, event->globalPos().y());
  UiUploadedVideoItem* row = ItemAt(event->pos());
  if (!row || row == current_) return;
  const int wanted = PartRowChain::DropLineY(row, event->pos().y() - row->y());
  if (drop_line_->y() == wanted && !drop_line_->isHidden()) return;
  drop_line_->move(row->x() + 1, wanted);
  drop_line_->show();
}

void UiUploadedVideoScrollWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (!editable_) return;
  if (event->button() == Qt::LeftButton && !chain_->Reordering() && current_ &&
      !HeldArchiveNotice::RefusedSiteArchive(this, Aid())) {
    UiUploadedVideoItem* target = ItemAt(event->pos());
    if (target && target != current_)
      chain_->Move(current_, chain_->DropPosition(current_, target, event->pos().y() - target->y()));
  }
  ResetDrag();
}

void UiUploadedVideoScrollWidget::ShowNotice(const QString& text) {
  auto* dialog = new UiConfirmDialog(this);
  dialog->SetTitle(tr("notify"));
  dialog->SetText(text);
  dialog->ShowDialog();
}

void UiUploadedVideoScrollWidget::OnOrderChanged(const TaskResult* result, qint64 aid,
                                                 const QStringList& /*files*/) {
  if (!result) {
    LOG(WARNING) << "modify video index fail";
  } else if (result->code != 0) {
    emit sigReload();
    auto* dialog = new UiConfirmDialog(this);
    dialog->SetText(tr("change the order error"));
    dialog->ShowDialog();
  }
  if (OrderSettled(aid)) emit sigOrderSettled(aid);
}

void UiUploadedVideoScrollWidget::OnPartDeleted(const TaskResult* result, qint64 aid,
                                                const std::string& file_name) {
  if (!result) {
    LOG(WARNING) << "del partion fail";
    return;
  }
  if (result->code != 0) {
    // Refused: the local record that lost the part as the deletion went
    // takes it back. Without an answer the site may have deleted it.
    if (!result->outcome_unknown && ugcInfo::IsSiteAid(aid))
      emit sigSitePartKept(aid, QString::fromStdString(file_name));
    if (ugcInfo::IsSiteAid(aid))
      emit sigSitePartDeletionAnswered(aid, QString::fromStdString(file_name), false);
    ShowNotice(tr("delete failed"));
    return;
  }
  if (ugcInfo::IsSiteAid(aid))
    emit sigSitePartDeletionAnswered(aid, QString::fromStdString(file_name), true);
  // The row of the part that was deleted, whichever row is current now;
  // none when the list shows another archive by now.
  if (!ugcInfo::IsSiteAid(aid) || aid != Aid()) return;
  // The rows below renumber: all of them are there first.
  FinishFill();
  if (UiUploadedVideoItem* item = FindByFileName(file_name)) {
    if (current_ == item) current_ = nullptr;
    chain_->Remove(item);
  }
}

bool UiUploadedVideoScrollWidget::HandleWindowMessage(UINT message, WPARAM wparam, LPARAM lparam,
                                                      LRESULT* result) {
  const auto* task_result = reinterpret_cast<const TaskResult*>(wparam);
  Task* task = lparam != 0 ? Task::FromLParam(lparam) : nullptr;
  switch (message) {
    case WM_TASK_MODIFY_VIDEO_INDEX: {
      // The order is answered: it no longer waits.
      qint64 aid = -1;
      QStringList files;
      for (auto it = orders_out_.begin(); it != orders_out_.end(); ++it) {
        if (!task || it->task.lock().get() != task) continue;
        aid = it->aid;
        files = it->files;
        orders_out_.erase(it);
        break;
      }
      OnOrderChanged(task_result, aid, files);
      break;
    }
    case WM_TASK_DEL_PARTION: {
      auto* deletion = dynamic_cast<DelPartionTask*>(task);
      OnPartDeleted(task_result, deletion ? deletion->aid() : -1,
                    deletion ? deletion->file_name() : std::string());
      break;
    }
    default:
      return false;
  }
  if (task) task->StopSoon();
  *result = 0;
  return true;
}
