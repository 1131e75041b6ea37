// The frameless, window-modal dialog frame shared by the client's dialogs:
// a title row with a close button, a separator, a body, a drop shadow and
// rounded corners. Deletes itself when closed.
#pragma once

#include <QFrame>
#include <QPixmap>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

class UiBaseDialog : public QFrame {
  Q_OBJECT
 public:
  explicit UiBaseDialog(QWidget* parent = nullptr);
  ~UiBaseDialog() override;

  void AddContent(QWidget* widget);
  void SetTitle(const QString& text);
  void SetIcon(const QPixmap& pixmap);
  void ShowDialog();

  // Widgets of the frame, for subclasses and tests.
  QWidget* TitleRow() const { return title_row_; }
  QLabel* TitleLabel() const { return title_label_; }
  QPushButton* CloseButton() const { return close_button_; }
  QLabel* Separator() const { return separator_; }

 signals:
  void sigClose();

 public slots:
  void sltClose();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* separator_ = nullptr;
  int drag_x_ = 0;
  int drag_y_ = 0;
  bool dragging_ = false;
  QWidget* title_row_ = nullptr;
  QLabel* icon_label_ = nullptr;
  QLabel* title_label_ = nullptr;
  QPushButton* close_button_ = nullptr;
  QVBoxLayout* body_layout_ = nullptr;
};
