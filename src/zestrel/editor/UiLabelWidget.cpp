/*
 * Stacks a UiLabelInputLayout over an error line and relays the input's signals. Error codes go to
 * sltShowErr, tag counts go out as sigLabelChanged, and a height change resizes both widgets
 * before sigAdjustSize. SetTags feeds a stored list through the input with loading_ set, so any
 * refusal marks that list as not taken whole. GetTags hands back the stored list only while the
 * chips still match what SetTags produced.
 */
#include "editor/UiLabelWidget.h"

#include <QVBoxLayout>

#include "editor/UiLabelInputLayout.h"
#include "widgets/UiErrorLabel.h"

UiLabelWidget::UiLabelWidget(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  input_ = new UiLabelInputLayout(this);
  error_line_ = new UiErrorLabel(this);
  error_line_->SetTopPadding(5);
  error_line_->hide();
  layout->addWidget(input_, 0, Qt::AlignLeft | Qt::AlignTop);
  layout->addWidget(error_line_, 0, Qt::AlignLeft | Qt::AlignTop);

  connect(input_, &UiLabelInputLayout::sigShowErr, this, &UiLabelWidget::sltShowErr);
  connect(input_, &UiLabelInputLayout::sigLabelNumChanged, this, &UiLabelWidget::sltChangeLabelNum);
  // The input is resized before this widget, so the parent receiving sigAdjustSize sees the new
  // height.
  connect(input_, &UiLabelInputLayout::sigHeightChanged, this, [this] {
    AdjustSizes();
    emit sigAdjustSize();
  });
  setFocusPolicy(Qt::StrongFocus);
  // Focus given to this widget goes to the input, whose focusInEvent switches it to the focus
  // look.
  setFocusProxy(input_);
  setStyleSheet(QStringLiteral(
      "QWidget{border:1px solid #ccd0d7;border-radius:5px;background:transparent}"));
}

UiLabelWidget::~UiLabelWidget() = default;

void UiLabelWidget::SetTags(const std::vector<std::string>& tags) {
  error_line_->setText(QString());
  // While loading_ is set, sltShowErr records each nonzero code from AddLabel into loaded_whole_
  // and load_error_.
  loading_ = true;
  loaded_whole_ = true;
  load_error_ = 0;
  input_->Clear();
  for (const std::string& tag : tags) {
    // Once the box holds its ten, every further tag that is not blank is
    // refused as one too many: that is said once, without offering (and
    // laying out the refusal of) each of them.
    if (input_->Items().size() >= UiLabelInputLayout::kMaxTags) {
      if (!QString::fromStdString(tag).simplified().isEmpty()) {
        loaded_whole_ = false;
        load_error_ = 1;
      }
      continue;
    }
    // For example, the tags {"a","a"} give code 3 on the second one, so loaded_whole_ turns false
    // and the box keeps one chip.
    input_->AddLabel(QString::fromStdString(tag));
  }
  loading_ = false;
  loaded_tags_ = tags;
  // These are the chip texts to compare against in GetTags; any later add or removal makes them
  // differ.
  loaded_chips_ = input_->Tags();
  AdjustSizes();
  // A later accepted tag cleared the line: show what the list lost.
  if (load_error_ != 0) sltShowErr(load_error_);
}

std::vector<std::string> UiLabelWidget::GetTags() const {
  const QStringList chips = input_->Tags();
  // An untouched list comes back as the original std::strings, without a UTF-8 round trip through
  // QString.
  if (loaded_whole_ && chips == loaded_chips_) return loaded_tags_;
  std::vector<std::string> tags;
  tags.reserve(chips.size());
  for (const QString& chip : chips) tags.push_back(chip.toStdString());
  return tags;
}

void UiLabelWidget::AdjustSizes() {
  input_->adjustSize();
  adjustSize();
}

void UiLabelWidget::sltDeleteItem() {
  error_line_->setText(QString());
  AdjustSizes();
}

void UiLabelWidget::sltShowErr(int code) {
  // A tag that a loaded list loses: the list is no longer taken whole.
  if (loading_ && code != 0) {
    loaded_whole_ = false;
    load_error_ = code;
  }
  switch (code) {
    case 0:
      error_line_->setText(QString());
      error_line_->hide();
      AdjustSizes();
      break;
    case 1:
    case 2:
    case 3:
    case 4: {
      static const char* const kTexts[] = {
          QT_TR_NOOP("the label is over 10"), QT_TR_NOOP("the label is longer than 20"),
          QT_TR_NOOP("the label already exist"), QT_TR_NOOP("the label can't be empty")};
      input_->SetErrorLook(true);
      // Codes 1 to 4 index kTexts from 0 to 3; for example, code 3 gives "the label already
      // exist".
      error_line_->setText(tr(kTexts[code - 1]));
      error_line_->show();
      AdjustSizes();
      break;
    }
    // Any other code clears the text but leaves the line's visibility as it was.
    default:
      error_line_->setText(QString());
      break;
  }
  // Emitted for every code, 0 included.
  emit sigErrorOccur(code);
}

void UiLabelWidget::sltChangeLabelNum(int count) { emit sigLabelChanged(count); }
