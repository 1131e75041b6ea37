/*
 * The second page of the archive editor: a fixed 615x540 column of title edit, tag box and
 * description edit, each with an error line, that is filled from and read back into a ugcInfo and
 * checked when "next step" is pressed. Error reports from the edits (sltTitErr, sltDescErr) and
 * from the tag box (sltGetLabelErr) set three flags. After each change the page height is
 * recomputed and sigChangeSize tells the editor whether all three errors show. The tag count kept
 * by sltGetLabelNumChanged feeds both the remaining-tags hint and the empty-tags check in
 * CheckInfo.
 */
#include "editor/UiEditDetailInfo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

#include "editor/UiLabelInputLayout.h"
#include "editor/UiLabelWidget.h"
#include "widgets/CustomLineEdit.h"
#include "widgets/UiErrorLabel.h"
#include "widgets/UiExtendLineEdit.h"
#include "widgets/UiExtendTextEdit.h"

namespace {
// The tag input's usual height. ExtraHeight counts only the pixels beyond it: an input 100 px tall
// gives 30.
constexpr int kTagInputHeight = 70;
const char kCaptionStyle[] = "QLabel{border:none;background:transparent;font:12px;}";
}  // namespace

UiEditDetailInfo::UiEditDetailInfo(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
  setFocusPolicy(Qt::NoFocus);

  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  layout_->setAlignment(Qt::AlignLeft);

  // Title; the edit reports its length to sltTitErr.
  title_caption_ = new QLabel(tr("archive title"), this);
  title_caption_->setStyleSheet(QStringLiteral(
      "QLabel{border:none;background:transparent;font:12px;color:#222222}"));
  title_caption_->setFixedHeight(15);
  title_edit_ = new UiExtendLineEdit(this);
  title_edit_->SetSize(548, 40);
  title_edit_->setFixedSize(548, 40);
  // The counter limit of 80 matches the "longer than 80" messages in CheckInfo and sltTitErr, so
  // these must change together.
  title_edit_->InitCounter(80);
  title_edit_->SetStyleSheets(
      QStringLiteral("QLineEdit{border:none;color:#222222;background:transparent;font:12px;"
                     "padding:0 8px;}"),
      QStringLiteral("QLabel{color:#99a2aa;font:12px;border:none;background:transparent;"
                     "padding-right:7px;}"));
  title_edit_->Edit()->setObjectName(QStringLiteral("EditWndUi_TITLELNT"));
  title_edit_->SetPlaceholder(tr("the title can't be empty"));
  title_error_ = new UiErrorLabel(this);
  title_error_->SetTopPadding(5);
  title_error_->hide();

  // Tags.
  auto* tag_header = new QWidget(this);
  tag_header->setFixedSize(548, 20);
  auto* header_layout = new QHBoxLayout(tag_header);
  header_layout->setContentsMargins(0, 0, 0, 0);
  header_layout->setSpacing(0);
  tag_caption_ = new QLabel(tr("<font color='#222222'>labels:</font>"), tag_header);
  tag_caption_->setStyleSheet(QLatin1String(kCaptionStyle));
  tag_caption_->setFixedHeight(15);
  tag_hint_ = new QLabel(tag_header);
  tag_hint_->setStyleSheet(
      QStringLiteral("QLabel{border:none;background:transparent;font:12px;color:#99a2aa}"));
  header_layout->addWidget(tag_caption_, 0, Qt::AlignLeft | Qt::AlignVCenter);
  header_layout->addStretch();
  header_layout->addWidget(tag_hint_, 0, Qt::AlignRight | Qt::AlignVCenter);
  tag_box_ = new UiLabelWidget(this);
  tag_box_->setFocusPolicy(Qt::StrongFocus);

  // Description; the edit reports its length to sltDescErr.
  desc_caption_ = new QLabel(tr("<font color='#222222'>desc:</font>"), this);
  desc_caption_->setStyleSheet(QLatin1String(kCaptionStyle));
  desc_caption_->setFixedHeight(15);
  desc_edit_ = new UiExtendTextEdit(this);
  // The limit of 250 matches the "longer than 250" messages in CheckInfo and sltDescErr, so these
  // must change together.
  desc_edit_->SetMaxLength(250);
  desc_edit_->SetSize(548, 120);
  desc_edit_->setFixedSize(548, 120);
  desc_edit_->SetStyleSheets(
      QStringLiteral("QTextEdit{border:none;color:#222222;background:transparent;font:12px;"
                     "padding:6 6px;}"),
      QStringLiteral("QLabel{color:#99a2aa;font:12px;border:none;background:transparent;"
                     "padding-right:7px;padding-bottom:3px}"));
  desc_edit_->SetPlaceholder(tr("the desc can't be empty"));
  desc_edit_->Edit()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  desc_error_ = new UiErrorLabel(this);
  desc_error_->SetTopPadding(5);
  desc_error_->hide();

  // Buttons.
  auto* button_row = new QWidget(this);
  auto* button_layout = new QHBoxLayout(button_row);
  button_layout->setContentsMargins(0, 0, 0, 0);
  button_layout->setSpacing(0);
  next_button_ = new QPushButton(tr("next step"), button_row);
  next_button_->setFixedSize(118, 36);
  next_button_->setCursor(Qt::PointingHandCursor);
  next_button_->setStyleSheet(QStringLiteral(
      "QPushButton{border:1px solid white;border-radius:5px;color:#ffffff;"
      "background-color:#ff7a9f;font:14px;}QPushButton:hover{border:none;border-radius:5px;"
      "color:#ffffff;background:#ff85ad;font:14px;}"));
  previous_button_ = new QPushButton(tr("previous step"), button_row);
  previous_button_->setFixedSize(118, 36);
  previous_button_->setCursor(Qt::PointingHandCursor);
  previous_button_->setStyleSheet(QStringLiteral(
      "QPushButton{border:none;background-image:url(:/ID_BTN_LAST_STEP_NORMAL);"
      "background-repeat:no-repeat;background-position:center;background-attachment:fixed;"
      "color:#6d757a;font-size:14px;}QPushButton:hover{border:none;"
      "background-image:url(:/ID_BTN_LAST_STEP_HOVER);}"));
  button_layout->addWidget(next_button_);
  button_layout->addSpacing(20);
  button_layout->addWidget(previous_button_);
  button_layout->addStretch();

  layout_->addWidget(title_caption_);
  layout_->addSpacing(13);
  layout_->addWidget(title_edit_);
  layout_->addWidget(title_error_);
  layout_->addSpacing(25);
  layout_->addWidget(tag_header);
  layout_->addSpacing(11);
  layout_->addWidget(tag_box_);
  layout_->addSpacing(27);
  layout_->addWidget(desc_caption_);
  layout_->addSpacing(14);
  layout_->addWidget(desc_edit_);
  layout_->addWidget(desc_error_);
  layout_->addSpacing(30);
  layout_->addWidget(button_row);
  layout_->addStretch();

  // The base height of 540 is repeated in sltChangeWindowSize, which adds ExtraHeight to it; both
  // must agree or the page jumps on the first resize.
  setFixedSize(615, 540);
  setStyleSheet(QStringLiteral("QWidget{background:transparent;}"));

  // Only the next button is connected here; the previous button is left for the editor to connect
  // through PreviousButton().
  connect(next_button_, &QPushButton::clicked, this, &UiEditDetailInfo::sltNextBtn);
  // Tag errors make a round trip: CheckInfo asks the tag box to show one, and the box answers
  // through sigErrorOccur, which sets tag_error_shown_ in sltGetLabelErr.
  connect(this, &UiEditDetailInfo::sigShowLabelErr, tag_box_, &UiLabelWidget::sltShowErr);
  connect(tag_box_, &UiLabelWidget::sigErrorOccur, this, &UiEditDetailInfo::sltGetLabelErr);
  connect(tag_box_, &UiLabelWidget::sigLabelChanged, this, &UiEditDetailInfo::sltGetLabelNumChanged);
  connect(tag_box_, &UiLabelWidget::sigAdjustSize, this, &UiEditDetailInfo::sltChangeWindowSize);
  // Called directly so that the hint shows the full allowance (kMaxTags minus 0) before the tag
  // box reports any count.
  sltGetLabelNumChanged(0);
}

