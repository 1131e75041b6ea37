// The submitted page's view of an empty result: "we can't find such a
// video" above a picture.
#pragma once

#include <QWidget>

class QLabel;

class UiSearchFailedPage : public QWidget {
  Q_OBJECT
 public:
  explicit UiSearchFailedPage(QWidget* parent = nullptr);
  ~UiSearchFailedPage() override;

  QLabel* TextLabel() const { return text_label_; }

 private:
  QLabel* text_label_ = nullptr;
};
