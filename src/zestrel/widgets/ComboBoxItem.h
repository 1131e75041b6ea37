// One row of the login form's account list: the remembered name and a
// button that forgets it.
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

class ComboBoxItem : public QWidget {
  Q_OBJECT
 public:
  explicit ComboBoxItem(QWidget* parent = nullptr);
  ~ComboBoxItem() override;

  void SetName(const QString& name);
  QString Name() const;
  QPushButton* DeleteButton() const { return delete_button_; }

 signals:
  void sigDel(QString name);
  void sigSelect(QString name);

 public slots:
  void sltDelete();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QLabel* name_label_ = nullptr;
  bool pressed_ = false;
  QPushButton* delete_button_ = nullptr;
};
