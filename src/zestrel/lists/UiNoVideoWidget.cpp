/*
 * The uploading page shown while no file is listed: an 850×590 picture with an upload button, and
 * file drops accepted over the whole widget. The button and a drop both first check LoggedOutFlag
 * and emit sigNeedLogIn instead when it is set. Otherwise they emit sigCreateNew with a path. The
 * button takes it from a file dialog, and a drop takes the first local file UploadDrop finds.
 */
#include "lists/UiNoVideoWidget.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "foundation/LoggedOutFlag.h"
#include "lists/UploadDrop.h"
#include "server/reports/ReportService.h"
#include "widgets/FileChooser.h"

UiNoVideoWidget::UiNoVideoWidget(QWidget* parent) : QWidget(parent) {
  // Without this, no drag events reach dragEnterEvent or dropEvent.
  setAcceptDrops(true);

  auto* picture = new QWidget(this);
  picture->setContentsMargins(0, 0, 0, 0);
  picture->setFixedSize(850, 590);
  picture->setAttribute(Qt::WA_StyledBackground);
  picture->setStyleSheet(QStringLiteral(
      "QWidget{border:none;background-color:#f1f3f7;background-image:url(:/ID_BG_UPLOAD);"
      "background-repeat:no-repeat;background-attachment:fixed;background-position:center;"
      "border-bottom-right-radius:10px;}"));
  auto* picture_layout = new QVBoxLayout(picture);
  // The margins put the button 310 px from the left and 211 px from the top of the picture.
  picture_layout->setContentsMargins(310, 211, 0, 0);
  picture_layout->setSpacing(0);

  upload_button_ = new QPushButton(picture);
  upload_button_->setCursor(Qt::PointingHandCursor);
  upload_button_->setFixedSize(230, 74);
  upload_button_->setStyleSheet(QStringLiteral(
      "QPushButton{border:none;background-color:transparent;"
      "background-image:url(:/ID_BTN_UPLOAD_NORMAL);background-repeat:no-repeat;"
      "background-position:center;background-attachment:fixed;}"
      "QPushButton:hover{border:none;background-image:url(:/ID_BTN_UPLOAD_HOVER);"
      "background-repeat:no-repeat;background-position:center;background-attachment:fixed;}"));
  connect(upload_button_, &QPushButton::clicked, this, &UiNoVideoWidget::sltCreateNew);
  picture_layout->addWidget(upload_button_, 0, Qt::AlignLeft | Qt::AlignTop);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(picture, 0, Qt::AlignLeft | Qt::AlignTop);
}

UiNoVideoWidget::~UiNoVideoWidget() = default;

void UiNoVideoWidget::sltCreateNew() {
  if (LoggedOutFlag) {
    emit sigNeedLogIn();
    return;
  }
  // Recorded before the dialog opens, so a cancelled dialog still counts as a click.
  ReportService::GetInstance()->AddRecord("uploadtool_center_button_click", "");
  const QString path = FileChooser::GetOpenFileName(this, tr("select file"), QString(),
                                                    tr("Self-defined files(*.mp4 *.flv)"));
  // The path is emitted without a check for emptiness.
  emit sigCreateNew(path);
}

void UiNoVideoWidget::dragEnterEvent(QDragEnterEvent* event) {
  // Drags that UploadDrop does not accept are left unaccepted, so no drop is offered and dropEvent
  // is not called.
  if (UploadDrop::Offers(event->mimeData())) event->acceptProposedAction();
}

void UiNoVideoWidget::dropEvent(QDropEvent* event) {
  if (LoggedOutFlag) {
    emit sigNeedLogIn();
    return;
  }
  QString path;
  // A drop with no local file emits nothing.
  if (UploadDrop::FirstLocalFile(event->mimeData(), &path)) emit sigCreateNew(path);
}
