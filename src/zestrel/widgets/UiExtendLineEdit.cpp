/*
 * Puts a CustomLineEdit and a counter label side by side inside the counted-input frame and
 * watches the edit through an event filter. Each text change rewrites the counter against
 * kMaxLength, recolours the frame and the counter, and emits sigGetError and then sigTextChanged.
 * Focus changes go through ShowFocusChange. ShowError and ClearError set the error flag by hand.
 */
#include "widgets/UiExtendLineEdit.h"

#include <QHBoxLayout>
#include <QLabel>

#include "widgets/CustomLineEdit.h"
#include "widgets/InputStyles.h"

namespace {
const char kRed[] = "#e50c0c";
const char kGrey[] = "#99a2aa";
}  // namespace

UiExtendLineEdit::UiExtendLineEdit(QWidget* parent) : UiCountedInput(parent) {
  layout_ = new QHBoxLayout(this);
  // One-pixel margins on the left, right and bottom keep the frame line visible around the
  // children; the top has none.
  layout_->setContentsMargins(1, 0, 1, 1);
  layout_->setSpacing(0);

  edit_ = new CustomLineEdit(this);
  edit_->setContextMenuPolicy(Qt::NoContextMenu);
  edit_->setFocusPolicy(Qt::StrongFocus);
  edit_->installEventFilter(this);
  counter_ = new QLabel(this);
  counter_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  layout_->addWidget(edit_);
  layout_->addWidget(counter_);

  connect(edit_, &QLineEdit::textChanged, this, &UiExtendLineEdit::sltTextChanged);
  // This is a string-based connection made only when there is a parent: the parent needs a
  // sltTitErr(int) slot, and a missing slot shows up only as a runtime warning.
  if (parent) connect(this, SIGNAL(sigGetError(int)), parent, SLOT(sltTitErr(int)));
}

UiExtendLineEdit::~UiExtendLineEdit() = default;

void UiExtendLineEdit::SetSize(int width, int height) {
  // The counter takes a fixed 60 px on the right. For example, SetSize(300, 32) with border 1
  // gives an edit of 239×30 and a counter of 59×30.
  edit_->setFixedSize(width - border_ - 60, height - 2 * border_);
  counter_->setFixedSize(60 - border_, height - 2 * border_);
}

void UiExtendLineEdit::InitCounter(int limit) {
  // The given limit shows only until the first text change, which writes kMaxLength instead.
  counter_->setText(QStringLiteral("0/%1").arg(limit));
}

void UiExtendLineEdit::SetStyleSheets(const QString& edit_style, const QString& counter_style) {
  edit_->setStyleSheet(edit_style);
  counter_->setStyleSheet(counter_style);
}

void UiExtendLineEdit::SetText(const QString& text) { edit_->setText(text); }

QString UiExtendLineEdit::Text() const { return edit_->text(); }

// Text made only of whitespace counts as empty.
bool UiExtendLineEdit::IsEmpty() const { return edit_->text().trimmed().isEmpty(); }

// The length is counted in UTF-16 units, as QString::length does.
bool UiExtendLineEdit::IsTooLong() const { return edit_->text().length() > kMaxLength; }

void UiExtendLineEdit::ShowError() {
  frame_color_ = input_styles::ErrorFrame();
  repaint();
  counter_->setStyleSheet(input_styles::Counter(kRed));
  error_ = true;
}

// No repaint happens here, so the active colour appears only at the next paint.
void UiExtendLineEdit::ClearError() {
  frame_color_ = input_styles::ActiveFrame();
  counter_->setStyleSheet(input_styles::Counter(kGrey));
  error_ = false;
}

void UiExtendLineEdit::Clear() { edit_->clear(); }

void UiExtendLineEdit::SetFrameColor(const QColor& color) {
  frame_color_ = color;
  repaint();
}

void UiExtendLineEdit::SetPlaceholder(const QString& text) { edit_->SetPlaceholder(text); }

void UiExtendLineEdit::sltTextChanged(const QString& text) {
  const int length = text.length();
  // For example, 81 characters show "81/80", turn the frame and counter red and report code 2.
  counter_->setText(QStringLiteral("%1/%2").arg(length).arg(kMaxLength));
  if (length > kMaxLength) {
    frame_color_ = input_styles::ErrorFrame();
    emit sigGetError(2);
    counter_->setStyleSheet(input_styles::Counter(kRed));
  } else {
    frame_color_ = input_styles::ActiveFrame();
    emit sigGetError(0);
    counter_->setStyleSheet(input_styles::Counter(kGrey));
    // The flag is cleared only by text within the limit that is not empty. Emptying the box leaves
    // a ShowError in place until something is typed.
    if (length > 0) error_ = false;
  }
  emit sigTextChanged();
}

bool UiExtendLineEdit::eventFilter(QObject* watched, QEvent* event) {
  if (watched != edit_) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
      // After a focus change that was shown, code 0 is reported as well; nothing is reported while
      // in error.
      if (ShowFocusChange(event->type())) emit sigGetError(0);
      break;
    case QEvent::KeyPress:
      repaint();
      emit sigEditEvent(QEvent::KeyPress);
      break;
    default:
      break;
  }
  // The filter never consumes events, so the edit still receives all of them.
  return false;
}
