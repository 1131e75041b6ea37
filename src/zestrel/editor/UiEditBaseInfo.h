// Step 1 of the archive editor: the kind (self-made or reprint), the event
// of a self-made archive, the source of a reprint, and the partition
// (type), chosen in two levels: a button per top-level partition opens the
// partition picker with its children. Ten types accept reprints only.
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <vector>

#include "editor/UiEditInfoDelegate.h"
#include "foundation/missionInfo.h"
#include "foundation/partionInfo.h"
#include "foundation/ugcInfo.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class UiErrorLabel;
class UiExtendLineEdit;
class UiPartionDialog;

class UiEditBaseInfo : public QWidget, public UiEditInfoDelegate {
  Q_OBJECT
 public:
  // Types that accept reprints only.
  static bool IsReprintOnlyType(int type_id);

  // Fills the event list and the partition buttons from the archive store.
  explicit UiEditBaseInfo(QWidget* parent = nullptr);
  ~UiEditBaseInfo() override;

  void SetInfo(const ugcInfo& info);
  // Writes copyright, event, source and type into `info`.
  void GetInfo(ugcInfo& info) const;
  bool CheckInfo() override;
  void SetEnabled(bool enabled);
  void FillMissions(const std::vector<missionInfo>& missions);
  void FillPartions(const std::vector<partionInfo>& partitions);
  void ClosePartionPopup();

  // Widgets and state, for the editor, tests and pictures.
  int TypeId() const { return type_id_; }
  QRadioButton* DiyRadio() const { return diy_radio_; }
  QRadioButton* ReprintRadio() const { return reprint_radio_; }
  QComboBox* EventCombo() const { return event_combo_; }
  UiExtendLineEdit* SourceEdit() const { return source_edit_; }
  QWidget* EventRow() const { return event_row_; }
  QWidget* SourceRow() const { return source_row_; }
  QWidget* SelectedRow() const { return selected_row_; }
  QLabel* ChosenLabel() const { return chosen_label_; }
  QLabel* PartionHint() const { return partion_hint_; }
  UiErrorLabel* KindError() const { return kind_error_; }
  UiErrorLabel* PartionError() const { return partion_error_; }
  const QList<QPushButton*>& PartionButtons() const { return partion_buttons_; }
  QPushButton* NextButton() const { return next_button_; }
  UiPartionDialog* PartionPopup() const;

 signals:
  void sigNextStep();
  void sigCloseTemplateDlg();

 public slots:
  void sltShowDiy();
  void sltShowReprint();
  void sltSelectPartion();
  void sltPartionSelected(int id);
  void sltNextStep();
  void sltTitErr(int code);
  void sltClosePartionDialog();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void BuildWidgets();
  // Checks "reprint" and shows its row.
  void ForceReprint();
  void ShowKindError(const QString& text, bool source_in_error);

  QLabel* selected_caption_ = nullptr;
  QLabel* chosen_label_ = nullptr;
  QGridLayout* partion_grid_ = nullptr;
  QRadioButton* diy_radio_ = nullptr;
  QRadioButton* reprint_radio_ = nullptr;
  QRadioButton* none_radio_ = nullptr;
  QComboBox* event_combo_ = nullptr;
  UiExtendLineEdit* source_edit_ = nullptr;
  QWidget* event_row_ = nullptr;
  QWidget* source_row_ = nullptr;
  QPointer<UiPartionDialog> partion_popup_;
  QList<QPushButton*> partion_buttons_;
  UiErrorLabel* kind_error_ = nullptr;
  UiErrorLabel* partion_error_ = nullptr;
  QWidget* selected_row_ = nullptr;
  QLabel* partion_hint_ = nullptr;
  QPushButton* next_button_ = nullptr;
  std::vector<partionInfo> partitions_;
  int type_id_ = -1;
  bool enabled_ = true;
};
