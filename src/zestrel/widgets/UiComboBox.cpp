/*
 * Builds the account drop-down on one QListWidget that serves as both its model and its view, so
 * that each row can be a ComboBoxItem widget. AddRow wires each row's delete signal to sltDelItem
 * and, where the row has one, its select signal to the parent's sltShowAccount. sltDelItem finds
 * the sending row's list item, deletes it and passes the name on through sigDelItem.
 */
#include "widgets/UiComboBox.h"

#include <QListWidget>

#include "widgets/CheckedConnect.h"
#include "widgets/ComboBoxItem.h"

UiComboBox::UiComboBox(QWidget* parent) : QComboBox(parent) {
  setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
  setAttribute(Qt::WA_TranslucentBackground);
  setContextMenuPolicy(Qt::NoContextMenu);
  list_ = new QListWidget(this);
  list_->setStyleSheet(QStringLiteral(
      "QListWidget{border-radius:4px;border-top-left-radius:0px;border-top-right-radius:0px;"
      "padding:5px 0px;outline:none;}"
      "QListWidget::item:selected{background-color:#e5e9ef;border:none;}"));
  // The model is set before the view, so the model that setView gives the view is already the
  // list's own and the list keeps its items.
  setModel(list_->model());
  setView(list_);
}

UiComboBox::~UiComboBox() = default;

void UiComboBox::AddRow(const QString& name) {
  auto* row = new ComboBoxItem(this);
  row->SetName(name);
  connect(row, &ComboBoxItem::sigDel, this, &UiComboBox::sltDelItem);
  ConnectIfPresent(row, "sigSelect(QString)", parentWidget(), "sltShowAccount(QString)");
  auto* item = new QListWidgetItem(list_);
  // The list item itself cannot be selected; the row widget placed on it takes the clicks.
  item->setFlags(item->flags() & ~Qt::ItemIsSelectable);
  // The item's height comes from the row widget's size when the row is added.
  item->setSizeHint(row->size());
  list_->setItemWidget(item, row);
}

void UiComboBox::sltDelItem(QString name) {
  // Only a ComboBoxItem sender is acted on; a direct call, with no sender, returns without
  // removing a row or emitting.
  auto* row = qobject_cast<ComboBoxItem*>(sender());
  if (!row) return;
  for (int i = 0; i < list_->count(); ++i) {
    if (list_->itemWidget(list_->item(i)) != row) continue;
    // Only the first item that carries this row is taken out; sigDelItem is still emitted when no
    // item matched.
    delete list_->takeItem(i);
    break;
  }
  emit sigDelItem(name);
}

bool UiComboBox::event(QEvent* event) {
  // The popup is frameless and carries no drop shadow of the window system
  // (see the window flags above), so nothing is to be taken off here.
  return QComboBox::event(event);
}
