// The settings window over the main window (its parent), with a dark mask
// laid over the main window while it is open: the number of files uploaded
// at the same time, closing to the notification area, four reminders, a
// manual update check, the version and the licence link. Every change is
// written to the profile at once. Deletes itself when closed.
//
// The owner answers two requests when it has the slots: the list's choice
// goes to its sltTaskNum(int) (the index: 0 is "5", 4 is "1") and the
// update button to its sltUpdate().
#pragma once

#include <QPointer>
#include <QWidget>

#include "widgets/MaskedDialog.h"

class QCheckBox;
class QComboBox;
class QPushButton;

class UiSettingDialog : public QWidget {
  Q_OBJECT
 public:
  explicit UiSettingDialog(QWidget* parent = nullptr);
  ~UiSettingDialog() override;

  // Shows the mask, then the dialog.
  void ShowWithMask();

  // Widgets, for tests and pictures.
  MaskedDialog* Mask() const { return mask_; }
  QComboBox* UploadCountList() const { return upload_count_; }
  QCheckBox* CloseToTrayBox() const { return close_to_tray_; }
  QCheckBox* RemindUploadingBox() const { return remind_uploading_; }
  QCheckBox* RemindUnsubmittedBox() const { return remind_unsubmitted_; }
  QCheckBox* RemindUploadedBox() const { return remind_uploaded_; }
  QCheckBox* RemindUpdateBox() const { return remind_update_; }
  QPushButton* UpdateButton() const { return update_button_; }
  QPushButton* LicenseButton() const { return license_button_; }
  QPushButton* CloseButton() const { return close_button_; }

 public slots:
  void initViewData();
  void sltShowLicense();
  void sltSaveViewData();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QPointer<MaskedDialog> mask_;  // deletes itself when closed
  QComboBox* upload_count_ = nullptr;
  QCheckBox* close_to_tray_ = nullptr;
  QCheckBox* remind_uploading_ = nullptr;
  QCheckBox* remind_unsubmitted_ = nullptr;
  QCheckBox* remind_uploaded_ = nullptr;
  QCheckBox* remind_update_ = nullptr;
  QPushButton* close_button_ = nullptr;
  QPushButton* update_button_ = nullptr;
  QPushButton* license_button_ = nullptr;
};
