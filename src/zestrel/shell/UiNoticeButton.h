// The rolling notice line of the title bar: a bell and one line of text.
#pragma once

#include <QPushButton>

class QLabel;

class UiNoticeButton : public QPushButton {
  Q_OBJECT
 public:
  explicit UiNoticeButton(QWidget* parent = nullptr);
  ~UiNoticeButton() override;

  QPushButton* TextButton() const { return text_button_; }

 public slots:
  // Shows the text shortened to 450 px.
  void sltSetNoticeText(const QString& text);

 protected:
  void enterEvent(QEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void SetLook(const char* icon, const char* color);

  QLabel* icon_label_ = nullptr;
  QPushButton* text_button_ = nullptr;
};
