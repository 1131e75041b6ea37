/*
 * Keeps chips_ in the order they were added, matching a horizontal layout that ends in a stretch.
 * Every removal path, including Clear and DeleteItem, goes through Remove, which drops the chip
 * from both the list and the layout. Only the press path, sltDeleteItem, emits sigItemDeleted.
 */
#include "editor/UiLabelPutWidget.h"

#include <QHBoxLayout>

#include "editor/UiLabelItem.h"

UiLabelPutWidget::UiLabelPutWidget(QWidget* parent) : QWidget(parent) {
  layout_ = new QHBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(10);
  layout_->addStretch();
}

UiLabelPutWidget::~UiLabelPutWidget() = default;

bool UiLabelPutWidget::AddItem(const QString& text) {
  // Duplicates are found by exact text, so "a" and " a" are both accepted. Blank-only text is
  // caught by trimming.
  if (text.trimmed().isEmpty() || Items().contains(text)) return false;
  auto* chip = new UiLabelItem(this);
  chip->SetText(text);
  connect(chip, &UiLabelItem::sigMousePress, this, &UiLabelPutWidget::sltDeleteItem);
  chips_.append(chip);
  layout_->insertWidget(layout_->count() - 1, chip);  // before the closing stretch
  return true;
}

bool UiLabelPutWidget::DeleteItem(const QString& text) {
  for (UiLabelItem* chip : chips_) {
    if (chip->Text() != text) continue;
    Remove(chip);
    return true;
  }
  return false;
}

void UiLabelPutWidget::Clear() {
  while (!chips_.isEmpty()) Remove(chips_.last());
}

QStringList UiLabelPutWidget::Items() const {
  QStringList texts;
  for (const UiLabelItem* chip : chips_) texts << chip->Text();
  return texts;
}

void UiLabelPutWidget::sltDeleteItem() {
  auto* chip = qobject_cast<UiLabelItem*>(sender());
  // A press from a chip that is no longer in chips_ is ignored.
  if (!chip || !chips_.contains(chip)) return;
  const QString text = chip->Text();
  Remove(chip);
  emit sigItemDeleted(text);
}

void UiLabelPutWidget::Remove(UiLabelItem* chip) {
  // The chip leaves the list and the layout before it is hidden, so the remaining chips close the
  // gap.
  chips_.removeOne(chip);
  layout_->removeWidget(chip);
  chip->hide();
  // The press that removes a chip is still being delivered to it.
  chip->deleteLater();
}
