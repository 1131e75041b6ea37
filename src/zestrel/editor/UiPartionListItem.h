// One child partition in the partition picker: its name and a grey hint
// (its description, shortened to fit, whole in the tool tip). A left click
// reports its id.
#pragma once

#include <QWidget>

class QLabel;

class UiPartionListItem : public QWidget {
  Q_OBJECT
 public:
  explicit UiPartionListItem(QWidget* parent = nullptr);
  ~UiPartionListItem() override;

  // `selected`: the child is the archive's current type (pink name).
  void SetInfo(int id, const QString& name, const QString& description, bool selected);

  int Id() const { return id_; }
  bool Hovered() const { return hovered_; }
  QLabel* NameLabel() const { return name_label_; }
  QLabel* HintLabel() const { return hint_label_; }

 signals:
  void itemSelected(int id);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void enterEvent(QEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* name_label_ = nullptr;
  QLabel* hint_label_ = nullptr;
  bool hovered_ = false;
  int id_ = -1;
};
