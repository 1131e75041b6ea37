/*
 * Paints each item through the standard delegate, using a copy of its style option with the focus
 * state cleared.
 */
#include "widgets/NoFocusDelegate.h"

NoFocusDelegate::NoFocusDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

NoFocusDelegate::~NoFocusDelegate() = default;

void NoFocusDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
  QStyleOptionViewItem without_focus(option);
  without_focus.state &= ~QStyle::State_HasFocus;
  QStyledItemDelegate::paint(painter, without_focus, index);
}
