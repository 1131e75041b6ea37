/*
 * Builds and runs step 1 of the archive editor: choosing self-made or reprint, the event or the
 * source that goes with that choice, and a two-level partition picked through a popup. SetInfo
 * loads a record into the widgets and GetInfo writes them back, with type_id_ as the single source
 * of the chosen type. sltPartionSelected is the one place that applies a type: it updates the
 * label, the button highlight and the reprint-only rule, and SetInfo routes through it as well.
 * CheckInfo guards the step; sltNextStep emits sigNextStep only when it passes. Most actions emit
 * sigCloseTemplateDlg so the editor's template popup closes whenever this page is used.
 */
#include "editor/UiEditBaseInfo.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <set>

#include "editor/UiPartionDialog.h"
#include "foundation/ArchiveStore.h"
#include "platform/Logging.h"
#include "widgets/ButtonText.h"
#include "widgets/UiErrorLabel.h"
#include "widgets/UiExtendLineEdit.h"

namespace {

// The type ids that accept reprints only; IsReprintOnlyType looks ids up here.
const std::set<int> ReprintOnlyTypeIds = {32, 33, 37, 51, 54, 83, 86, 145, 146, 147};

const char kPartionStyle[] =
    "QPushButton{border:1px solid #ccd0d7;border-radius:5px;background:#f4f7f7;color:#222222;"
    "font-size:12px;}QPushButton:hover{border:none;border-radius:5px;background:#ff709f;"
    "color:#ffffff;font-size:12px;}";
const char kChosenPartionStyle[] =
    "QPushButton{border:none;border-radius:5px;background:#ff709f;color:#ffffff;font-size:12px;}";
const char kRadioStyle[] =
    "QRadioButton{font-size:12px;color:#222222;background:transparent;spacing:6px;}"
    "QRadioButton::indicator{width:18px;height:18px;}"
    "QRadioButton::indicator:checked{image:url(:/ID_RADIO_CHECKED);}"
    "QRadioButton::indicator:unchecked{image:url(:/ID_RADIO_UNCHECKED);}"
    "QRadioButton::indicator:unchecked:hover{image:url(:/ID_RADIO_UNCHECKED_HOVER);}"
    "QRadioButton::indicator:unchecked:pressed{image:url(:/ID_RADIO_CHECKED);}";
const char kComboStyle[] =
    "QComboBox{border:1px solid #ccd0d7;background:white;border-radius:5px;font-size:14px;"
    "color:#222222;padding-left:10px;padding-right:25px;}"
    "QComboBox::drop-down{border:none;width:25px;}"
    "QComboBox::down-arrow{image:url(:/ID_ICON_DOWN2_NORMAL);}"
    "QComboBox QAbstractItemView{border:1px solid #ccd0d7;background:white;outline:none;}"
    "QComboBox QAbstractItemView::item{height:34px;font-size:12px;color:#222222;"
    "background:white;padding-left:10px;}"
    "QComboBox QAbstractItemView::item:hover{background:#e5e9ef;}"
    "QComboBox QAbstractItemView::item:selected{background:#e5e9ef;color:#222222;}";

// A row widget whose layout leaves `top` pixels above its contents.
QWidget* Row(QWidget* parent, int top, QHBoxLayout** layout) {
  // The caller gets the row's layout through `layout` and adds its widgets to it; zero spacing
  // keeps the gaps set by `top` and explicit addSpacing calls.
  auto* row = new QWidget(parent);
  *layout = new QHBoxLayout(row);
  (*layout)->setContentsMargins(0, top, 0, 0);
  (*layout)->setSpacing(0);
  return row;
}

}  // namespace

// A type id of -1 (no type) is not in the set, so it never counts as reprint-only.
bool UiEditBaseInfo::IsReprintOnlyType(int type_id) {
  return ReprintOnlyTypeIds.count(type_id) != 0;
}

