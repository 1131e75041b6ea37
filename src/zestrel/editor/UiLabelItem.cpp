/*
 * A tag chip: an icon label and a rich-text label side by side in a margin-free row. SetText
 * stores the tag, and ShowText renders it escaped inside a pink font tag. While the pointer is
 * over the chip the text is struck through, and it is drawn plain again when the pointer leaves. A
 * left-button press emits sigMousePress, which the owning container connects to its own removal
 * slot.
 */
#include "editor/UiLabelItem.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

namespace {
const char kTextStyle[] = "QLabel{border:none;font-size:12px;background:transparent;color:#f25d8e}";
const char kHoverTextStyle[] = "QLabel{font-size:12px;background:transparent;color:#f25d8e}";
}  // namespace

UiLabelItem::UiLabelItem(QWidget* parent) : QWidget(parent) {
  setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  icon_label_ = new QLabel(this);
  icon_label_->setFixedSize(13, 13);
  icon_label_->setStyleSheet(QStringLiteral("QLabel{border:none}"));
  icon_label_->setPixmap(QPixmap(QStringLiteral(":/ID_ICON_TAG")).scaled(13, 13));
  text_label_ = new QLabel(this);
  // Rich text lets the colour and strike-through markup apply. For the same reason ShowText has to
  // escape text_, or a tag such as "<b>" would be read as markup.
  text_label_->setTextFormat(Qt::RichText);
  text_label_->setStyleSheet(QLatin1String(kTextStyle));
  layout->addWidget(icon_label_);
  layout->addWidget(text_label_);
  setMaximumHeight(30);
  setStyleSheet(QStringLiteral(
      "QToolTip{border:1px solid white;border-radius:5px;background:white;font-size:12px}"));
}

UiLabelItem::~UiLabelItem() = default;

void UiLabelItem::SetText(const QString& text) {
  text_ = text;
  ShowText(false);
}

void UiLabelItem::ShowText(bool struck_through) {
  // The tag is the user's text: escaped, so that it shows as typed.
  const QString escaped = text_.toHtmlEscaped();
  // enterEvent passes true and leaveEvent passes false, so only the hovered chip shows its text
  // struck through.
  text_label_->setText(struck_through
                           ? QStringLiteral("<font color='#f25d8e'><s>%1</s></font>").arg(escaped)
                           : QStringLiteral("<font color='#f25d8e'>%1</font>").arg(escaped));
}

void UiLabelItem::mousePressEvent(QMouseEvent* event) {
  // Only a left press emits sigMousePress; any other button leaves the chip alone.
  if (event->button() != Qt::LeftButton) return;
  pressed_ = true;
  // A receiver may schedule this chip's deletion in response, so this emit is the last step.
  emit sigMousePress();
}

void UiLabelItem::mouseReleaseEvent(QMouseEvent* event) { pressed_ = false; }

void UiLabelItem::enterEvent(QEvent* event) {
  ShowText(true);
  icon_label_->setPixmap(QPixmap(QStringLiteral(":/ID_ICON_TAG")).scaled(13, 13));
  text_label_->setStyleSheet(QLatin1String(kHoverTextStyle));
}

void UiLabelItem::leaveEvent(QEvent* event) {
  ShowText(false);
  icon_label_->setPixmap(QPixmap(QStringLiteral(":/ID_ICON_TAG")).scaled(13, 13));
  text_label_->setStyleSheet(QLatin1String(kHoverTextStyle));
}
