// The archive editor: a frameless window over a mask on the main window in
// which the user fills in one archive in three steps (base info, detail
// info, cover) and may apply one of their templates. A stored archive is
// written back into the archive store when the editor closes and handed to
// the main window for submission by id (sigSubmit(qint64)); an archive that
// exists only on the server travels as a whole record (sigSubmit(ugcInfo),
// sigUpdateInfo(ugcInfo)). It starts no request itself. Only one editor
// exists at a time (EditorOpenFlag). Deletes itself when closed.
#pragma once

#include <QPointer>
#include <QWidget>

#include "foundation/ugcInfo.h"

class MaskedDialog;
class QLabel;
class QPushButton;
class QStackedLayout;
class UiEditBaseInfo;
class UiEditCoverInfo;
class UiEditDetailInfo;
class UiTemplateDialog;

class UiEditArchive : public QWidget {
  Q_OBJECT
 public:
  // The editor belongs to the opener's top-level window, which also
  // receives sigSubmit (its sltSubmit(qint64) and sltSubmit(ugcInfo)).
  explicit UiEditArchive(QWidget* parent);
  ~UiEditArchive() override;

  // Edits the stored archive with this id.
  void LoadArchiveById(qint64 id);
  // Edits the given record (an archive on the server, or a template).
  void LoadArchiveInfo(const ugcInfo& info);
  void ShowWithMask();
  // Writes the pages into the archive and reports it (`closing`: the editor
  // closes without a submission).
  void CollectInfo(bool closing);
  void MarkStepsDone();
  void CloseTemplatePopup();
  // Closes because the member leaves (a logout): a stored archive keeps
  // what was typed, as with the close button, but the window is not asked
  // to commit it.
  void CloseForLeaving();

  // State and widgets, for tests and pictures.
  qint64 ArchiveId() const { return archive_id_; }
  const ugcInfo& Archive() const { return archive_; }
  bool Step2Reached() const { return step2_reached_; }
  bool Step3Reached() const { return step3_reached_; }
  bool BaseStepEnabled() const { return base_enabled_; }
  QLabel* StepLabel(int step) const { return step_labels_[step - 1]; }
  QPushButton* StepButton(int step) const { return step_buttons_[step - 1]; }
  QPushButton* TemplateButton() const { return template_button_; }
  QPushButton* CloseButton() const { return close_button_; }
  UiEditBaseInfo* BasePage() const { return base_page_; }
  UiEditDetailInfo* DetailPage() const { return detail_page_; }
  UiEditCoverInfo* CoverPage() const { return cover_page_; }
  QWidget* CurrentPage() const;
  UiTemplateDialog* TemplatePopup() const;
  MaskedDialog* Mask() const;

 signals:
  void sigUpdateInfo();
  void sigSubmit(qint64 id);
  void sigSubmit(ugcInfo info);
  void sigUpdateInfo(ugcInfo info);

 public slots:
  void sltClose();
  void sltToBaseInfo();
  void sltToDetailInfo();
  void sltToCoverInfo();
  void sltToDetail();
  void sltToCover();
  void sltSubmit();
  void sltUnAbleBase();
  void sltChangeSize(bool tall);
  void sltShowTemplateDialog();
  void sltCloseTempletDialog();
  void sltGetTemplate(int tid);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  enum class Look { kCurrent, kReached, kUnreached };
  void SetLook(int step, Look look);
  // Shows the record in the pages and the steps its state allows.
  void ShowArchive(const ugcInfo& info);
  // The current page's check; a page without one passes.
  bool CurrentPagePasses();
  // Connects sigSubmit to the top-level window's sltSubmit slots.
  void ConnectSubmitTo(QWidget* window);
  // Closes the popups, the mask and the editor (deleted later).
  void CloseAll();

  QPointer<MaskedDialog> mask_;
  QLabel* step_labels_[3] = {};
  QPushButton* step_buttons_[3] = {};
  QStackedLayout* page_stack_ = nullptr;
  QWidget* page_area_ = nullptr;
  UiEditBaseInfo* base_page_ = nullptr;
  UiEditDetailInfo* detail_page_ = nullptr;
  UiEditCoverInfo* cover_page_ = nullptr;
  QPushButton* template_button_ = nullptr;
  QPushButton* close_button_ = nullptr;
  QPointer<UiTemplateDialog> template_popup_;
  bool step2_reached_ = false;
  bool step3_reached_ = false;
  qint64 archive_id_ = -1;
  ugcInfo archive_;
  bool base_enabled_ = true;
  int anchor_x_ = 0;
  int anchor_y_ = 0;
  bool closed_ = false;
};
