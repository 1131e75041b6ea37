#include "lists/UiUploadVideoScrollWidget.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "editor/UiEditVideoDialog.h"
#include "foundation/ArchiveStore.h"
#include "widgets/CheckedConnect.h"
#include "lists/PartEditSender.h"
#include "lists/PartRowChain.h"
#include "lists/PartRowPaint.h"
#include "lists/UiUploadVideoItem.h"
#include "widgets/FileChooser.h"
#include "widgets/HeldArchiveNotice.h"
#include "widgets/UiConfirmDialog.h"
#include "widgets/UiMenu.h"

namespace {
const QPoint kAddButtonHome(9, 15);

UiUploadVideoItem* AsItem(QWidget* row) { return static_cast<UiUploadVideoItem*>(row); }
}  // namespace

UiUploadVideoScrollWidget::UiUploadVideoScrollWidget(QWidget* parent) : QWidget(parent) {
  setFixedSize(813, kBaseHeight);

  auto* separator = new QLabel(this);
  separator->setGeometry(15, 1, 778, 1);
  separator->setStyleSheet(
      QStringLiteral("QLabel{border:none;border-top:1px solid #dddfe4;min-width:778px;}"));

  add_button_ = new QPushButton(this);
  add_button_->setGeometry(kAddButtonHome.x(), kAddButtonHome.y(), 140, 28);
  SetAddPartButtonLook(add_button_);
  connect(add_button_, &QPushButton::clicked, this, &UiUploadVideoScrollWidget::sltAddItem);

  chain_ = new PartRowChain(
      this, add_button_, kBaseHeight, kAddButtonHome,
      [](QWidget* row) { return AsItem(row)->GetIndex(); },
      [](QWidget* row, int index) { AsItem(row)->SetIndex(index); });
  connect(chain_, &PartRowChain::sigRemoved, this, &UiUploadVideoScrollWidget::sigDelItem);

  // The drop line and the drag label are made at the first drag.

  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this,
          &UiUploadVideoScrollWidget::sltMenuOpt);

  if (parent) {
    QWidget* main_window = parent->window();
    ConnectChecked(this, SIGNAL(sigAddPartToArchive(qint64, QString)), main_window,
                   SLOT(sltAddPartToArchive(qint64, QString)));
    ConnectChecked(main_window, SIGNAL(sigAddPartACK(qint64, videoInfo)), this,
                   SLOT(sltAddPartACK(qint64, videoInfo)));
    ConnectChecked(main_window, SIGNAL(sigDelItem(qint64)), this, SLOT(sltDelItem(qint64)));
    ConnectChecked(this, SIGNAL(sigDeleteVideo(qint64)), main_window, SLOT(sltDeleteItem(qint64)));
    ConnectChecked(this, SIGNAL(sigPauseVideo(qint64)), main_window, SLOT(sltPauseItem(qint64)));
    ConnectChecked(this, SIGNAL(sigStartVideo(qint64)), main_window, SLOT(sltStartItem(qint64)));
    ConnectChecked(this, SIGNAL(sigChangeVideo(QString, qint64)), main_window,
                   SLOT(sltChangeVideo(QString, qint64)));
  }
}

UiUploadVideoScrollWidget::~UiUploadVideoScrollWidget() = default;

void UiUploadVideoScrollWidget::AddVideoItem(const videoInfo& info) {
  auto* item = new UiUploadVideoItem(this);
  item->SetVideoInfo(info);
  chain_->Append(item);
  emit sigAddItem();
}

int UiUploadVideoScrollWidget::GetItemCount() const { return chain_->Count(); }

int UiUploadVideoScrollWidget::SettledHeight() const { return chain_->SettledHeight(); }

std::vector<UiUploadVideoItem*> UiUploadVideoScrollWidget::Items() const {
  std::vector<UiUploadVideoItem*> items;
  for (QWidget* row : chain_->Rows()) items.push_back(AsItem(row));
  return items;
}

void UiUploadVideoScrollWidget::CollectVideoIds(std::vector<qint64>& ids) const {
  for (UiUploadVideoItem* item : Items()) ids.push_back(item->GetVideoId());
}

bool UiUploadVideoScrollWidget::ParentShown() const {
  return parentWidget() && !parentWidget()->isHidden();
}

void UiUploadVideoScrollWidget::AddDroppedFile(const QString& path) {
  if (!ParentShown() || HeldArchiveNotice::Refused(this, archive_id_)) return;
  emit sigAddPartToArchive(archive_id_, path);
}