UiEditBaseInfo::UiEditBaseInfo(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
  setFixedSize(615, 540);
  setStyleSheet(QStringLiteral("QWidget{background:transparent;}"));
  BuildWidgets();
  // The lists are read once, at construction; a list that arrives later must be passed to
  // FillMissions or FillPartions.
  ArchiveStore* store = ArchiveStore::GetInstance();
  FillMissions(store->GetMissionList());
  FillPartions(store->GetPartionList());
}

UiEditBaseInfo::~UiEditBaseInfo() {
  // The popup is a separate dialog, so it is closed here rather than left open after the page is
  // gone.
  if (partion_popup_) partion_popup_->close();
}

void UiEditBaseInfo::BuildWidgets() {
  setFocusPolicy(Qt::NoFocus);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 20);
  layout->setSpacing(0);
  layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  // Kind.
  auto* kind_label = new QLabel(tr("type:"), this);
  kind_label->setObjectName(QStringLiteral("EditWndUi_ISDIYLBL"));
  kind_label->setContentsMargins(0, 0, 0, 0);
  QHBoxLayout* kind_layout = nullptr;
  QWidget* kind_row = Row(this, 0, &kind_layout);
  diy_radio_ = new QRadioButton(tr("make by self"), kind_row);
  reprint_radio_ = new QRadioButton(tr("reprint"), kind_row);
  // The hidden radio is checked so that neither visible choice starts checked. The three radios
  // share a parent and are auto-exclusive, so checking this one clears the other two.
  none_radio_ = new QRadioButton(kind_row);
  none_radio_->hide();
  none_radio_->setChecked(true);
  for (QRadioButton* radio : {diy_radio_, reprint_radio_}) {
    radio->setFocusPolicy(Qt::StrongFocus);
    radio->setCursor(Qt::PointingHandCursor);
    radio->setStyleSheet(QLatin1String(kRadioStyle));
  }
  connect(diy_radio_, &QRadioButton::clicked, this, &UiEditBaseInfo::sltShowDiy);
  connect(reprint_radio_, &QRadioButton::clicked, this, &UiEditBaseInfo::sltShowReprint);
  kind_layout->addWidget(diy_radio_);
  kind_layout->addSpacing(23);
  kind_layout->addWidget(reprint_radio_);
  kind_layout->addWidget(none_radio_);
  kind_layout->addStretch();

  // Event of a self-made archive.
  QHBoxLayout* event_layout = nullptr;
  // The event row and the source row are alternatives: sltShowDiy, sltShowReprint and SetInfo show
  // at most one of them.
  event_row_ = Row(this, 15, &event_layout);
  event_combo_ = new QComboBox(event_row_);
  event_combo_->setFocusPolicy(Qt::StrongFocus);
  event_combo_->setEditable(false);
  event_combo_->setFixedSize(230, 40);
  event_combo_->setItemDelegate(new QStyledItemDelegate(event_combo_));
  event_combo_->setStyleSheet(QLatin1String(kComboStyle));
  event_layout->addWidget(event_combo_);
  event_layout->addStretch();

  // Source of a reprint; the edit reports its length to sltTitErr.
  QHBoxLayout* source_layout = nullptr;
  source_row_ = Row(this, 15, &source_layout);
  source_edit_ = new UiExtendLineEdit(this);
  source_edit_->SetSize(548, 40);
  source_edit_->setFixedSize(548, 40);
  // The counter limit of 80 matches the length message in sltTitErr and CheckInfo.
  source_edit_->InitCounter(80);
  source_edit_->SetStyleSheets(
      QStringLiteral("QLineEdit{border:none;color:#222222;background:transparent;font:12px;"
                     "padding:0 8px;}"),
      QStringLiteral("QLabel{color:#99a2aa;font:12px;border:none;background:transparent;"
                     "padding-right:7px;}"));
  source_edit_->SetPlaceholder(tr("the refer can't be empty"));
  source_layout->addWidget(source_edit_);
  source_layout->addStretch();

  kind_error_ = new UiErrorLabel(this);
  kind_error_->SetTopPadding(5);

  // Partitions.
  QHBoxLayout* partion_label_layout = nullptr;
  QWidget* partion_label_row = Row(this, 27, &partion_label_layout);
  auto* partion_label = new QLabel(tr("partion:"), partion_label_row);
  partion_label->setObjectName(QStringLiteral("EditWndUi_PARTIONLBL"));
  partion_label_layout->addWidget(partion_label);
  partion_label_layout->addStretch();
  auto* grid_holder = new QWidget(this);
  partion_grid_ = new QGridLayout(grid_holder);
  partion_grid_->setContentsMargins(0, 12, 70, 0);
  partion_grid_->setHorizontalSpacing(10);
  partion_grid_->setVerticalSpacing(10);
  partion_grid_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  partion_hint_ = new QLabel(tr("select your partion"), this);
  partion_hint_->setStyleSheet(QStringLiteral(
      "QLabel{background:transparent;font-size:12px;color:#ff709f;margin-top:14px}"));
  partion_hint_->setFixedHeight(27);

  QHBoxLayout* selected_layout = nullptr;
  selected_row_ = Row(this, 14, &selected_layout);
  selected_row_->setFixedHeight(27);
  selected_caption_ = new QLabel(tr("selected:"), selected_row_);
  selected_caption_->setObjectName(QStringLiteral("EditWndUi_PARTIONTLBL"));
  chosen_label_ = new QLabel(selected_row_);
  chosen_label_->setObjectName(QStringLiteral("EditWndUi_PARTIONRESULTLBL"));
  chosen_label_->setTextFormat(Qt::PlainText);
  selected_layout->addWidget(selected_caption_);
  selected_layout->addWidget(chosen_label_);
  selected_layout->addStretch();

  partion_error_ = new UiErrorLabel(this);
  partion_error_->SetTopPadding(5);

  QHBoxLayout* button_layout = nullptr;
  QWidget* button_row = Row(this, 30, &button_layout);
  next_button_ = new QPushButton(tr("next step"), button_row);
  next_button_->setFixedSize(118, 36);
  next_button_->setCursor(Qt::PointingHandCursor);
  next_button_->setStyleSheet(QStringLiteral(
      "QPushButton{border:none;background-image:url(:/ID_NEXT_BTN);color:#ffffff;"
      "font-size:14px;}QPushButton:hover{background-image:url(:/ID_NEXT_BTN_HOVER);}"));
  connect(next_button_, &QPushButton::clicked, this, &UiEditBaseInfo::sltNextStep);
  button_layout->addWidget(next_button_);
  button_layout->addStretch();

  layout->addWidget(kind_label);
  layout->addSpacing(12);
  layout->addWidget(kind_row);
  layout->addWidget(event_row_);
  layout->addWidget(source_row_);
  layout->addWidget(kind_error_);
  layout->addWidget(partion_label_row);
  layout->addWidget(grid_holder);
  layout->addWidget(partion_hint_);
  layout->addWidget(selected_row_);
  layout->addWidget(partion_error_);
  layout->addWidget(button_row);

  // Everything that depends on the kind or on a chosen partition starts hidden; only the partition
  // hint shows until a type is chosen.
  selected_row_->hide();
  event_row_->hide();
  source_row_->hide();
  kind_error_->hide();
  partion_error_->hide();
}

