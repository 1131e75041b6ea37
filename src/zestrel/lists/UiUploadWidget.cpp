/*
 * Keeps the uploading page's archive rows in a vector of guarded pointers, in display order, and
 * lays them out again after every change. Rows are made by AddArchiveWidget and report growth,
 * shrinking and removal back through signals, and each of those reports ends in Restack, which
 * first drops rows already destroyed. A removal can come from a row or from the main window's
 * acknowledgement; either way the row leaves rows_ before Close, so the next Restack no longer
 * counts it. Local files dropped here go to the main window as requests for a new archive.
 */
#include "lists/UiUploadWidget.h"

#include <QDragEnterEvent>
#include <QDropEvent>

#include <algorithm>

#include "foundation/ArchiveStore.h"
#include "widgets/CheckedConnect.h"
#include "lists/PartRowChain.h"
#include "lists/UiUploadVideoScrollWidget.h"
#include "lists/UiUploadingVideoWidget.h"
#include "lists/UploadDrop.h"

UiUploadWidget::UiUploadWidget(QWidget* parent) : QWidget(parent) {
  setFixedSize(kWidth, kMinHeight);
  setAcceptDrops(true);
  if (parent) {
    QWidget* main_window = parent->window();
    ConnectChecked(this, SIGNAL(sigDropToCreate(QString)), main_window,
                   SLOT(sltCreateNewArchive(QString)));
    ConnectChecked(this, SIGNAL(sigDelWidget(qint64, int)), main_window,
                   SLOT(sltDelArchive(qint64, int)));
    ConnectChecked(main_window, SIGNAL(sigDelArchiveACK(qint64)), this,
                   SLOT(sltDelWidget(qint64)));
  }
}

UiUploadWidget::~UiUploadWidget() = default;

std::vector<UiUploadingVideoWidget*> UiUploadWidget::Rows() const {
  std::vector<UiUploadingVideoWidget*> rows;
  for (const auto& row : rows_)
    if (row) rows.push_back(row);
  return rows;
}

void UiUploadWidget::Restack() {
  // Rows deleted elsewhere leave null QPointers behind; erasing them first keeps rows_ to live
  // rows only.
  rows_.erase(std::remove_if(rows_.begin(), rows_.end(),
                             [](const QPointer<UiUploadingVideoWidget>& row) { return !row; }),
              rows_.end());
  int top = kFirstTop;
  int height = 16;
  for (UiUploadingVideoWidget* row : Rows()) {
    row->move(kLeft, top);
    // Each step is height - 1 + 20: a 100 px row at top 18 has its last pixel row at 117, so the
    // next row starts at 137.
    top += row->height() - 1 + kGap;
    height += row->height() + kGap;
  }
  // Two 100 px rows give 16 + 120 + 120 = 256, so the 580 minimum is used.
  setFixedHeight(std::max(kMinHeight, height));
}

UiUploadingVideoWidget* UiUploadWidget::AddArchiveWidget(const ugcInfo& info) {
  auto* row = new UiUploadingVideoWidget(this);
  row->SetArchiveInfo(info);
  // Appended before Restack, so the new row is placed below all existing ones.
  rows_.push_back(row);
  Restack();
  row->show();
  connect(row, &UiUploadingVideoWidget::sigAddItem, this, &UiUploadWidget::sltResize);
  connect(row, &UiUploadingVideoWidget::sigDelItem, this, &UiUploadWidget::sltResize);
  connect(row, &UiUploadingVideoWidget::sigDelWidget, this, &UiUploadWidget::sltDelWidget);
  connect(row, &UiUploadingVideoWidget::sigShowScrollWidget, this,
          &UiUploadWidget::sltShowScrollWidget);
  return row;
}

void UiUploadWidget::CollectVideoIds(std::vector<qint64>& ids) const {
  for (UiUploadingVideoWidget* row : Rows()) row->CollectVideoIds(ids);
}

int UiUploadWidget::GetArchiveCount() const { return static_cast<int>(Rows().size()); }

UiUploadingVideoWidget* UiUploadWidget::FindArchiveWidgetByAid(qint64 aid) const {
  // Archives not on the site share one placeholder id: none is named.
  if (!ugcInfo::IsSiteAid(aid)) return nullptr;
  ArchiveStore* store = ArchiveStore::GetInstance();
  for (UiUploadingVideoWidget* row : Rows()) {
    // A local archive whose earlier commit the site added under that aid
    // (its submission did not go through) owns that archive as a copy does.
    const ugcInfo archive = store->GetUgcInfo(row->GetArchiveId());
    if (archive.aid == aid || archive.added_aid == aid) return row;
  }
  return nullptr;
}

void UiUploadWidget::ClearArchiveWidgets() {
  // The rows are copied before rows_ is cleared, so each one can still be closed.
  const std::vector<UiUploadingVideoWidget*> rows = Rows();
  rows_.clear();
  for (UiUploadingVideoWidget* row : rows) Close(row);
  Restack();
}

// A closed row is deleted later; until then it no longer moves the others.
void UiUploadWidget::Close(UiUploadingVideoWidget* row) {
  // After this, signals the row emits while being cleared or closed no longer reach this widget's
  // slots.
  disconnect(row, nullptr, this, nullptr);
  row->FileList()->Chain()->Clear();
  row->hide();
  row->close();
}

void UiUploadWidget::sltResize(bool) {
  Restack();
  emit sigResize();
}

void UiUploadWidget::sltShowScrollWidget(bool) { Restack(); }

void UiUploadWidget::sltDelWidget(qint64 archive_id) {
  for (auto it = rows_.begin(); it != rows_.end(); ++it) {
    UiUploadingVideoWidget* row = *it;
    if (row && row->GetArchiveId() == archive_id) {
      // Erased before Close; the loop breaks at once because the iterator is invalid after erase.
      rows_.erase(it);
      Close(row);
      Restack();
      break;
    }
  }
  // Emitted even when no row matched, with the number of rows still present.
  emit sigDelWidget(archive_id, GetArchiveCount());
}

void UiUploadWidget::dragEnterEvent(QDragEnterEvent* event) {
  // A drag is accepted only when UploadDrop::Offers accepts its data.
  if (UploadDrop::Offers(event->mimeData()))
    event->acceptProposedAction();
  else
    event->ignore();
}

void UiUploadWidget::dropEvent(QDropEvent* event) {
  QString path;
  // When FirstLocalFile gives no path, nothing is emitted.
  if (UploadDrop::FirstLocalFile(event->mimeData(), &path)) emit sigDropToCreate(path);
}