void UiUploadVideoScrollWidget::sltAddItem() {
  if (HeldArchiveNotice::Refused(this, archive_id_)) return;
  QPointer<UiUploadVideoScrollWidget> self(this);
  QPointer<QWidget> top(window());
  const QString path = FileChooser::GetOpenFileName(this, tr("select file"), QString(),
                                                    tr("Self-defined files(*.mp4 *.flv)"));
  // The dialog runs its own event loop: the archive may have been committed
  // (and its row removed) or a request for it may have left meanwhile.
  if (!self || !ParentShown()) {
    if (!path.isEmpty()) HeldArchiveNotice::FileNotAdded(top);
    return;
  }
  // A cancelled dialog is passed on as an empty path, which adds nothing.
  if (!path.isEmpty() && HeldArchiveNotice::Refused(this, archive_id_)) return;
  emit sigAddPartToArchive(archive_id_, path);
}

void UiUploadVideoScrollWidget::SetVideoTitle(qint64 id, const QString& title) {
  for (UiUploadVideoItem* item : Items())
    if (item->GetVideoId() == id) item->SetTitle(title);
}

void UiUploadVideoScrollWidget::RemoveVideoItem(qint64 id) {
  for (UiUploadVideoItem* item : Items()) {
    if (item->GetVideoId() != id || chain_->PositionOf(item) < 0) continue;
    if (current_ == item) current_ = nullptr;
    chain_->Remove(item);
    return;
  }
}

void UiUploadVideoScrollWidget::ShowOrder(const std::vector<qint64>& ids) {
  chain_->Finish();
  int place = 0;
  for (qint64 id : ids) {
    for (QWidget* row : chain_->Rows()) {
      if (AsItem(row)->GetVideoId() != id) continue;
      if (chain_->Move(row, place)) chain_->Finish();
      ++place;
      break;
    }
  }
}

void UiUploadVideoScrollWidget::sltAddPartACK(qint64 archive_id, videoInfo info) {
  if (archive_id == archive_id_) AddVideoItem(info);
}

UiUploadVideoItem* UiUploadVideoScrollWidget::ItemAt(const QPoint& point) const {
  return AsItem(chain_->RowAt(point));
}

void UiUploadVideoScrollWidget::sltMenuOpt(const QPoint& point) {
  QPointer<UiUploadVideoItem> item = ItemAt(point);
  if (!item) return;
  // A menu opened in the middle of a drag ends it: the row it is for is not
  // the dragged one, and the release after it drops nothing.
  EndDrag();
  current_ = item;
  item->SetPinned(true);

  auto* menu = new UiMenu(this);
  menu->setFixedWidth(112);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->setStyleSheet(QStringLiteral(
      "QMenu{background:#ffffff;border:1px solid #e3e5ea;border-radius:4px;font-size:12px}"
      "QMenu::item{height:34px;padding-left:28px;border-radius:4px;font-size:12px;"
      "background:#ffffff;}"
      "QMenu::item:selected{height:34px;background:#edf2f9;font-size:12px;}"
      "QMenu::icon{height:16px;width:14px;border:0px solid #335EA8;background:transparent;"
      "margin-left:16px;}"));
  const videoInfo part = ArchiveStore::GetInstance()->GetVideoInfo(item->GetVideoId());
  const bool finished = part.upload.finished;
  if (!finished) {
    if (part.upload.paused) {
      connect(menu->addAction(QIcon(QStringLiteral(":/ID_ICON_START_NORMAL")), tr("start")),
              &QAction::triggered, this, &UiUploadVideoScrollWidget::sltDoStart);
    } else {
      connect(menu->addAction(QIcon(QStringLiteral(":/ID_ICON_PAUSE_NORMAL")), tr("pause")),
              &QAction::triggered, this, &UiUploadVideoScrollWidget::sltDoPause);
    }
  }
  connect(menu->addAction(QIcon(QStringLiteral(":/ID_ICON_EDIT")), tr("edit")),
          &QAction::triggered, this, &UiUploadVideoScrollWidget::sltEditItem);
  connect(menu->addAction(QIcon(QStringLiteral(":/ID_ICON_DELETE_HOVER")), tr("delete")),
          &QAction::triggered, this, qOverload<>(&UiUploadVideoScrollWidget::sltDelItem));

  // The menu runs its own event loop: the row, the menu and this list may
  // all be gone when it returns.
  QPointer<UiUploadVideoScrollWidget> self(this);
  QPointer<UiMenu> guarded_menu(menu);
  menu->Exec(mapToGlobal(QPoint(point.x(), point.y() - (finished ? 34 : 68))));
  if (guarded_menu) guarded_menu->close();
  if (!self) return;
  if (item) item->SetPinned(false);
}

