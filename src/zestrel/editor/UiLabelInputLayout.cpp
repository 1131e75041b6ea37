#include "editor/UiLabelInputLayout.h"

#include <QKeyEvent>
#include <QSet>
#include <QTextCursor>

#include <algorithm>

#include "editor/UiLabelItem.h"
#include "widgets/InputStyles.h"
#include "widgets/PlaceholderColor.h"

namespace {
constexpr int kLeft = 11;
constexpr int kTop = 10;
constexpr int kRight = 530;
constexpr int kGap = 2;
constexpr int kBottomMargin = 10;
constexpr int kLineHeight = 20;

const char kNormalLook[] =
    "QTextEdit{border:1px solid #ccd0d7;border-radius:5px;padding:5 6px;color:#222222;"
    "background:white;font:12px;}";
const char kFocusLook[] =
    "QTextEdit{border:1px solid #99a2aa;border-radius:5px;padding:5 6px;color:#222222;"
    "background:white;font:12px}";
const char kErrorLook[] =
    "QTextEdit{border:1px solid #e50c0c;border-radius:5px;padding:5 6px;color:#222222;"
    "background:white;font:12px;}";

// The tags in the input's text: the text without the white space around it
// ([begin, end) of the whole), split at every comma. Each piece keeps its
// spaces; blank pieces are kept as well.
struct Pieces {
  int begin = 0;
  int end = 0;
  QStringList list;
};

Pieces SplitPieces(const QString& plain) {
  Pieces pieces;
  pieces.end = plain.size();
  while (pieces.begin < pieces.end && plain.at(pieces.begin).isSpace()) ++pieces.begin;
  while (pieces.end > pieces.begin && plain.at(pieces.end - 1).isSpace()) --pieces.end;
  if (pieces.begin < pieces.end)
    pieces.list = plain.mid(pieces.begin, pieces.end - pieces.begin).split(QLatin1Char(','));
  return pieces;
}

// `plain` without the pieces whose text is one of `refused`: each goes
// whole, with its comma. A piece that merely starts, ends or contains a
// refused text stays. What stays is joined by single commas after the white
// space that led the text; blank pieces and the white space after the last
// piece go. Unchanged when no piece is refused.
QString CutPieces(const QString& plain, const QSet<QString>& refused) {
  const Pieces pieces = SplitPieces(plain);
  QStringList kept;
  bool cut = false;
  for (const QString& piece : pieces.list) {
    if (refused.contains(piece)) {
      cut = true;
    } else if (!piece.simplified().isEmpty()) {
      kept << piece;
    }
  }
  if (!cut) return plain;
  return plain.left(pieces.begin) + kept.join(QLatin1Char(','));
}
}  // namespace

UiLabelInputLayout::UiLabelInputLayout(QWidget* parent) : QTextEdit(parent) {
  QFont f = font();
  f.setPixelSize(14);
  setFont(f);
  connect(this, &UiLabelInputLayout::enterPressed, this, &UiLabelInputLayout::sltAddLabel);
  connect(this, &QTextEdit::textChanged, this, &UiLabelInputLayout::sltLengthLimit);
  setFixedSize(548, base_height_);
  setStyleSheet(QString::fromLatin1(kNormalLook) + QStringLiteral(
      "QTextEdit:focus{border:1px solid #99a2aa;border-radius:5px;padding:5 6px;"
      "color:#222222;background:white;font:12px}"));
  setContextMenuPolicy(Qt::NoContextMenu);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setAcceptRichText(false);
  setPlaceholderText(tr("press enter to input labels(within 10 labels)"));
  PlaceholderColor::Keep(this, input_styles::Hint());
}

UiLabelInputLayout::~UiLabelInputLayout() = default;

QStringList UiLabelInputLayout::Tags() const {
  QStringList tags;
  for (const UiLabelItem* item : items_) tags << item->Text();
  return tags;
}