void UiEditBaseInfo::FillMissions(const std::vector<missionInfo>& missions) {
  // The first entry carries -1 as its data, so a record whose mission_id is -1 selects "no event"
  // in SetInfo.
  event_combo_->addItem(tr("no event"), -1);
  for (const missionInfo& mission : missions)
    event_combo_->addItem(QString::fromStdString(mission.title), mission.id);
}

void UiEditBaseInfo::FillPartions(const std::vector<partionInfo>& partitions) {
  if (partitions.empty()) LOG(WARNING) << "Get Partion empty!";
  // The buttons are built only once. An empty first list leaves partitions_ empty, so a later call
  // can still fill them.
  if (!partitions_.empty()) return;
  partitions_ = partitions;
  for (std::size_t i = 0; i < partitions_.size(); ++i) {
    // The name is the server's text: "&" shows as it is, no shortcut.
    auto* button = new QPushButton(ButtonText(QString::fromStdString(partitions_[i].name)));
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(70, 34);
    button->setStyleSheet(QLatin1String(kPartionStyle));
    // The list is laid out seven per row: index 9 gives row 1, column 2.
    const int row = static_cast<int>(i / 7);
    const int column = static_cast<int>(i % 7);
    partion_grid_->addWidget(button, row, column, 1, 1, Qt::AlignLeft | Qt::AlignTop);
    partion_grid_->setColumnMinimumWidth(column, 35);
    connect(button, &QPushButton::released, this, &UiEditBaseInfo::sltSelectPartion);
    partion_buttons_.append(button);
  }
}

