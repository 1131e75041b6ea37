// The result of a submission in a small frameless, window-modal window:
// a picture, "submitted successfully" with "waiting for reviewing", or
// "submitted failed" with "network mistake", and a "confirm" button that
// closes it. Deletes itself when closed.
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

class UiEditFinishedDialog : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 360;
  static constexpr int kHeight = 250;

  // The dialog belongs to the window of `parent`.
  explicit UiEditFinishedDialog(QWidget* parent = nullptr);
  ~UiEditFinishedDialog() override;

  // Shows the success form (the default) or the failure form.
  void SetResult(bool success);
  // Centres the dialog over its window and shows it.
  void ShowDialog();

  bool Success() const { return success_; }
  QLabel* PictureLabel() const { return picture_label_; }
  QLabel* TitleLabel() const { return title_label_; }
  QLabel* MessageLabel() const { return message_label_; }
  QPushButton* ConfirmButton() const { return confirm_button_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool success_ = true;
  QLabel* picture_label_ = nullptr;
  QLabel* title_label_ = nullptr;
  QLabel* message_label_ = nullptr;
  QPushButton* confirm_button_ = nullptr;
};
