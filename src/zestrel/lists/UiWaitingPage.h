// The submitted page's view while a page of archives loads: the loading
// animation, running for the page's life.
#pragma once

#include <QWidget>

class QLabel;
class QMovie;

class UiWaitingPage : public QWidget {
  Q_OBJECT
 public:
  explicit UiWaitingPage(QWidget* parent = nullptr);
  ~UiWaitingPage() override;

  QMovie* Movie() const { return movie_; }

 private:
  QLabel* animation_ = nullptr;
  QMovie* movie_ = nullptr;
};