UiPartionDialog* UiEditBaseInfo::PartionPopup() const { return partion_popup_.data(); }

void UiEditBaseInfo::ClosePartionPopup() {
  // An open but hidden popup is neither closed nor released here.
  if (partion_popup_ && partion_popup_->isVisible()) {
    partion_popup_->close();
    partion_popup_ = nullptr;
  }
}

void UiEditBaseInfo::sltClosePartionDialog() { ClosePartionPopup(); }

void UiEditBaseInfo::sltSelectPartion() {
  ClosePartionPopup();
  emit sigCloseTemplateDlg();
  // The top-level partition is found by the sending button's position in partion_buttons_, which
  // matches its index in partitions_.
  auto* button = qobject_cast<QPushButton*>(sender());
  if (!button) return;
  const int index = partion_buttons_.indexOf(button);
  if (index < 0) return;
  const QString name = QString::fromStdString(partitions_[static_cast<std::size_t>(index)].name);
  // The popup receives the current type_id_. Children of every partition with the same name are
  // added, not only those of the clicked one.
  partion_popup_ = new UiPartionDialog(type_id_, this);
  for (const partionInfo& partition : partitions_) {
    if (QString::fromStdString(partition.name) != name) continue;
    partion_popup_->SetTitle(name);
    for (const subPartionInfo& child : partition.children)
      partion_popup_->AddItem(child.id, QString::fromStdString(child.name),
                              QString::fromStdString(child.description));
  }
  connect(partion_popup_, &UiPartionDialog::sigPartionSelected, this,
          &UiEditBaseInfo::sltPartionSelected);
  connect(partion_popup_, &UiBaseDialog::sigClose, this, &UiEditBaseInfo::sltClosePartionDialog);
  partion_popup_->setWindowModality(Qt::NonModal);
  // A non-modal popup keeps the page usable; mousePressEvent and eventFilter close it on clicks
  // outside it or on focus loss.
  partion_popup_->ShowDialog();
}

void UiEditBaseInfo::ForceReprint() {
  reprint_radio_->setChecked(true);
  sltShowReprint();
}

