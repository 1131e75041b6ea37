/*
 * Shows the empty cover area as one button the size of the widget. A click records a usage event
 * and is re-emitted as sigLoadPixmap, leaving the file picking to whoever listens.
 */
#include "editor/UiAddPixWidget.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include "server/reports/ReportService.h"

UiAddPixWidget::UiAddPixWidget(QWidget* parent) : QWidget(parent) {
  setFixedSize(370, 231);
  layout_ = new QHBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  add_button_ = new QPushButton(this);
  add_button_->setObjectName(QStringLiteral("AddPixUi_AddPixBtn"));
  add_button_->setCursor(Qt::PointingHandCursor);
  // The button fills the fixed 370x231 widget, so the whole area is clickable.
  add_button_->setFixedSize(370, 231);
  add_button_->setText(tr("up load your cover"));
  // padding-top:70px pushes the caption below the centred picture; hover swaps the image and the
  // text colour.
  add_button_->setStyleSheet(QStringLiteral(
      "QPushButton#AddPixUi_AddPixBtn{border:none;outline:none;background-image:url(:/ID_PIC_NORMAL);"
      "background-position:center;background-repeat:no-repeat;padding-top:70px;font-size:14px;"
      "color:#6d757a;}"
      "QPushButton#AddPixUi_AddPixBtn:hover{border:none;outline:none;"
      "background-image:url(:/ID_PIC_HOVER);background-position:center;"
      "background-repeat:no-repeat;padding-top:70px;font-size:14px;color:#f25d8e;}"));
  layout_->addWidget(add_button_, 0, Qt::AlignLeft | Qt::AlignTop);
  connect(add_button_, &QPushButton::clicked, this, &UiAddPixWidget::sltLoadPixmap);
}

UiAddPixWidget::~UiAddPixWidget() = default;

void UiAddPixWidget::sltLoadPixmap() {
  ReportService::GetInstance()->AddRecord("uploadtool_arc_edit_cover_click", "");
  emit sigLoadPixmap();
}

void UiAddPixWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // The normal picture is also painted, stretched over the widget's rect, beneath the button.
  painter.drawPixmap(rect(), QPixmap(QStringLiteral(":/ID_PIC_NORMAL")));
}
