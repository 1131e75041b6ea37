// The empty state of the cover picture area: one large "upload your cover"
// button.
#pragma once

#include <QWidget>

class QHBoxLayout;
class QPushButton;

class UiAddPixWidget : public QWidget {
  Q_OBJECT
 public:
  explicit UiAddPixWidget(QWidget* parent = nullptr);
  ~UiAddPixWidget() override;

  QPushButton* AddButton() const { return add_button_; }

 signals:
  void sigLoadPixmap();

 public slots:
  void sltLoadPixmap();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QHBoxLayout* layout_ = nullptr;
  QPushButton* add_button_ = nullptr;
};
