/*
 * Lays a 16 x 16 icon label and a flat text button side by side inside a transparent button 25 px
 * high. It swaps the icon and the text colour between a normal and a hover look as the pointer
 * enters and leaves. Clicks on the inner text button are passed on as the outer button's own
 * clicked signal, so both parts act as one click target.
 */
#include "shell/UiNoticeButton.h"

#include <QHBoxLayout>
#include <QLabel>

#include "widgets/ElideText.h"

UiNoticeButton::UiNoticeButton(QWidget* parent) : QPushButton(parent) {
  icon_label_ = new QLabel(this);
  icon_label_->setFixedSize(16, 16);
  text_button_ = new QPushButton(this);
  text_button_->setFixedHeight(12);
  text_button_->setCursor(Qt::PointingHandCursor);
  SetLook(":/ID_ICON_NOTICE_NORMAL", "#ffe9f0");

  auto* layout = new QHBoxLayout(this);
  layout->setSpacing(0);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(icon_label_, 0, Qt::AlignLeft | Qt::AlignVCenter);
  layout->addSpacing(5);
  layout->addWidget(text_button_, 0, Qt::AlignLeft | Qt::AlignVCenter);
  layout->addStretch();

  setObjectName(QStringLiteral("notice_btn"));
  // The object-name selector applies the transparent, borderless style to the outer button only.
  // The inner button gets its own sheet from SetLook.
  setStyleSheet(QStringLiteral("QPushButton#notice_btn{background:transparent;border:none;}"));
  setFixedHeight(25);
  setCursor(Qt::PointingHandCursor);
  connect(text_button_, &QPushButton::clicked, this, &QPushButton::clicked);
}

UiNoticeButton::~UiNoticeButton() = default;

// Each look replaces the whole style sheet of both children, so any property set elsewhere on them
// is lost on every hover change.
void UiNoticeButton::SetLook(const char* icon, const char* color) {
  icon_label_->setStyleSheet(
      QStringLiteral("QLabel{background-image:url(%1);background-repeat:no-repeat;"
                     "background-position:center;border:none;}")
          .arg(QLatin1String(icon)));
  text_button_->setStyleSheet(
      QStringLiteral("QPushButton{color:%1;border:none;background:transparent;font-size:12px;"
                     "text-align:left;}")
          .arg(QLatin1String(color)));
}

void UiNoticeButton::sltSetNoticeText(const QString& text) {
  text_button_->setText(ElideText(text_button_, text, 450, Qt::ElideRight));
}

void UiNoticeButton::enterEvent(QEvent* event) {
  SetLook(":/ID_ICON_NOTICE_HOVER", "#ffffff");
  update();
  QPushButton::enterEvent(event);
}

void UiNoticeButton::leaveEvent(QEvent* event) {
  SetLook(":/ID_ICON_NOTICE_NORMAL", "#ffe9f0");
  update();
  QPushButton::leaveEvent(event);
}
