/*
 * A cover panel. On the left is a stacked area that starts on the add page and switches to the
 * edit page once a chosen file loads. On the right are a rounded preview, a caption and two
 * bulleted hints. sltLoadPixmap handles picking a file, and the edit widget's sigUpdateResult
 * drives sltUpdateCover into the preview. SetCover shows an existing cover file or the default
 * image. Reset returns to the add page. sigShowReselect and sigHideReselect are emitted at the end
 * of these paths.
 */
#include "editor/UiPhotoShotDialog.h"

#include <QBitmap>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "editor/UiAddPixWidget.h"
#include "editor/UiPixEditWidget.h"
#include "foundation/SitePicture.h"
#include "server/reports/ReportService.h"
#include "widgets/FileChooser.h"

namespace {

// A 6×6 label drawn with a dot image; one sits beside each of the two hint lines.
QLabel* MakeDot(QWidget* parent) {
  auto* dot = new QLabel(parent);
  dot->setFixedSize(6, 6);
  dot->setStyleSheet(QStringLiteral("QLabel{background-image:url(:/ID_ICON_DOT2);}"));
  return dot;
}

}  // namespace

UiPhotoShotDialog::UiPhotoShotDialog(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
  setFixedWidth(800);

  main_layout_ = new QHBoxLayout(this);
  main_layout_->setContentsMargins(0, 0, 0, 0);
  main_layout_->setSpacing(0);
  main_layout_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  picture_stack_ = new QStackedWidget(this);
  // Both pages share the edit widget's box size, so switching pages does not move the right
  // column.
  picture_stack_->setFixedSize(UiPixEditWidget::kBoxWidth, UiPixEditWidget::kBoxHeight);
  add_pix_widget_ = new UiAddPixWidget(picture_stack_);
  pix_edit_widget_ = new UiPixEditWidget(picture_stack_);
  picture_stack_->addWidget(add_pix_widget_);
  picture_stack_->addWidget(pix_edit_widget_);
  // The order of addWidget sets the indices: 0 is the add page and 1 is the edit page, as used in
  // sltLoadPixmap and Reset.
  picture_stack_->setCurrentIndex(0);
  connect(pix_edit_widget_, &UiPixEditWidget::sigUpdateResult, this,
          &UiPhotoShotDialog::sltUpdateCover);
  connect(add_pix_widget_, &UiAddPixWidget::sigLoadPixmap, this, &UiPhotoShotDialog::sltLoadPixmap);
  main_layout_->addWidget(picture_stack_, 0, Qt::AlignLeft | Qt::AlignTop);
  main_layout_->addSpacing(20);

  auto* right_column = new QVBoxLayout;
  right_column->setContentsMargins(0, 0, 0, 0);
  right_column->setSpacing(0);
  right_column->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  preview_label_ = new QLabel(this);
  preview_label_->setFixedSize(kPreviewWidth, kPreviewHeight);
  preview_label_->setPixmap(QPixmap(QStringLiteral(":/ID_COVER")));
  right_column->addWidget(preview_label_, 0, Qt::AlignLeft | Qt::AlignTop);
  right_column->addSpacing(10);
  caption_label_ = new QLabel(this);
  caption_label_->setFixedHeight(15);
  caption_label_->setText(tr("the result pixmap"));
  caption_label_->setStyleSheet(
      QStringLiteral("QLabel{font-size:12px;background:white;color:#6d757a}"));
  right_column->addWidget(caption_label_, 0, Qt::AlignLeft | Qt::AlignTop);
  right_column->addSpacing(12);

  hint_area_ = new QWidget(this);
  auto* hint_layout = new QHBoxLayout(hint_area_);
  hint_layout->setContentsMargins(0, 0, 0, 0);
  hint_layout->setSpacing(0);
  hint_layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  auto* dot_column = new QWidget(hint_area_);
  dot_column->setFixedSize(9, 40);
  auto* dot_layout = new QVBoxLayout(dot_column);
  dot_layout->setContentsMargins(0, 0, 0, 0);
  dot_layout->setSpacing(0);
  // The first dot sits at y 5. The second sits at 5 + 6 + 20 = 31 inside the 40 px column.
  dot_layout->addSpacing(5);
  dot_layout->addWidget(MakeDot(dot_column), 0, Qt::AlignLeft | Qt::AlignTop);
  dot_layout->addSpacing(20);
  dot_layout->addWidget(MakeDot(dot_column), 0, Qt::AlignLeft | Qt::AlignTop);
  dot_layout->addStretch();
  hint_layout->addWidget(dot_column, 0, Qt::AlignLeft | Qt::AlignTop);
  hint_layout->addSpacing(3);

  auto* text_column = new QVBoxLayout;
  text_column->setContentsMargins(0, 0, 0, 0);
  text_column->setSpacing(0);
  first_hint_label_ = new QLabel(hint_area_);
  first_hint_label_->setFixedHeight(15);
  first_hint_label_->setText(tr("suggest to use 900*600 cover"));
  first_hint_label_->setStyleSheet(
      QStringLiteral("QLabel{font-size:12px;background:white;color:#99a2aa}"));
  text_column->addWidget(first_hint_label_, 0, Qt::AlignLeft | Qt::AlignTop);
  text_column->addSpacing(9);
  second_hint_label_ = new QLabel(hint_area_);
  second_hint_label_->setStyleSheet(
      QStringLiteral("QLabel{font-size:12px;background:white;color:#99a2aa;}"));
  second_hint_label_->setAlignment(Qt::AlignLeft);
  second_hint_label_->setWordWrap(true);
  // The long hint wraps within 160 to 180 px.
  second_hint_label_->setMinimumWidth(160);
  second_hint_label_->setMaximumWidth(180);
  second_hint_label_->setText(
      tr("if the cover is different from the video, or no cover upload,the video will use the "
         "capture in the video"));
  text_column->addWidget(second_hint_label_, 0, Qt::AlignLeft | Qt::AlignTop);
  text_column->addStretch();
  hint_layout->addLayout(text_column);

  right_column->addWidget(hint_area_, 0, Qt::AlignLeft | Qt::AlignTop);
  right_column->addStretch();
  main_layout_->addLayout(right_column);
  // The trailing stretch keeps both columns packed to the left in the 800 px width.
  main_layout_->addStretch();
}