void UiEditBaseInfo::sltPartionSelected(int id) {
  ClosePartionPopup();
  emit sigCloseTemplateDlg();
  const partionInfo* parent = nullptr;
  const subPartionInfo* child = nullptr;
  // Only the first child with a matching id across all partitions is used; parent and child point
  // into partitions_, so they stay valid while the list is unchanged.
  for (const partionInfo& partition : partitions_) {
    for (const subPartionInfo& sub : partition.children) {
      if (sub.id == id) {
        parent = &partition;
        child = &sub;
        break;
      }
    }
    if (child) break;
  }
  // The old type is kept so that leaving a reprint-only type can be detected below.
  const int previous = type_id_;
  type_id_ = id;
  if (child) {
    const QString parent_name = QString::fromStdString(parent->name);
    // The label reads "parent 〉 child". CheckInfo treats a non-empty label as a chosen partition.
    chosen_label_->setText(parent_name + QStringLiteral(" \u3009") +
                           QString::fromStdString(child->name));
    selected_caption_->setText(tr("selected:"));
    for (int i = 0; i < partion_buttons_.size(); ++i) {
      // Buttons are matched by name, so every top-level button with the parent's name is
      // highlighted.
      const bool chosen =
          QString::fromStdString(partitions_[static_cast<std::size_t>(i)].name) == parent_name;
      partion_buttons_[i]->setStyleSheet(
          QLatin1String(chosen ? kChosenPartionStyle : kPartionStyle));
    }
    // Entering a reprint-only type disables self-made and forces reprint. Leaving one re-enables
    // self-made per enabled_ but still keeps reprint checked: from 32 to 5, for example, reprint
    // stays checked and self-made becomes clickable again.
    if (IsReprintOnlyType(id)) {
      diy_radio_->setEnabled(false);
      ForceReprint();
    } else if (IsReprintOnlyType(previous)) {
      diy_radio_->setEnabled(enabled_);
      ForceReprint();
    }
    selected_row_->show();
    partion_hint_->hide();
    partion_error_->hide();
  } else {
    for (QPushButton* button : partion_buttons_)
      button->setStyleSheet(QLatin1String(kPartionStyle));
    // A reprint-only type that the partition list lacks (it has not
    // arrived, or no longer holds it) still takes reprints only.
    if (IsReprintOnlyType(id)) {
      diy_radio_->setEnabled(false);
      ForceReprint();
    } else if (IsReprintOnlyType(previous)) {
      diy_radio_->setEnabled(enabled_);
      ForceReprint();
    }
    // The type is still stored even though the list does not hold it, but the label is cleared, so
    // CheckInfo reports an empty partition.
    selected_row_->hide();
    partion_hint_->show();
    chosen_label_->clear();
    partion_error_->hide();
  }
}

void UiEditBaseInfo::sltShowDiy() {
  event_row_->show();
  source_row_->hide();
  ClosePartionPopup();
  emit sigCloseTemplateDlg();
  kind_error_->hide();
  // Switching to self-made drops the source's error state along with the kind error.
  source_edit_->ClearError();
}

void UiEditBaseInfo::sltShowReprint() {
  event_row_->hide();
  source_row_->show();
  // Only the "select a type" message is cleared here; a source error that is still showing stays
  // visible.
  if (kind_error_->text() == tr("please select a type")) kind_error_->hide();
  ClosePartionPopup();
  emit sigCloseTemplateDlg();
}

void UiEditBaseInfo::sltTitErr(int code) {
  // Length reports from the source edit matter only while reprint is chosen. Code 0 means fine, 1
  // empty, 2 too long; any other code shows the kind error with whatever text it last had.
  if (!reprint_radio_->isChecked()) return;
  if (code == 0) {
    kind_error_->hide();
    return;
  }
  if (code == 1) kind_error_->setText(tr("refer can't be empty"));
  if (code == 2) kind_error_->setText(tr("the refer can't be longer than 80"));
  kind_error_->show();
  source_edit_->ShowError();
}

void UiEditBaseInfo::ShowKindError(const QString& text, bool source_in_error) {
  kind_error_->setText(text);
  kind_error_->show();
  if (source_in_error) source_edit_->ShowError();
}

bool UiEditBaseInfo::CheckInfo() {
  bool result = true;
  // The checks add up so that several errors can show at once, except a missing kind, which
  // returns before the reprint checks run.
  if (chosen_label_->text().isEmpty()) {
    partion_error_->setText(tr("the partion can't be empty"));
    partion_error_->show();
    partion_hint_->hide();
    result = false;
  }
  if (!diy_radio_->isChecked() && !reprint_radio_->isChecked()) {
    ShowKindError(tr("please select a type"), false);
    return false;
  }
  if (diy_radio_->isChecked() && IsReprintOnlyType(type_id_)) {
    // These partitions take reprints only; a self-made archive there would
    // be refused by the site.
    ShowKindError(tr("this partion accepts reprints only"), false);
    result = false;
  }
  if (reprint_radio_->isChecked()) {
    if (source_edit_->IsEmpty()) {
      ShowKindError(tr("refer can't be empty"), true);
      result = false;
    } else if (source_edit_->IsTooLong()) {
      ShowKindError(tr("the refer can't be longer than 80"), true);
      result = false;
    }
  }
  return result;
}

