/*
 * Paints a navigation button itself from three fields (background, text colour and icon path),
 * which two look helpers switch between a pink hover look and a white normal look. Selecting,
 * enabling, and the pointer entering or leaving all go through those helpers and then repaint. A
 * selected item keeps the hover look after the pointer leaves.
 */
#include "shell/UiNavigationItem.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

UiNavigationItem::UiNavigationItem(QWidget* parent) : QPushButton(parent) {
  setCursor(Qt::PointingHandCursor);
}

UiNavigationItem::~UiNavigationItem() = default;

void UiNavigationItem::SetIcons(const QString& normal, const QString& hover) {
  normal_icon_ = normal;
  hover_icon_ = hover;
  // An item that is already selected shows the hover icon at once, without waiting for the next
  // selection or hover.
  current_icon_ = selected_ ? hover_icon_ : normal_icon_;
  update();
}

void UiNavigationItem::ApplyHoverLook() {
  background_ = QColor(255, 238, 243);
  text_color_ = QColor(242, 93, 142);
  current_icon_ = hover_icon_;
}

void UiNavigationItem::ApplyNormalLook() {
  background_ = QColor(255, 255, 255);
  text_color_ = QColor(109, 117, 122);
  current_icon_ = normal_icon_;
}

void UiNavigationItem::SetSelected(bool selected) {
  selected_ = selected;
  if (selected)
    ApplyHoverLook();
  else
    ApplyNormalLook();
  update();
}

void UiNavigationItem::SetItemEnabled(bool enabled) {
  enabled_ = enabled;
  setEnabled(enabled);
  // Disabling drops to the normal look even while selected. Enabling again leaves the look alone
  // until the next selection or hover.
  if (!enabled) {
    ApplyNormalLook();
    update();
  }
}

void UiNavigationItem::enterEvent(QEvent* event) {
  if (enabled_) ApplyHoverLook();
  update();
  QPushButton::enterEvent(event);
}

void UiNavigationItem::leaveEvent(QEvent* event) {
  // A selected item keeps its pink look when the pointer leaves.
  if (!selected_) {
    ApplyNormalLook();
    update();
  }
  QPushButton::leaveEvent(event);
}

void UiNavigationItem::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QBrush(background_, Qt::SolidPattern));
  // One pixel narrower than the widget, so the rightmost column stays unpainted.
  painter.drawRect(QRect(0, 0, width() - 1, height()));
  if (!current_icon_.isEmpty()) painter.drawPixmap(QRect(20, 19, 20, 18), QPixmap(current_icon_));
  QFont font = painter.font();
  font.setPixelSize(14);
  painter.setFont(font);
  painter.setPen(text_color_);
  painter.drawText(QRect(46, 19, 100, 51), Qt::AlignLeft | Qt::AlignTop, text());
}