UiEditDetailInfo::~UiEditDetailInfo() = default;

// QString::fromStdString reads the strings as UTF-8, and GetInfo turns them back with toStdString,
// so a round trip keeps the text.
void UiEditDetailInfo::SetInfo(const ugcInfo& info) {
  title_edit_->SetText(QString::fromStdString(info.title));
  tag_box_->SetTags(info.tag);
  desc_edit_->Edit()->setPlainText(QString::fromStdString(info.description));
}

void UiEditDetailInfo::GetInfo(ugcInfo& info) const {
  info.title = title_edit_->Text().toStdString();
  info.tag = tag_box_->GetTags();
  info.description = desc_edit_->Text().toStdString();
}

int UiEditDetailInfo::ExtraHeight() const {
  // Clamping at 0 keeps the page from shrinking below 540 when the tag input is shorter than 70
  // px.
  return std::max(0, tag_box_->Input()->height() - kTagInputHeight);
}

void UiEditDetailInfo::sltChangeWindowSize() {
  // A grown tag box makes the page (and so the editor) taller.
  setFixedHeight(540 + ExtraHeight());
  // The signal carries true only when all three flags are set; with one or two errors it still
  // fires with false, even though the height may have changed.
  emit sigChangeSize(title_error_shown_ && desc_error_shown_ && tag_error_shown_);
}