void UiEditBaseInfo::sltNextStep() {
  // The popups close before the check, so error labels shown by CheckInfo are not hidden behind
  // them.
  ClosePartionPopup();
  emit sigCloseTemplateDlg();
  if (CheckInfo()) emit sigNextStep();
}

void UiEditBaseInfo::SetInfo(const ugcInfo& info) {
  kind_error_->hide();
  partion_error_->hide();
  source_edit_->ClearError();
  // A new record starts from no type: the reprint-only rule of a type shown
  // before does not carry over to it.
  type_id_ = -1;
  diy_radio_->setEnabled(enabled_);
  // The kind first, then the type, so that a reprint-only type always ends
  // as a reprint whatever kind the record holds.
  switch (info.copyright) {
    case 0:
      none_radio_->setChecked(true);
      event_row_->hide();
      source_row_->hide();
      break;
    case 1:
      diy_radio_->setChecked(true);
      // findData gives -1 for an event missing from the list, which leaves the combo without a
      // current item; GetInfo then keeps the record's mission_id.
      event_combo_->setCurrentIndex(event_combo_->findData(info.mission_id));
      event_row_->show();
      source_row_->hide();
      break;
    case 2:
      reprint_radio_->setChecked(true);
      source_edit_->SetText(QString::fromStdString(info.refer));
      event_row_->hide();
      source_row_->show();
      break;
    // Any other value leaves the radios and rows as the previous record set them.
    default:
      break;
  }
  // Applying the type last lets a reprint-only type override the kind set above.
  sltPartionSelected(info.type_id);
}

void UiEditBaseInfo::GetInfo(ugcInfo& info) const {
  // For a self-made archive, refer is left as it was; only the "none" case clears it.
  if (diy_radio_->isChecked()) {
    info.copyright = 1;
    // Without a current event (the list has not arrived, or no longer
    // holds the archive's event) the record keeps the event it has.
    if (event_combo_->currentIndex() >= 0) info.mission_id = event_combo_->currentData().toInt();
  } else if (reprint_radio_->isChecked()) {
    info.copyright = 2;
    info.refer = source_edit_->Text().toStdString();
  } else {
    info.copyright = 0;
    info.refer.clear();
  }
  // type_id_ is written even when the partition list does not hold it, which may be -1 when no
  // type was chosen.
  info.type_id = type_id_;
}

void UiEditBaseInfo::SetEnabled(bool enabled) {
  enabled_ = enabled;
  // enabled_ is kept so that sltPartionSelected and SetInfo can later restore self-made to the
  // page's enabled state. Self-made stays disabled under a reprint-only type even when the page is
  // enabled.
  diy_radio_->setEnabled(enabled && !IsReprintOnlyType(type_id_));
  reprint_radio_->setEnabled(enabled);
  event_combo_->setEnabled(enabled);
  source_edit_->setEnabled(enabled);
  for (QPushButton* button : partion_buttons_) button->setEnabled(enabled);
}

void UiEditBaseInfo::mousePressEvent(QMouseEvent* event) {
  // The popup's geometry is in global coordinates, so the click is compared through globalPos. A
  // click inside the popup's area leaves it open.
  if (event->button() == Qt::LeftButton && partion_popup_ && partion_popup_->isVisible() &&
      !partion_popup_->geometry().contains(event->globalPos())) {
    ClosePartionPopup();
  }
  // The template popup is asked to close on every press, whichever button is pressed.
  emit sigCloseTemplateDlg();
  QWidget::mousePressEvent(event);
}

bool UiEditBaseInfo::eventFilter(QObject* watched, QEvent* event) {
  // This reacts only to the page's own focus loss; events for other watched objects pass through
  // unchanged.
  if (watched == this && event->type() == QEvent::FocusOut) {
    ClosePartionPopup();
    emit sigCloseTemplateDlg();
  }
  return QWidget::eventFilter(watched, event);
}