bool UiLabelInputLayout::Contains(const QString& text) const {
  return std::any_of(items_.begin(), items_.end(),
                     [&](const UiLabelItem* item) { return item->Text() == text; });
}

void UiLabelInputLayout::SetErrorLook(bool error) { SetLook(error ? Look::kError : Look::kNormal); }

void UiLabelInputLayout::SetLook(Look look) {
  switch (look) {
    case Look::kNormal: setStyleSheet(QLatin1String(kNormalLook)); break;
    case Look::kFocus: setStyleSheet(QLatin1String(kFocusLook)); break;
    case Look::kError: setStyleSheet(QLatin1String(kErrorLook)); break;
  }
}

void UiLabelInputLayout::MoveCaretToEnd() {
  QTextCursor cursor = textCursor();
  cursor.movePosition(QTextCursor::End);
  setTextCursor(cursor);
}

void UiLabelInputLayout::Place(UiLabelItem* item) {
  item->adjustSize();
  const int w = item->width();
  const int h = item->height();
  item->move(next_x_, row_y_);
  item->show();
  next_x_ += w + kGap;
  if (next_x_ >= kRight) {
    ++row_count_;
    row_y_ += h + kGap;
    item->move(kLeft, row_y_);
    next_x_ = kLeft + w + kGap;
  } else if (next_x_ + kLeft > kRight) {
    next_x_ = kLeft;
    row_y_ += h + kGap;
    ++row_count_;
  }
}

void UiLabelInputLayout::PlaceAll() {
  next_x_ = kLeft;
  row_y_ = kTop;
  row_count_ = 0;
  for (UiLabelItem* item : items_) Place(item);
}

void UiLabelInputLayout::UpdateLeadText() {
  lead_text_ = QString(row_count_, QLatin1Char('\n'));
  if (!items_.isEmpty()) lead_text_ += QString(next_x_ / space_width_, QLatin1Char(' '));
}

void UiLabelInputLayout::ShowLeadText(const QString& tail) {
  UpdateLeadText();
  setPlainText(lead_text_ + tail);
  MoveCaretToEnd();
  FitHeight();
}

void UiLabelInputLayout::FitHeight() {
  // The row the caret is on must show as well as every chip row above it.
  int needed = row_y_ + kLineHeight + kBottomMargin;
  for (const UiLabelItem* item : items_)
    needed = std::max(needed, item->y() + item->height() + kBottomMargin);
  const int height = std::max(base_height_, needed);
  if (height == this->height()) return;
  setFixedHeight(height);
  emit sigHeightChanged();
}

int UiLabelInputLayout::Take(const QString& text) {
  if (items_.size() >= kMaxTags) return 1;
  if (text.trimmed().length() > kMaxTagLength) return 2;
  if (Contains(text)) return 3;
  auto* item = new UiLabelItem(this);
  item->SetText(text);
  connect(item, &UiLabelItem::sigMousePress, this, &UiLabelInputLayout::sltDeleteItem);
  items_.append(item);
  Place(item);
  UpdateLeadText();
  return 0;
}

void UiLabelInputLayout::AddLabels(const QStringList& pieces) {
  QSet<QString> refused;
  int last = -1;
  bool added = false;
  for (const QString& piece : pieces) {
    if (piece.simplified().isEmpty()) continue;
    last = Take(piece);
    if (last == 0) {
      added = true;
    } else {
      refused.insert(piece);
    }
  }
  if (last < 0) return;
  // What was typed became chips: the input holds the lead text only. Else
  // the refused tags leave the input, and the input takes its new text once,
  // however many tags were entered.
  const QString before = toPlainText();
  const QString plain = added ? lead_text_ : CutPieces(before, refused);
  if (added || plain != before) {
    setPlainText(plain);
    MoveCaretToEnd();
  }
  if (added) FitHeight();
  // Only the last tag's outcome is left to see, as when they come one by one.
  emit sigShowErr(last);
  if (last != 0) SetErrorLook(true);
  if (added) emit sigLabelNumChanged(items_.size());
}

