// The client's message box: a message with one "I see" button, or, after
// SetChoiceText, a message with a grey detail line and two choice buttons.
#pragma once

#include "widgets/UiBaseDialog.h"

class QLabel;
class QPushButton;

class UiConfirmDialog : public UiBaseDialog {
  Q_OBJECT
 public:
  explicit UiConfirmDialog(QWidget* parent = nullptr);
  ~UiConfirmDialog() override;

  void SetText(const QString& text);
  void SetTitle(const QString& text);
  // Switches to the two-choice form for good; the detail line shows `text`
  // shortened to 300 px.
  void SetChoiceText(const QString& text);
  void SetButtonTexts(const QString& ok_text, const QString& cancel_text);

  QLabel* MessageLabel() const { return message_label_; }
  QLabel* DetailLabel() const { return detail_label_; }
  QPushButton* SeeButton() const { return see_button_; }
  QPushButton* OkButton() const { return ok_button_; }
  QPushButton* CancelButton() const { return cancel_button_; }

 signals:
  void sigOk();
  void sigCancel();

 private:
  QLabel* message_label_ = nullptr;
  QLabel* detail_label_ = nullptr;
  QPushButton* see_button_ = nullptr;
  QPushButton* ok_button_ = nullptr;
  QPushButton* cancel_button_ = nullptr;
};
