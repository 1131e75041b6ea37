/*
 * Shows one 160×162 flat tile for an archive. SetInfo stores the record, refreshes the texts
 * through UpdateLabels, and then either loads the cover from the cache or starts a DownPixTask
 * whose completion arrives as WM_TASK_DOWN_PIX. HandleWindowMessage takes the picture path from
 * that task and passes it to OnCoverDownloaded. OnCoverDownloaded drops any answer whose path no
 * longer matches the tile's current cover, so a reused tile never shows an earlier archive's
 * picture. A click emits sigEditInfo with the stored record.
 */
#include "lists/UiUploadedVideoPreview.h"

#include <QFile>
#include <QLabel>

#include "foundation/ArchiveStates.h"
#include "foundation/Profile.h"
#include "lists/UiPicLabel.h"
#include "platform/Logging.h"
#include "server/endpoints/DownPixTask.h"
#include "server/endpoints/PictureFileName.h"
#include "server/transport/ServerSettings.h"
#include "server/tasks/TaskMessages.h"
#include "widgets/ElideText.h"

namespace {

const char kDefaultCover[] = ":/ID_DEFAULT_VIDEO";

const char kTitleStyle[] = "QLabel{color:#222222;font-size:12px}";
const char kTimeStyle[] = "QLabel{color:#99a2aa;font-size:12px}";
const char kReviewStyle[] =
    "QLabel{background-image:url(:/ID_ICON_REVIEW);background-repeat:no-repeat;color:#00a1d6;"
    "font-size:12px;padding-left:14px}";
const char kFailedStyle[] =
    "QLabel{background-image:url(:/ID_ICON_ERROR_NORMAL);background-repeat:no-repeat;"
    "color:#e50c0c;font-size:12px;padding-left:14px}";

// Plain text, so a title containing markup-like characters is shown literally; the size is fixed,
// which is the width UpdateLabels elides against.
QLabel* MakeLabel(QWidget* parent, int x, int y, int width, int height, const char* style) {
  auto* label = new QLabel(parent);
  label->move(x, y);
  label->setFixedSize(width, height);
  label->setTextFormat(Qt::PlainText);
  label->setStyleSheet(QLatin1String(style));
  return label;
}

QString StateText(int state) { return QString::fromStdWString(ArchiveStateTextOf(state)); }

}  // namespace

UiUploadedVideoPreview::UiUploadedVideoPreview(QWidget* parent) : QPushButton(parent) {
  setFixedSize(160, 162);
  setAttribute(Qt::WA_DeleteOnClose);
  setCursor(Qt::PointingHandCursor);
  // The tile is its cover and texts on the page: no button face.
  setFlat(true);

  cover_label_ = new UiPicLabel(this);
  cover_label_->setGeometry(0, 0, 160, 100);
  cover_label_->setAlignment(Qt::AlignCenter);
  cover_label_->setScaledContents(true);
  // The default cover stays until SetInfo finds a cached picture or a download succeeds.
  cover_label_->LoadCover(QLatin1String(kDefaultCover));

  title_label_ = MakeLabel(this, 0, 110, 160, 32, kTitleStyle);
  title_label_->setWordWrap(true);
  title_label_->setAlignment(Qt::AlignLeft);
  time_label_ = MakeLabel(this, 0, 150, 160, 12, kTimeStyle);
  time_label_->hide();
  review_label_ = MakeLabel(this, 0, 148, 160, 14, kReviewStyle);
  review_label_->hide();
  failed_label_ = MakeLabel(this, 0, 148, 160, 14, kFailedStyle);
  failed_label_->hide();

  // A right click offers nothing.
  setContextMenuPolicy(Qt::CustomContextMenu);
  // The click carries the current record, so a refilled tile opens the archive it now shows.
  connect(this, &QPushButton::clicked, this, &UiUploadedVideoPreview::sltEditInfo);
}

UiUploadedVideoPreview::~UiUploadedVideoPreview() = default;

QString UiUploadedVideoPreview::CachedCoverPath() const {
  return PictureFileName::CoverCachePath(info_.cover.toStdString());
}

