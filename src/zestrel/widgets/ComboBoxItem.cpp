/*
 * Lays out one fixed 340×34 row with a plain-text name on the left and a small delete button on
 * the right. The delete button emits sigDel, and a click on the row emits sigSelect, each with the
 * label's current text.
 */
#include "widgets/ComboBoxItem.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

ComboBoxItem::ComboBoxItem(QWidget* parent) : QWidget(parent) {
  setFixedSize(340, 34);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(14, 11, 5, 11);
  name_label_ = new QLabel(this);
  name_label_->setStyleSheet(QStringLiteral("QLabel{font-size:12px;color:#222222;}"));
  // A remembered name is the user's own text, never markup.
  name_label_->setTextFormat(Qt::PlainText);
  layout->addWidget(name_label_, 0, Qt::AlignLeft);
  layout->addStretch();
  delete_button_ = new QPushButton(this);
  delete_button_->setFixedSize(12, 12);
  delete_button_->setCursor(Qt::PointingHandCursor);
  delete_button_->setStyleSheet(QStringLiteral(
      "QPushButton{border:none;background-image:url(:/ID_ICON_CLOSE2_NORMAL);"
      "background-repeat:no-repeat;background-position:center;}"
      "QPushButton:hover{border:none;background-image:url(:/ID_ICON_CLOSE2_HOVER);"
      "background-repeat:no-repeat;background-position:center;}"));
  layout->addWidget(delete_button_, 0, Qt::AlignRight);
  connect(delete_button_, &QPushButton::clicked, this, &ComboBoxItem::sltDelete);
}

ComboBoxItem::~ComboBoxItem() = default;

void ComboBoxItem::SetName(const QString& name) { name_label_->setText(name); }

QString ComboBoxItem::Name() const { return name_label_->text(); }

void ComboBoxItem::sltDelete() { emit sigDel(name_label_->text()); }

// The base handler is not called, so the press stays with the row. Only the left button arms the
// selection.
void ComboBoxItem::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) pressed_ = true;
}

// A release after a left press emits sigSelect, whichever button is released and wherever the
// pointer now is. A release without such a press is ignored.
void ComboBoxItem::mouseReleaseEvent(QMouseEvent* event) {
  if (!pressed_) return;
  pressed_ = false;
  emit sigSelect(name_label_->text());
}