UiPhotoShotDialog::~UiPhotoShotDialog() = default;

void UiPhotoShotDialog::sltLoadPixmap() {
  // Sent before the file chooser opens.
  emit sigCloseTemplateDlg();
  // The reselect button calls here directly; the add button goes through
  // its widget's signal.
  if (qobject_cast<QPushButton*>(sender())) {
    // Only the reselect-button path records this report.
    ReportService::GetInstance()->AddRecord("uploadtool_arc_edit_cover_retry_click", "");
  }
  const QString path = FileChooser::GetOpenFileName(this, tr("select png"), QString(),
                                                    tr("Self-defined fils(*.png *.jpg *.gif)"));
  // An empty path or a failed LoadPicture leaves the stack on its current page and emits
  // sigShowReselect.
  if (!path.isEmpty() && pix_edit_widget_->LoadPicture(path)) {
    picture_stack_->setCurrentIndex(1);
  } else {
    emit sigShowReselect();
  }
}

void UiPhotoShotDialog::sltUpdateCover() {
  const QPixmap result = pix_edit_widget_->GetResult();
  // A null result leaves the preview as it was and emits nothing.
  if (result.isNull()) return;
  emit sigShowReselect();
  SetPreview(preview_label_, result);
}

void UiPhotoShotDialog::SetPreview(QLabel* label, const QPixmap& picture) {
  if (picture.isNull()) return;
  // Ignoring the aspect ratio makes the picture exactly the label's size, so the mask made at that
  // same size covers it fully.
  QPixmap scaled =
      picture.scaled(label->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  if (scaled.isNull()) return;
  QBitmap mask(label->size());
  // color0 marks the transparent area and color1 the opaque one. Only the 5 px rounded rectangle
  // stays visible, so the corners are cut away.
  mask.fill(Qt::color0);
  {
    // The painter is scoped so that its painting on the mask finishes before setMask uses it.
    QPainter painter(&mask);
    painter.setRenderHints(QPainter::Antialiasing);
    painter.setPen(Qt::color1);
    painter.setBrush(Qt::color1);
    painter.drawRoundedRect(mask.rect(), 5, 5, Qt::AbsoluteSize);
  }
  scaled.setMask(mask);
  label->setPixmap(scaled);
}

void UiPhotoShotDialog::SetCover(const std::string& cover_path) {
  const QString path = QString::fromStdString(cover_path);
  // The archive's cover may be one the site sent: decoded under its bounds,
  // straight to the preview's size.
  QPixmap cover;
  // Only an existing regular file is decoded; otherwise cover stays null and the default image
  // follows.
  if (!path.isEmpty() && QFileInfo(path).isFile())
    cover = QPixmap::fromImage(
        SitePicture::FromFile(path, preview_label_->size(), Qt::IgnoreAspectRatio));
  // A loaded cover returns early, leaving hint_area_ as it is.
  if (!cover.isNull()) {
    emit sigShowReselect();
    SetPreview(preview_label_, cover);
    return;
  }
  // The fallback shows the default image and the hints.
  SetPreview(preview_label_, QPixmap(QStringLiteral(":/ID_COVER")));
  hint_area_->show();
  emit sigHideReselect();
}

QPixmap UiPhotoShotDialog::GetResult() const { return pix_edit_widget_->GetResult(); }

void UiPhotoShotDialog::Reset() {
  picture_stack_->setCurrentIndex(0);
  // Only the page and the edit widget are reset; the preview keeps whatever it last showed.
  pix_edit_widget_->Clear();
  hint_area_->show();
  emit sigHideReselect();
}
