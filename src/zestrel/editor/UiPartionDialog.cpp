/*
 * Builds the dialog body as a fixed-width column of UiPartionListItem rows inside content_, which
 * goes to the base dialog through AddContent. Each row is told whether its id equals the id given
 * at construction. Its itemSelected signal is forwarded unchanged as sigPartionSelected.
 */
#include "editor/UiPartionDialog.h"

#include <QLabel>
#include <QVBoxLayout>

#include "editor/UiPartionListItem.h"

namespace {
constexpr int kWidth = 335;
}  // namespace

UiPartionDialog::UiPartionDialog(int current_type_id, QWidget* parent)
    : UiBaseDialog(parent), current_type_id_(current_type_id) {
  setFixedWidth(kWidth);
  content_ = new QWidget(this);
  list_layout_ = new QVBoxLayout(content_);
  list_layout_->setContentsMargins(4, 4, 5, 9);
  list_layout_->setSpacing(0);
  list_layout_->setAlignment(Qt::AlignHCenter);
  AddContent(content_);
  // The separator is kWidth - 10, that is 325 px, wide.
  Separator()->setFixedSize(kWidth - 10, 1);
  setMinimumHeight(0);
}

UiPartionDialog::~UiPartionDialog() = default;

void UiPartionDialog::AddItem(int id, const QString& name, const QString& description) {
  auto* item = new UiPartionListItem(this);
  item->SetInfo(id, name, description, id == current_type_id_);
  // addWidget reparents the row to content_, which is why Items finds it as a direct child there.
  list_layout_->addWidget(item);
  connect(item, &UiPartionListItem::itemSelected, this, &UiPartionDialog::sigPartionSelected);
}

QList<UiPartionListItem*> UiPartionDialog::Items() const {
  return content_->findChildren<UiPartionListItem*>(QString(), Qt::FindDirectChildrenOnly);
}
