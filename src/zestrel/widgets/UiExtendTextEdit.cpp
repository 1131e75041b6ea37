/*
 * Stacks a plain-text QTextEdit over a counter label and filters the edit's events. max_length_
 * starts at 0, so until SetMaxLength is called any text counts as over the limit and typing with
 * no selection is refused; the counter shows "0/250" regardless. Each text change sets the
 * counter, the error flag, the colours and sigGetError. A key press or input-method commit that
 * would add text to a full box with no selection is swallowed. IsTooLong compares with the fixed
 * kMaxLength, not with max_length_.
 */
#include "widgets/UiExtendTextEdit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include "widgets/InputStyles.h"
#include "widgets/PlaceholderColor.h"

namespace {
// Appended to the counter's style in every state, so the count stays 3 px above the bottom edge.
const char kCounterExtra[] = "padding-bottom:3px";

bool IsArrowKey(int key) {
  return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

// Whether the text edit would put text in for this key: a paste, a new line,
// or a key that types a character (Ctrl with a letter types nothing).
bool InsertsText(const QKeyEvent& key) {
  // Paste and both kinds of line break count as insertions whatever their text.
  if (key.matches(QKeySequence::Paste) || key.matches(QKeySequence::InsertParagraphSeparator) ||
      key.matches(QKeySequence::InsertLineSeparator))
    return true;
  const QString text = key.text();
  if (text.isEmpty()) return false;
  const QChar c = text.at(0);
  // Format characters count as text even with Ctrl held.
  if (c.category() == QChar::Other_Format) return true;
  const Qt::KeyboardModifiers mods = key.modifiers();
  // Ctrl or Ctrl+Shift with a letter is a shortcut such as Ctrl+A, not typing, so it is never
  // refused.
  if (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier)) return false;
  // Tabs, private-use characters and the first half of a surrogate pair count as typed text, along
  // with printable characters.
  return c.isPrint() || c == QLatin1Char('\t') || c.category() == QChar::Other_PrivateUse ||
         c.isHighSurrogate();
}
}  // namespace

UiExtendTextEdit::UiExtendTextEdit(QWidget* parent) : UiCountedInput(parent) {
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(1, 1, 1, 1);
  layout_->setSpacing(0);

  edit_ = new QTextEdit(this);
  // There is no vertical scroll bar; text taller than the box scrolls with the caret.
  edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  edit_->setFocusPolicy(Qt::StrongFocus);
  edit_->setContextMenuPolicy(Qt::NoContextMenu);
  // Rich text is pasted as plain text, so toPlainText's length is what the limit measures.
  edit_->setAcceptRichText(false);
  edit_->installEventFilter(this);
  PlaceholderColor::Keep(edit_, input_styles::Hint());
  counter_ = new QLabel(this);
  counter_->setAlignment(Qt::AlignRight | Qt::AlignBottom);
  counter_->setText(QStringLiteral("0/250"));
  counter_->setVisible(true);
  layout_->addWidget(edit_);
  layout_->addWidget(counter_);

  connect(edit_, &QTextEdit::textChanged, this, &UiExtendTextEdit::sltTextChanged);
  // The parent needs a sltDescErr(int) slot; with a string-based connection a missing slot only
  // warns at runtime.
  if (parent) connect(this, SIGNAL(sigGetError(int)), parent, SLOT(sltDescErr(int)));
}

UiExtendTextEdit::~UiExtendTextEdit() = default;

void UiExtendTextEdit::SetMaxLength(int length) { max_length_ = length; }

void UiExtendTextEdit::SetSize(int width, int height) {
  // The counter gets a 20 px strip at the bottom. For example, SetSize(400, 120) with border 1
  // gives an edit of 398×99 and a counter of 398×19.
  edit_->setFixedSize(width - 2 * border_, height - border_ - 20);
  counter_->setFixedSize(width - 2 * border_, 20 - border_);
}

void UiExtendTextEdit::SetStyleSheets(const QString& edit_style, const QString& counter_style) {
  edit_->setStyleSheet(edit_style);
  counter_->setStyleSheet(counter_style);
}

QString UiExtendTextEdit::Text() const { return edit_->toPlainText(); }

bool UiExtendTextEdit::IsEmpty() const { return edit_->toPlainText().trimmed().isEmpty(); }

bool UiExtendTextEdit::IsTooLong() const { return edit_->toPlainText().length() > kMaxLength; }

void UiExtendTextEdit::ShowError() {
  frame_color_ = input_styles::ErrorFrame();
  repaint();
  counter_->setStyleSheet(input_styles::Counter("#e50c0c", kCounterExtra));
  error_ = true;
}

void UiExtendTextEdit::SetPlaceholder(const QString& text) { edit_->setPlaceholderText(text); }

void UiExtendTextEdit::sltTextChanged() {
  const int length = edit_->toPlainText().length();
  counter_->setText(QStringLiteral("%1/%2").arg(length).arg(max_length_));
  // Unlike the line edit, every change sets or clears error_, so text within the limit also clears
  // an error set by ShowError.
  if (length > max_length_) {
    error_ = true;
    emit sigGetError(2);
    frame_color_ = input_styles::ErrorFrame();
    counter_->setStyleSheet(input_styles::Counter("#e50c0c", kCounterExtra));
  } else {
    error_ = false;
    emit sigGetError(0);
    frame_color_ = input_styles::ActiveFrame();
    counter_->setStyleSheet(input_styles::Counter("#99a2aa", kCounterExtra));
  }
  repaint();
  emit sigTextChanged();
}

bool UiExtendTextEdit::RefusesInsertion() const {
  // For example, with max 250 and 250 characters, typing is refused unless a word is selected, in
  // which case the typing replaces it. Text already over the limit, such as text set from code, is
  // refused in the same way.
  return edit_->toPlainText().length() >= max_length_ && !edit_->textCursor().hasSelection();
}

bool UiExtendTextEdit::eventFilter(QObject* watched, QEvent* event) {
  if (watched != edit_) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
      ShowFocusChange(event->type());
      break;
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      // This is worked out before the modifier check, so the early return below still swallows
      // refused keys such as Shift+letter or Ctrl+V in a full box.
      const bool refused = RefusesInsertion() && InsertsText(*key);
      const Qt::KeyboardModifiers mods = key->modifiers();
      // Exactly Ctrl, exactly Shift, or an arrow key skips the recolouring and sigEditEvent.
      if (mods == Qt::ControlModifier || mods == Qt::ShiftModifier || IsArrowKey(key->key()))
        return refused;
      // The filter runs before the edit handles the key, so the length is the one before this
      // key's change.
      if (edit_->toPlainText().length() < max_length_) {
        frame_color_ = input_styles::ActiveFrame();
        counter_->setStyleSheet(input_styles::Counter("#99a2aa", kCounterExtra));
        emit sigGetError(0);
      }
      repaint();
      emit sigEditEvent(QEvent::KeyPress);
      // Returning true consumes the key, and the edit never receives it.
      return refused;
    }
    case QEvent::InputMethod: {
      // The input method's composition goes on; only its commit is refused.
      auto* input = static_cast<QInputMethodEvent*>(event);
      // Only a commit that replaces nothing is emptied. The event still reaches the edit, so the
      // composition ends without adding text.
      if (!input->commitString().isEmpty() && input->replacementLength() == 0 && RefusesInsertion())
        input->setCommitString(QString());
      break;
    }
    default:
      break;
  }
  return false;
}
