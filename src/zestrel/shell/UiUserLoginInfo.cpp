/*
 * Lays out face, name and arrow in a fixed 125×24 flat button whose own menu indicator is hidden,
 * and restyles the name and arrow on hover. SetInfo fills in the name and face from the account
 * data.
 */
#include "shell/UiUserLoginInfo.h"

#include <QHBoxLayout>
#include <QLabel>

#include "widgets/ElideText.h"
#include "shell/UiPhotoButton.h"

UiUserLoginInfo::UiUserLoginInfo(QWidget* parent) : QPushButton(parent) {
  setObjectName(QStringLiteral("login_info"));
  setStyleSheet(QStringLiteral(
      "QPushButton#login_info{border:none;background:transparent;}"
      "QPushButton::menu-indicator{ image:None; }"));
  face_ = new UiPhotoButton(this);
  name_label_ = new QLabel(this);
  name_label_->setTextFormat(Qt::PlainText);  // the account's name is the user's own
  name_label_->setFixedHeight(12);
  name_label_->setMaximumWidth(73);
  name_label_->setText(tr("please login"));
  arrow_label_ = new QLabel(this);
  arrow_label_->setFixedSize(8, 15);
  arrow_label_->setToolTip(tr("menu"));
  arrow_label_->setEnabled(true);
  SetLook("#ffe9f0", ":/ID_MORE_NORMAL");

  auto* layout = new QHBoxLayout(this);
  layout->setSpacing(0);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(face_, 0, Qt::AlignLeft | Qt::AlignVCenter);
  layout->addSpacing(5);
  layout->addWidget(name_label_, 0, Qt::AlignLeft | Qt::AlignVCenter);
  layout->addSpacing(5);
  layout->addWidget(arrow_label_, 0, Qt::AlignLeft | Qt::AlignVCenter);
  layout->addStretch();
  setFixedSize(125, 24);
  setCursor(Qt::PointingHandCursor);
}

UiUserLoginInfo::~UiUserLoginInfo() = default;

// Called with the normal look by the constructor and leaveEvent, and with the hover look by
// enterEvent.
void UiUserLoginInfo::SetLook(const char* color, const char* arrow) {
  name_label_->setStyleSheet(
      QStringLiteral("QLabel{color:%1;font-size:12px;background:transparent;}")
          .arg(QLatin1String(color)));
  name_label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  arrow_label_->setStyleSheet(
      QStringLiteral("QLabel{background-image:url(%1);background-repeat:no-repeat;"
                     "background-position:center;margin-top:3px;}")
          .arg(QLatin1String(arrow)));
}

// A non-empty name is elided from the right at 80 px and the name label is disabled; an empty name
// shows the error text. Both branches set the face from face_path, and an empty path then resets
// it to the default.
void UiUserLoginInfo::SetInfo(const std::string& name, const std::wstring& face_path) {
  if (!name.empty()) {
    name_label_->setText(ElideText(name_label_, QString::fromStdString(name), 80,
                                   Qt::ElideRight));
    name_label_->adjustSize();
    name_label_->setEnabled(false);
    face_->SetPhoto(face_path);
    arrow_label_->setEnabled(true);
  } else {
    name_label_->setText(tr("get info error"));
    name_label_->adjustSize();
    face_->SetPhoto(face_path);
  }
  if (face_path.empty()) face_->ResetPhoto();
}

// update() schedules a repaint so the new colours show without waiting for another event.
void UiUserLoginInfo::enterEvent(QEvent* event) {
  SetLook("#ffffff", ":/ID_MORE_HOVER");
  update();
  QPushButton::enterEvent(event);
}

void UiUserLoginInfo::leaveEvent(QEvent* event) {
  SetLook("#ffe9f0", ":/ID_MORE_NORMAL");
  update();
  QPushButton::leaveEvent(event);
}
