// The partition picker: a small dialog titled with a top-level partition's
// name that lists its children; choosing one reports its id. The child that
// is the archive's current type is shown in pink. Deletes itself on close.
#pragma once

#include <QList>

#include "widgets/UiBaseDialog.h"

class QVBoxLayout;
class UiPartionListItem;

class UiPartionDialog : public UiBaseDialog {
  Q_OBJECT
 public:
  UiPartionDialog(int current_type_id, QWidget* parent = nullptr);
  ~UiPartionDialog() override;

  void AddItem(int id, const QString& name, const QString& description);

  QList<UiPartionListItem*> Items() const;

 signals:
  void sigPartionSelected(int id);

 private:
  QVBoxLayout* list_layout_ = nullptr;
  QWidget* content_ = nullptr;
  int current_type_id_ = -1;
};
