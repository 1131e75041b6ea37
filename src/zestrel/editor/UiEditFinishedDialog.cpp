/*
 * Builds the submission-result dialog as a centred column of picture, title, message and confirm
 * button, with the texts chosen by SetResult. ShowDialog centres it over its owner window, and
 * PaintEditorFrame draws the frame.
 */
#include "editor/UiEditFinishedDialog.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/EditorFrame.h"
#include "widgets/ImageButtonStyle.h"
#include "widgets/WindowPlacement.h"

namespace {
constexpr int kPictureSize = 60;
}  // namespace

UiEditFinishedDialog::UiEditFinishedDialog(QWidget* parent)
    : QWidget(parent ? parent->window() : nullptr) {
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setWindowModality(Qt::WindowModal);
  // Combined with the confirm button's connection to close, the object is deleted once the user
  // confirms, so callers must not keep pointers to it afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedSize(kWidth, kHeight);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 36, 20, 30);
  layout->setSpacing(0);

  picture_label_ = new QLabel(this);
  picture_label_->setFixedSize(kPictureSize, kPictureSize);
  picture_label_->setStyleSheet(QStringLiteral("QLabel{border:none;background:transparent;}"));
  layout->addWidget(picture_label_, 0, Qt::AlignHCenter);
  layout->addSpacing(20);

  title_label_ = new QLabel(this);
  title_label_->setTextFormat(Qt::PlainText);
  title_label_->setAlignment(Qt::AlignCenter);
  title_label_->setStyleSheet(QStringLiteral("QLabel{border:none;font-size:16px;color:#222222;}"));
  layout->addWidget(title_label_);
  layout->addSpacing(8);

  message_label_ = new QLabel(this);
  message_label_->setTextFormat(Qt::PlainText);
  message_label_->setAlignment(Qt::AlignCenter);
  message_label_->setStyleSheet(QStringLiteral("QLabel{border:none;font-size:12px;color:#99a2aa;}"));
  layout->addWidget(message_label_);
  layout->addStretch();

  confirm_button_ = new QPushButton(tr("confirm"), this);
  confirm_button_->setFixedSize(100, 30);
  confirm_button_->setCursor(Qt::PointingHandCursor);
  confirm_button_->setStyleSheet(ImageButtonStyle(":/ID_BTN_OK_NORMAL", ":/ID_BTN_OK_HOVER", "#ffffff"));
  connect(confirm_button_, &QPushButton::clicked, this, &QWidget::close);
  layout->addWidget(confirm_button_, 0, Qt::AlignHCenter);

  // The success form is applied up front so the labels are never empty; a caller wanting the
  // failure form calls SetResult(false) before ShowDialog.
  SetResult(true);
}

UiEditFinishedDialog::~UiEditFinishedDialog() = default;

void UiEditFinishedDialog::SetResult(bool success) {
  success_ = success;
  // The picture is scaled into 60x60 with its aspect ratio kept, so a non-square image ends up
  // smaller than 60 in one direction.
  picture_label_->setPixmap(
      QPixmap(success ? QStringLiteral(":/ID_IMG_SUCCESS") : QStringLiteral(":/ID_IMG_FAIL"))
          .scaled(kPictureSize, kPictureSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  title_label_->setText(success ? tr("submitted successfully") : tr("submitted failed"));
  message_label_->setText(success ? tr("waiting for reviewing") : tr("network mistake"));
}

void UiEditFinishedDialog::ShowDialog() {
  CentreOverOwner(this, parentWidget());
  show();
}

// The event is unused; all painting is left to the shared editor frame.
void UiEditFinishedDialog::paintEvent(QPaintEvent* event) { PaintEditorFrame(this); }