void UiUploadVideoScrollWidget::sltDoPause() {
  if (current_) emit sigPauseVideo(current_->GetVideoId());
}

void UiUploadVideoScrollWidget::sltDoStart() {
  if (current_) emit sigStartVideo(current_->GetVideoId());
}

void UiUploadVideoScrollWidget::sltEditItem() {
  if (!current_ || HeldArchiveNotice::Refused(this, archive_id_)) return;
  UiUploadVideoItem* item = current_;
  ArchiveStore* store = ArchiveStore::GetInstance();
  const videoInfo part = store->GetVideoInfo(item->GetVideoId());
  const ugcInfo archive = store->GetUgcInfo(part.tree_id);
  auto* dialog = new UiEditVideoDialog(this);
  dialog->SetHeader(archive.aid, archive.title, item->IndexLabel()->text());
  dialog->SetVideoInfo(item->GetVideoId(), part);
  connect(dialog, &UiEditVideoDialog::sigSetTitle, item, &UiUploadVideoItem::sltSetTitle);
  // A part the site has already (one of a submitted archive's local copy)
  // is changed on the site.
  connect(dialog, &UiEditVideoDialog::sigEditVideo, this, &UiUploadVideoScrollWidget::sltEditVideo);
  dialog->ShowWithMask();
}

void UiUploadVideoScrollWidget::sltEditVideo(qint64 aid, videoInfo part) {
  if (!edit_sender_) {
    // The window's, not the list's: a local copy's part order may take the
    // copy's row (and this list) away before the answer, and a refusal is
    // still told. One sender serves every list of the window.
    QWidget* owner = window();
    edit_sender_ = owner->findChild<PartEditSender*>(QString(), Qt::FindDirectChildrenOnly);
    if (!edit_sender_) edit_sender_ = new PartEditSender(owner);
    connect(edit_sender_, &PartEditSender::sigAnswered, this,
            &UiUploadVideoScrollWidget::OnPartEdited);
  }
  edit_sender_->Send(aid, part);
}

void UiUploadVideoScrollWidget::OnPartEdited(bool accepted, const videoInfo& sent) {
  // The stored copy mirrors the site. Only the part that was sent: the same
  // local id may name another part by now (its archive closed, another
  // user's store loaded).
  ArchiveStore* store = ArchiveStore::GetInstance();
  const videoInfo stored = store->GetVideoInfo(sent.upload.id);
  if (stored.upload.id < 0 || stored.upload.id != sent.upload.id ||
      stored.tree_id != sent.tree_id || stored.upload.filename != sent.upload.filename)
    return;
  std::string title = stored.eptitle;
  if (accepted) {
    title = sent.eptitle;
    store->ModifyVideoInfo(sent.upload.id, [&](videoInfo& part) {
      part.eptitle = sent.eptitle;
      part.description = sent.description;
    });
  }
  // The row shows the title the site holds now: a refused edit's answer may
  // come before or after that of a later edit.
  for (UiUploadVideoItem* item : Items()) {
    if (item->GetVideoId() == sent.upload.id) item->SetTitle(QString::fromStdString(title));
  }
}

void UiUploadVideoScrollWidget::sltDelItem() {
  if (!current_ || HeldArchiveNotice::Refused(this, archive_id_)) return;
  QPointer<UiUploadVideoItem> item = current_;
  auto* dialog = new UiConfirmDialog(this);
  dialog->SetText(tr("Are u sure to delete this video?"));
  dialog->SetChoiceText(item->Title());
  dialog->SetButtonTexts(tr("ok"), tr("cancel"));
  // The answer deletes the row it was asked about, whatever was pressed or
  // removed meanwhile.
  connect(dialog, &UiConfirmDialog::sigOk, this, [this, item] {
    if (!HeldArchiveNotice::Refused(this, archive_id_)) Delete(item);
  });
  connect(dialog, &UiConfirmDialog::sigOk, dialog, &QWidget::close);
  connect(dialog, &UiConfirmDialog::sigCancel, dialog, &QWidget::close);
  dialog->ShowDialog();
}

void UiUploadVideoScrollWidget::sltDoDel() {
  if (!HeldArchiveNotice::Refused(this, archive_id_)) Delete(current_);
}

void UiUploadVideoScrollWidget::Delete(UiUploadVideoItem* item) {
  if (!item || chain_->PositionOf(item) < 0) return;
  const qint64 id = item->GetVideoId();
  if (current_ == item) current_ = nullptr;
  chain_->Remove(item);
  emit sigDeleteVideo(id);
}

