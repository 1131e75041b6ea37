#include "editor/UiEditCoverInfo.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>

#include "editor/UiPhotoShotDialog.h"
#include "foundation/ArchiveStore.h"
#include "foundation/CoverCache.h"
#include "foundation/Profile.h"
#include "platform/Logging.h"
#include "server/endpoints/PictureFileName.h"

namespace {

constexpr int kButtonsY = 288;
constexpr int kButtonsLowY = 304;
constexpr int kLastStepX = 139;

// Writes the picture as PNG; a failed write leaves whatever was at `path`.
bool WritePng(const QPixmap& picture, const QString& path) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  // Owner-only, like the user's other covers and files.
  if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
    file.cancelWriting();
    return false;
  }
  if (!picture.save(&file, "PNG")) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

}  // namespace

UiEditCoverInfo::UiEditCoverInfo(QWidget* parent) : QWidget(parent) {
  setStyleSheet(QStringLiteral("QWidget{background:transparent;}"));

  auto* title = new QLabel(this);
  title->setGeometry(0, 0, 49, 14);
  title->setText(tr("archive cover"));
  title->setStyleSheet(QStringLiteral("QLabel{font-size:12px;color:#222222;}"));

  photo_shot_ = new UiPhotoShotDialog(this);
  photo_shot_->setGeometry(0, 27, 555, 233);

  reselect_button_ = new QPushButton(this);
  reselect_button_->setGeometry(0, 268, 80, 16);
  reselect_button_->setFixedSize(80, 16);
  reselect_button_->setCursor(Qt::PointingHandCursor);
  reselect_button_->setText(tr("reselect"));
  reselect_button_->setStyleSheet(QStringLiteral(
      "QPushButton{border:none;background-image:url(:/ID_RESELECTION_NORMAL);"
      "background-repeat:no-repeat;background-position:left center;padding-left:18px;"
      "text-align:left;color:#6d757a;font-size:12px;}"
      "QPushButton:hover{border:none;background-image:url(:/ID_RESELECTION_HOVER);"
      "background-repeat:no-repeat;background-position:left center;padding-left:18px;"
      "text-align:left;color:#f25d8e;font-size:12px;}"));
  reselect_button_->hide();
  connect(reselect_button_, &QPushButton::clicked, this, &UiEditCoverInfo::sltHideReselect);
  connect(reselect_button_, &QPushButton::clicked, photo_shot_, &UiPhotoShotDialog::sltLoadPixmap);
  connect(reselect_button_, &QPushButton::clicked, this, &UiEditCoverInfo::sigCloseTemplateDlg);

  submit_button_ = new QPushButton(this);
  submit_button_->setGeometry(0, kButtonsY, 118, 36);
  submit_button_->setCursor(Qt::PointingHandCursor);
  submit_button_->setText(tr("submit archive"));
  submit_button_->setStyleSheet(QStringLiteral(
      "QPushButton{border:none;background-image:url(:/ID_NEXT_BTN);color:#ffffff;font-size:14px;}"
      "QPushButton:hover{border:none;background-image:url(:/ID_NEXT_BTN_HOVER);color:#ffffff;"
      "font-size:14px;}"));

  last_step_button_ = new QPushButton(this);
  last_step_button_->setGeometry(kLastStepX, kButtonsY, 118, 36);
  last_step_button_->setCursor(Qt::PointingHandCursor);
  last_step_button_->setText(tr("last step"));
  last_step_button_->setStyleSheet(QStringLiteral(
      "QPushButton{border:none;background-image:url(:/ID_BTN_LAST_STEP_NORMAL);color:#6d757a;"
      "font-size:14px;}"
      "QPushButton:hover{border:none;background-image:url(:/ID_BTN_LAST_STEP_HOVER);"
      "color:#6d757a;font-size:14px;}"));

  connect(photo_shot_, &UiPhotoShotDialog::sigShowReselect, this, &UiEditCoverInfo::sltShowReselect);
  connect(photo_shot_, &UiPhotoShotDialog::sigHideReselect, this, &UiEditCoverInfo::sltHideReselect);
  connect(photo_shot_, &UiPhotoShotDialog::sigCloseTemplateDlg, this,
          &UiEditCoverInfo::sigCloseTemplateDlg);
}

UiEditCoverInfo::~UiEditCoverInfo() = default;

void UiEditCoverInfo::sltShowReselect() {
  reselect_button_->show();
  submit_button_->move(0, kButtonsLowY);
  last_step_button_->move(kLastStepX, kButtonsLowY);
}

void UiEditCoverInfo::sltHideReselect() {
  submit_button_->move(0, kButtonsY);
  last_step_button_->move(kLastStepX, kButtonsY);
  reselect_button_->hide();
}

void UiEditCoverInfo::SetInfo(const ugcInfo& info) {
  // An archive on the site shows its cover as the tiles fetched it; the
  // record's cover_path stays empty, so an edit uploads no cover unless the
  // user cuts a new one.
  photo_shot_->SetCover(PictureFileName::ShownCover(info.cover_path, info.cover_url).toStdString());
}

void UiEditCoverInfo::SaveCover(ugcInfo& info) {
  const QPixmap result = photo_shot_->GetResult();
  if (result.isNull()) return;  // no picture was cut in this editor
  // Empty while nobody is logged in: there is no cover cache then.
  const QString path = Profile::GetInstance()->GetNewCoverPath();
  if (path.isEmpty()) return;
  if (!WritePng(result, path)) {
    LOG(WARNING) << "cannot write the cover " << path.toStdString();
    return;
  }
  const QString previous = QString::fromStdString(info.cover_path);
  info.cover_path = path.toStdString();
  // Only the client's own earlier covers are deleted, never a picture the
  // record names elsewhere, nor the file just written. The stored row names
  // the old file until the store's next save, so the file goes only then.
  if (previous.isEmpty() || previous == path) return;
  if (!CoverCache::Contains(QFileInfo(path).absolutePath(), previous)) return;
  if (QFileInfo(previous).canonicalFilePath() == QFileInfo(path).canonicalFilePath()) return;
  ArchiveStore::GetInstance()->DeleteCoverAfterSave(previous.toStdString());
}
