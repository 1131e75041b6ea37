// The submitted page's view after a refused request: a picture and
// "load failed, please retry".
#pragma once

#include <QWidget>

class QLabel;

class UiLoadFailedPage : public QWidget {
  Q_OBJECT
 public:
  explicit UiLoadFailedPage(QWidget* parent = nullptr);
  ~UiLoadFailedPage() override;

  QLabel* TextLabel() const { return text_label_; }

 private:
  QLabel* text_label_ = nullptr;
};