void UiEditDetailInfo::ShowTitleError(const QString& text) {
  // The flag is set before the resize so that the sigChangeSize sent from sltChangeWindowSize
  // already counts this error.
  title_error_shown_ = true;
  title_error_->setText(text);
  title_error_->show();
  title_edit_->ShowError();
  sltChangeWindowSize();
}

void UiEditDetailInfo::ShowDescError(const QString& text) {
  desc_error_shown_ = true;
  desc_error_->setText(text);
  desc_error_->show();
  desc_edit_->ShowError();
  sltChangeWindowSize();
}

// Every check runs even after one fails, so all invalid fields show their errors at once instead
// of one per click.
bool UiEditDetailInfo::CheckInfo() {
  bool result = true;
  if (title_edit_->IsEmpty()) {
    ShowTitleError(tr("title can't be empty"));
    result = false;
  }
  if (title_edit_->IsTooLong()) {
    ShowTitleError(tr("title lenth can't be longer than 80"));
    result = false;
  }
  if (tag_count_ == 0) {
    // The empty-tags error is only requested here; tag_error_shown_ changes later, when the tag
    // box answers through sltGetLabelErr.
    emit sigShowLabelErr(4);
    result = false;
  }
  if (desc_edit_->IsEmpty()) {
    ShowDescError(tr("desc can't be empty"));
    result = false;
  }
  if (desc_edit_->IsTooLong()) {
    ShowDescError(tr("desc lenth can't be longer than 250"));
    result = false;
  }
  // This final resize covers the case where only the tag check failed and neither ShowTitleError
  // nor ShowDescError has already resized the page.
  sltChangeWindowSize();
  return result;
}

void UiEditDetailInfo::sltNextBtn() {
  // The template dialog is closed before the check, so it also closes when the page is not valid
  // and the step does not advance.
  emit sigCloseTemplateDlg();
  if (CheckInfo()) emit sigNextStep();
}

void UiEditDetailInfo::sltTitErr(int code) {
  // Code 0 clears the title error, 1 shows the empty message and 2 the too-long message.
  if (code == 0) {
    title_error_shown_ = false;
    title_error_->hide();
    sltChangeWindowSize();
    return;
  }
  // Other codes keep the text shown.
  ShowTitleError(code == 1   ? tr("title can't be empty")
                 : code == 2 ? tr("title lenth can't be longer than 80")
                             : title_error_->text());
}

void UiEditDetailInfo::sltDescErr(int code) {
  if (code == 0) {
    desc_error_shown_ = false;
    desc_error_->hide();
    sltChangeWindowSize();
    return;
  }
  ShowDescError(code == 1   ? tr("desc can't be empty")
                : code == 2 ? tr("desc lenth can't be longer than 250")
                            : desc_error_->text());
}

void UiEditDetailInfo::sltGetLabelErr(int code) {
  // Any nonzero code counts as a tag error being shown; only 0 clears it.
  tag_error_shown_ = code != 0;
  sltChangeWindowSize();
}

void UiEditDetailInfo::sltGetLabelNumChanged(int count) {
  tag_count_ = count;
  // The hint counts down from kMaxTags: with 3 tags it shows kMaxTags minus 3.
  tag_hint_->setText(tr("<font color='#99a2aa'>you can input </font>") +
                     QString::number(UiLabelInputLayout::kMaxTags - count) +
                     tr("<font color='#99a2aa'> labels</font>"));
}
