// One tag chip of the tag input: a tag icon and the tag's text; pressing it
// with the left button asks the input to remove it. The text is shown
// literally, whatever it holds.
#pragma once

#include <QString>
#include <QWidget>

class QLabel;

class UiLabelItem : public QWidget {
  Q_OBJECT
 public:
  explicit UiLabelItem(QWidget* parent = nullptr);
  ~UiLabelItem() override;

  void SetText(const QString& text);
  QString Text() const { return text_; }
  QLabel* TextLabel() const { return text_label_; }

 signals:
  void sigMousePress();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void ShowText(bool struck_through);

  bool pressed_ = false;
  QLabel* icon_label_ = nullptr;
  QLabel* text_label_ = nullptr;
  QString text_;
};
