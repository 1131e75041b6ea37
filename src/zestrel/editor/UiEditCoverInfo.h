// The third step of the archive editor: the archive's cover (chosen, cut
// and previewed in the picture area) with the "submit archive" and "last
// step" buttons.
#pragma once

#include <QWidget>

#include "foundation/ugcInfo.h"

class QLabel;
class QPushButton;
class UiPhotoShotDialog;

class UiEditCoverInfo : public QWidget {
  Q_OBJECT
 public:
  // `parent` is the page container inside the editor window. The editor
  // connects the submit and last-step buttons itself (one connection each:
  // a second one would submit twice).
  explicit UiEditCoverInfo(QWidget* parent = nullptr);
  ~UiEditCoverInfo() override;

  // Shows the archive's stored cover.
  void SetInfo(const ugcInfo& info);
  // Writes the cut cover, when the user cut one in this editor, as a new
  // file into the current user's cover cache and puts its path into
  // `info.cover_path`; the previous cover file of the cache is deleted
  // after the archive store's next save. Nothing changes when no picture
  // was cut, nobody is logged in or the file cannot be written.
  void SaveCover(ugcInfo& info);

  UiPhotoShotDialog* PictureArea() const { return photo_shot_; }
  QPushButton* LastStepButton() const { return last_step_button_; }
  QPushButton* SubmitButton() const { return submit_button_; }
  QPushButton* ReselectButton() const { return reselect_button_; }

 signals:
  void sigCloseTemplateDlg();

 public slots:
  void sltShowReselect();
  void sltHideReselect();

 private:
  QPushButton* last_step_button_ = nullptr;
  QPushButton* submit_button_ = nullptr;
  QPushButton* reselect_button_ = nullptr;
  UiPhotoShotDialog* photo_shot_ = nullptr;
};