void UiLabelInputLayout::AddLabel(const QString& text) { AddLabels(QStringList{text}); }

void UiLabelInputLayout::RemoveItem(UiLabelItem* item) {
  if (!items_.removeOne(item)) return;
  item->hide();
  item->deleteLater();
  PlaceAll();
  ShowLeadText();
  emit sigShowErr(0);
  emit sigLabelNumChanged(items_.size());
}

void UiLabelInputLayout::ReopenItem(UiLabelItem* item) {
  if (!items_.removeOne(item)) return;
  const QString text = item->Text();
  item->hide();
  item->deleteLater();
  PlaceAll();
  ShowLeadText(text);
  emit sigShowErr(0);
  emit sigLabelNumChanged(items_.size());
}

void UiLabelInputLayout::Clear() {
  while (!items_.isEmpty()) {
    UiLabelItem* item = items_.takeLast();
    item->hide();
    item->deleteLater();
  }
  next_x_ = kLeft;
  row_y_ = kTop;
  row_count_ = 0;
  clear();
  base_height_ = 70;
  setFixedHeight(base_height_);
  emit sigHeightChanged();
  emit sigShowErr(0);
  emit sigLabelNumChanged(0);
  lead_text_.clear();
}

void UiLabelInputLayout::sltAddLabel() {
  const Pieces pieces = SplitPieces(toPlainText());
  if (pieces.begin == pieces.end) return;
  AddLabels(pieces.list);
}

void UiLabelInputLayout::sltDeleteItem() {
  if (auto* item = qobject_cast<UiLabelItem*>(sender())) RemoveItem(item);
}

void UiLabelInputLayout::sltLengthLimit() {
  // Cutting the text changes it again; that change needs no check.
  if (limiting_) return;
  const QString t = toPlainText().trimmed();
  const int comma = t.lastIndexOf(QLatin1Char(','));
  // The text after the last comma is the tag being typed; a paste or a drop
  // may bring any length at once, so it is cut to its limit in one step.
  if (t.length() - comma - 1 > kMaxTagLength) {
    const QString shorter = t.left(comma + 1 + kMaxTagLength);
    QString plain = toPlainText();
    const int at = plain.lastIndexOf(t);
    if (at >= 0) plain.replace(at, t.length(), shorter);
    limiting_ = true;
    setPlainText(plain);
    limiting_ = false;
    MoveCaretToEnd();
    emit sigShowErr(2);
    SetLook(Look::kError);
  } else {
    SetLook(Look::kFocus);
    emit sigShowErr(0);
  }
}

void UiLabelInputLayout::keyPressEvent(QKeyEvent* event) {
  MoveCaretToEnd();
  const QString plain = toPlainText();
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      emit enterPressed();
      break;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
      if (plain == lead_text_) {
        if (!items_.isEmpty()) ReopenItem(items_.last());
      } else {
        QTextEdit::keyPressEvent(event);
      }
      break;
    case Qt::Key_Space:
      if (plain != lead_text_ && !plain.endsWith(QLatin1Char(' ')))
        QTextEdit::keyPressEvent(event);
      break;
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Insert:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Left:
    case Qt::Key_Right:
      break;
    default:
      QTextEdit::keyPressEvent(event);
      break;
  }
  emit sigLabelNumChanged(items_.size());
}

void UiLabelInputLayout::mousePressEvent(QMouseEvent* event) { MoveCaretToEnd(); }

void UiLabelInputLayout::focusInEvent(QFocusEvent* event) {
  SetLook(Look::kFocus);
  setPlaceholderText(QString());
  QTextEdit::focusInEvent(event);
  emit sigShowErr(0);
}

void UiLabelInputLayout::focusOutEvent(QFocusEvent* event) {
  SetLook(Look::kNormal);
  setPlaceholderText(tr("press enter to input labels(within 10 labels)"));
  emit sigShowErr(0);
  QTextEdit::focusOutEvent(event);
  emit sigShowErr(0);
}