void UiUploadedVideoPreview::SetInfo(const PresentationInfo& info) {
  LOG(INFO) << "set info start";
  info_ = info;
  UpdateLabels();

  const QString local_path = CachedCoverPath();
  // There are three cases. An empty path changes no picture. A path not yet on disk starts a
  // download. An existing file is loaded at once.
  if (!local_path.isEmpty() && !QFile::exists(local_path)) {
    const std::string url = ServerSettings::Current().CoverUrl(info_.cover.toStdString());
    LOG(INFO) << "start to download cover";
    // The answer comes back as a window message to this tile's handle, not as a return value.
    StartTask<DownPixTask>(MessageHandle(), url);
  } else if (!local_path.isEmpty()) {
    cover_label_->clear();
    cover_label_->LoadCoverOrDefault(local_path);
  }
  LOG(INFO) << "set info end";
}

void UiUploadedVideoPreview::ResetInfo(const PresentationInfo& info) {
  LOG(INFO) << "init the info";
  info_ = info;
  cover_label_->clear();
  cover_label_->LoadCover(QLatin1String(kDefaultCover));
}

void UiUploadedVideoPreview::UpdateLabels() {
  // Two lines of 160 px; a longer title ends in an ellipsis instead of
  // being cut off in the middle of a third line.
  title_label_->setText(ElideLines(title_label_, info_.title, title_label_->width(), 2));
  const int state = info_.state;
  QLabel* shown = nullptr;
  // States 0 and 1 show the publication time. The failed set is checked before the reviewing set,
  // so a state in both shows the failed label.
  if (state == 0 || state == 1) {
    time_label_->setText(info_.pubtime);
    shown = time_label_;
  } else if (FailedStates.count(state)) {
    failed_label_->setText(StateText(state));
    shown = failed_label_;
  } else if (ReviewingStates.count(state)) {
    review_label_->setText(StateText(state));
    shown = review_label_;
  }
  // A state of no group shows none of the three, so a reused tile never
  // keeps the state line of the archive it showed before.
  for (QLabel* label : {time_label_, review_label_, failed_label_}) label->setVisible(label == shown);
}

void UiUploadedVideoPreview::ShowCover(const QString& file_name) {
  cover_label_->LoadCoverOrDefault(Profile::GetInstance()->GetCoverCacheDir() + QLatin1Char('/') +
                                   file_name);
}

void UiUploadedVideoPreview::OnCoverDownloaded(bool ok, const QString& local_path) {
  LOG(INFO) << "set cover";
  // The answer of a download for a cover this tile no longer shows (the
  // tile was reset or refilled meanwhile) changes nothing.
  const std::string address = info_.cover.toStdString();
  // The path is rebuilt from the current address. If the tile was refilled with another cover
  // while the download ran, this differs from the task's path and the answer is dropped.
  const QString current = PictureFileName::PathInFolder(Profile::GetInstance()->GetCoverCacheDir(),
                                                        address);
  if (local_path.isEmpty() || current != local_path) return;
  if (ok) {
    ShowCover(QString::fromStdString(PictureFileName::FromAddress(address)));
  } else {
    // A failed download clears the address, so the tile shows the default cover.
    info_.cover.clear();
    cover_label_->LoadCover(QLatin1String(kDefaultCover));
  }
}

bool UiUploadedVideoPreview::HandleWindowMessage(UINT message, WPARAM wparam, LPARAM lparam,
                                                 LRESULT* result) {
  // Other messages return false and are left to other handlers.
  if (message != WM_TASK_DOWN_PIX) return false;
  QString local_path;
  // A zero lparam carries no task, and a task of another type gives no path. In both cases
  // local_path stays empty, so OnCoverDownloaded changes nothing.
  if (lparam != 0) {
    Task* task = Task::FromLParam(lparam);
    if (auto* download = dynamic_cast<DownPixTask*>(task)) local_path = download->local_path();
  }
  // A nonzero wparam means the download succeeded.
  OnCoverDownloaded(wparam != 0, local_path);
  // The task is stopped only after its path has been read.
  if (lparam != 0) Task::FromLParam(lparam)->StopSoon();
  *result = 0;
  return true;
}

void UiUploadedVideoPreview::sltEditInfo() { emit sigEditInfo(info_); }
