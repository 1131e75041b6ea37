// An item delegate that paints every item as if it had no keyboard focus:
// the view's current item gets no focus frame.
#pragma once

#include <QStyledItemDelegate>

class NoFocusDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit NoFocusDelegate(QObject* parent = nullptr);
  ~NoFocusDelegate() override;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
};
