// The login form's drop-down list of remembered accounts. Its popup is a
// list whose rows are ComboBoxItem widgets: clicking a row hands its name to
// the combo box's parent (slot sltShowAccount(QString)), its delete button
// takes the row out and emits sigDelItem with the name.
#pragma once

#include <QComboBox>

class QListWidget;

class UiComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit UiComboBox(QWidget* parent = nullptr);
  ~UiComboBox() override;

  // Appends a row showing name.
  void AddRow(const QString& name);

  QListWidget* List() const { return list_; }

 signals:
  void sigDelItem(QString name);

 public slots:
  void sltDelItem(QString name);

 protected:
  bool event(QEvent* event) override;

 private:
  QListWidget* list_ = nullptr;
};
