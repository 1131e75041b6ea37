// The feedback dialog: the address users send their advice to, with a
// button that copies it, and a link that sends the client's log file to the
// main API server (UploadLogFileTask with "user feedback", which files the
// feedback record once the log is up). The dialog receives the upload's
// result itself and shows it in a toast; while one upload runs, the link
// starts no other, from this dialog or a later one.
#pragma once

#include "platform/MessageReceiver.h"
#include "widgets/UiBaseDialog.h"

class QLineEdit;
class QPushButton;

class UiAdviceDialog : public UiBaseDialog, public MessageReceiver {
  Q_OBJECT
 public:
  explicit UiAdviceDialog(QWidget* parent = nullptr);
  ~UiAdviceDialog() override;

  bool HandleWindowMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;

  // Whether a log upload started by the link is still running.
  static bool LogUploadRunning();

  QLineEdit* AddressEdit() const { return address_edit_; }
  QPushButton* CopyButton() const { return copy_button_; }
  QPushButton* LogLink() const { return log_link_; }
  QPushButton* SeeButton() const { return see_button_; }

 public slots:
  void sltCopyToClipBoard();
  void sltFeedBack();

 private:
  void Toast(const QString& text, int width);

  QLineEdit* address_edit_ = nullptr;
  QPushButton* copy_button_ = nullptr;
  QPushButton* log_link_ = nullptr;
  QPushButton* see_button_ = nullptr;
};
