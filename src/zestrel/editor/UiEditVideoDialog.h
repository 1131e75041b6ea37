// The part editor: the title (at most 80 characters) and description (at
// most 250) of one part of an archive, over a mask on the main window.
// A stored part the site does not have yet is changed in the archive store
// (its upload and its addition to an archive send what is stored there); a
// part the site has (of a submitted archive, or copied from one into its
// local copy) is handed to the opener with sigEditVideo, which sends it to
// the site. Either way the new title is reported with sigSetTitle. Deletes
// itself when closed.
#pragma once

#include <QPointer>
#include <QWidget>

#include <string>

#include "foundation/videoInfo.h"

class MaskedDialog;
class QLabel;
class QPushButton;
class UiErrorLabel;
class UiExtendLineEdit;
class UiExtendTextEdit;

class UiEditVideoDialog : public QWidget {
  Q_OBJECT
 public:
  // The dialog belongs to the opener's top-level window.
  explicit UiEditVideoDialog(QWidget* parent);
  ~UiEditVideoDialog() override;

  // The archive's server id (-1 for none), its title and the part's label
  // ("P1" ...), shown in the badge and used as title when none is given.
  void SetHeader(qint64 aid, const std::string& archive_title, const QString& part_label);
  void SetVideoInfo(qint64 id, const videoInfo& info);
  void ShowWithMask();
  // Tells the user over `parent` that a part edit was not kept.
  static void ShowEditFailed(QWidget* parent);
  // Closes because the member leaves (a logout, the client's exit): a part
  // only stored keeps what was typed; nothing goes to the site for a
  // member who has left, and nothing is asked.
  void CloseForLeaving();

  // Widgets, for tests and pictures.
  QLabel* ArchiveTitleLabel() const { return archive_title_; }
  QLabel* PartBadge() const { return part_badge_; }
  UiErrorLabel* TitleError() const { return title_error_; }
  UiErrorLabel* DescError() const { return desc_error_; }
  UiExtendLineEdit* TitleEdit() const { return title_edit_; }
  UiExtendTextEdit* DescEdit() const { return desc_edit_; }
  QPushButton* SaveButton() const { return save_button_; }
  QPushButton* CloseButton() const { return close_button_; }
  MaskedDialog* Mask() const;

 signals:
  void sigSetTitle(QString title);
  void sigEditVideo(qint64 aid, videoInfo info);

 public slots:
  void sltClose();
  void sltTitErr(int code);
  void sltDescErr(int code);
  void sltSaveInfo();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  enum class Via { kSaveButton, kClose, kLeaving };
  // Saves unless an error line shows; closes unless the save button asked
  // and an error line shows. Leaving always closes and only stores.
  void Save(Via via);
  void CloseWithMask();

  QPointer<MaskedDialog> mask_;
  QLabel* archive_title_ = nullptr;
  QLabel* part_badge_ = nullptr;
  UiErrorLabel* title_error_ = nullptr;
  UiErrorLabel* desc_error_ = nullptr;
  UiExtendLineEdit* title_edit_ = nullptr;
  UiExtendTextEdit* desc_edit_ = nullptr;
  QPushButton* save_button_ = nullptr;
  QPushButton* close_button_ = nullptr;
  videoInfo part_;
  qint64 aid_ = -1;
  bool closed_ = false;
};
