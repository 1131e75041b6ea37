// Announces a new client version with its release notes; "Go to update"
// runs the downloaded installer once its signature is checked
// (InstallerTrust), "Ignore it" closes. Deletes itself when closed.
//
// A forced update cannot be declined: closing the dialog in any way, and the
// end of the installer, end the client. The dialog asks its owner to do that
// with sigQuitForUpdate(), which the owner connects to its normal exit path
// (saving the uploads' state first); with nobody connected it closes every
// window and leaves the event loop itself. While the check or the installer
// runs, the dialog cannot be closed and its buttons are disabled.
#pragma once

#include "server/update/updateInfo.h"
#include "widgets/UiBaseDialog.h"

class QPushButton;
class QVBoxLayout;

class UiUpdateDialog : public UiBaseDialog {
  Q_OBJECT
 public:
  explicit UiUpdateDialog(QWidget* parent = nullptr);
  ~UiUpdateDialog() override;

  void SetUpdateInfo(const updateInfo& info);

  QVBoxLayout* NotesLayout() const { return notes_layout_; }
  QPushButton* UpdateButton() const { return update_button_; }
  QPushButton* IgnoreButton() const { return ignore_button_; }
  // Whether the installer is being checked or runs.
  bool Busy() const { return busy_; }

 signals:
  // The client is to end for a forced update (once per dialog).
  void sigQuitForUpdate();

 public slots:
  void sltGoUpdate();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // The installer has run (or was refused): a forced update ends the client,
  // otherwise the dialog is usable again.
  void AfterInstaller();
  void SetBusy(bool busy);
  void QuitForUpdate();

  updateInfo info_;
  QVBoxLayout* notes_layout_ = nullptr;
  QPushButton* update_button_ = nullptr;
  QPushButton* ignore_button_ = nullptr;
  bool busy_ = false;
  bool quit_requested_ = false;
};