void UiUploadVideoScrollWidget::sltDelItem(qint64 id) {
  for (UiUploadVideoItem* item : Items()) {
    if (item->GetVideoId() == id) {
      Delete(item);
      return;
    }
  }
}

void UiUploadVideoScrollWidget::sltChangeVideo() {
  if (!current_ || HeldArchiveNotice::Refused(this, archive_id_)) return;
  QPointer<UiUploadVideoItem> item = current_;
  QPointer<QWidget> top(window());
  const QString path = FileChooser::GetOpenFileName(this, tr("select file"), QString(),
                                                    tr("Self-defined files(*.mp4 *.flv)"));
  if (path.isEmpty()) return;
  // The row goes with its list when the archive was committed meanwhile.
  if (!item) {
    HeldArchiveNotice::FileNotAdded(top);
    return;
  }
  if (HeldArchiveNotice::Refused(this, archive_id_)) return;
  item->SetTitle(QFileInfo(path).completeBaseName());
  emit sigChangeVideo(path, item->GetVideoId());
}

void UiUploadVideoScrollWidget::MakeDragWidgets() {
  if (drop_line_) return;
  drop_line_ = new QLabel(this);
  drop_line_->setFixedSize(792, 2);
  drop_line_->setStyleSheet(QStringLiteral("QLabel{background:#ff709f;}"));
  drop_line_->hide();

  drag_label_ = std::make_unique<QLabel>();
  drag_label_->setTextFormat(Qt::PlainText);
  drag_label_->setFixedHeight(36);
  drag_label_->setMaximumWidth(340);
  drag_label_->setWindowFlags(Qt::FramelessWindowHint | Qt::WindowTitleHint);
  drag_label_->setWindowOpacity(0.8);
  drag_label_->setStyleSheet(QStringLiteral(
      "QLabel{border:1px solid #ccd0d7;border-radius:4px;color:#6d757a;font-size:12px;"
      "padding:0 10px 0 10px;background-color:#ffffff}"));
  drag_label_->hide();
}

QLabel* UiUploadVideoScrollWidget::DropLine() {
  MakeDragWidgets();
  return drop_line_;
}

QLabel* UiUploadVideoScrollWidget::DragLabel() {
  MakeDragWidgets();
  return drag_label_.get();
}

void UiUploadVideoScrollWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || chain_->Reordering()) return;
  // A press outside every row picks nothing up: the row of an earlier drag
  // or menu must not be moved by the release that follows.
  UiUploadVideoItem* item = ItemAt(event->pos());
  current_ = item;
  dragging_ = false;
  if (!item) return;
  MakeDragWidgets();
  drag_label_->setText(item->Title());
  drag_label_->adjustSize();
  drag_label_->move(event->globalPos() + QPoint(5, 0));
  drag_label_->show();
  dragging_ = true;
  setCursor(Qt::SizeAllCursor);
}

void UiUploadVideoScrollWidget::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_ || chain_->Reordering()) return;
  drag_label_->move(event->globalPos() + QPoint(5, 0));
  UiUploadVideoItem* item = ItemAt(event->pos());
  if (!item || item == current_) return;
  const int wanted = PartRowChain::DropLineY(item, event->pos().y() - item->y());
  if (drop_line_->y() == wanted && drop_line_->isVisible()) return;
  drop_line_->move(item->x() + 1, wanted);
  drop_line_->show();
  drop_line_->raise();
}

void UiUploadVideoScrollWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || chain_->Reordering()) return;
  // Only the row this press picked up is dropped.
  UiUploadVideoItem* target = dragging_ && current_ ? ItemAt(event->pos()) : nullptr;
  // A request for the archive carries the order it had when it left.
  if (target && target != current_ && HeldArchiveNotice::Refused(this, archive_id_))
    target = nullptr;
  if (target && target != current_ &&
      chain_->Move(current_, chain_->DropPosition(current_, target, event->pos().y() - target->y())))
    SaveNumbers();
  EndDrag();
}

void UiUploadVideoScrollWidget::SaveNumbers() {
  // The rows took the numbers of their new places in memory: on disk now,
  // all in one write. Else a part written alone later (the upload engine's
  // save of a moving file) would share its new number on disk with one
  // still numbered as before.
  std::vector<qint64> ids;
  for (UiUploadVideoItem* item : Items()) ids.push_back(item->GetVideoId());
  ArchiveStore::GetInstance()->SaveVideoRows(ids);
}

void UiUploadVideoScrollWidget::EndDrag() {
  dragging_ = false;
  setCursor(Qt::ArrowCursor);
  if (!drop_line_) return;
  drag_label_->hide();
  drop_line_->hide();
}
