// Step 2 of the archive editor: the title (at most 80 characters), the tags
// (1 to 10, in the tag box) and the description (at most 250 characters).
// While all three kinds of error show it asks the editor to grow
// (sigChangeSize); a tag box grown for its chip rows adds its own height.
#pragma once

#include <QWidget>

#include "editor/UiEditInfoDelegate.h"
#include "foundation/ugcInfo.h"

class QLabel;
class QPushButton;
class QVBoxLayout;
class UiErrorLabel;
class UiExtendLineEdit;
class UiExtendTextEdit;
class UiLabelWidget;

class UiEditDetailInfo : public QWidget, public UiEditInfoDelegate {
  Q_OBJECT
 public:
  explicit UiEditDetailInfo(QWidget* parent = nullptr);
  ~UiEditDetailInfo() override;

  void SetInfo(const ugcInfo& info);
  // Writes title, tags and description into `info`.
  void GetInfo(ugcInfo& info) const;
  bool CheckInfo() override;
  // Pixels the tag box has grown beyond its usual height.
  int ExtraHeight() const;

  // Widgets, for the editor, tests and pictures.
  UiExtendLineEdit* TitleEdit() const { return title_edit_; }
  UiExtendTextEdit* DescEdit() const { return desc_edit_; }
  UiLabelWidget* TagBox() const { return tag_box_; }
  QLabel* TagHint() const { return tag_hint_; }
  UiErrorLabel* TitleError() const { return title_error_; }
  UiErrorLabel* DescError() const { return desc_error_; }
  QPushButton* NextButton() const { return next_button_; }
  QPushButton* PreviousButton() const { return previous_button_; }

 signals:
  void sigShowLabelErr(int code);
  void sigNextStep();
  void sigChangeSize(bool tall);
  void sigCloseTemplateDlg();

 public slots:
  void sltGetLabelNumChanged(int count);
  void sltNextBtn();
  void sltTitErr(int code);
  void sltDescErr(int code);
  void sltGetLabelErr(int code);
  void sltChangeWindowSize();

 private:
  void ShowTitleError(const QString& text);
  void ShowDescError(const QString& text);

  QLabel* title_caption_ = nullptr;
  UiExtendLineEdit* title_edit_ = nullptr;
  QVBoxLayout* layout_ = nullptr;
  QLabel* tag_caption_ = nullptr;
  UiLabelWidget* tag_box_ = nullptr;
  QLabel* desc_caption_ = nullptr;
  UiExtendTextEdit* desc_edit_ = nullptr;
  QPushButton* next_button_ = nullptr;
  QPushButton* previous_button_ = nullptr;
  QLabel* tag_hint_ = nullptr;
  int tag_count_ = 0;
  bool title_error_shown_ = false;
  bool desc_error_shown_ = false;
  bool tag_error_shown_ = false;
  UiErrorLabel* title_error_ = nullptr;
  UiErrorLabel* desc_error_ = nullptr;
};
