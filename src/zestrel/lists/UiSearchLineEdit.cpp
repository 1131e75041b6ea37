/*
 * Draws a rounded one-pixel frame around a borderless line edit and a search button laid side by
 * side; Enter or Return in the edit is caught by an event filter and routed, like a click, to one
 * slot that emits either the typed text or a request for the whole list.
 */
#include "lists/UiSearchLineEdit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPen>
#include <QPushButton>

UiSearchLineEdit::UiSearchLineEdit(QWidget* parent) : QWidget(parent) {
  layout_ = new QHBoxLayout;
  // The one-pixel margins equal frame_width_ and keep the children inside the frame drawn in
  // paintEvent.
  layout_->setContentsMargins(1, 1, 1, 1);
  layout_->setSpacing(0);
  search_button_ = new QPushButton(this);
  line_edit_ = new QLineEdit(this);
  layout_->addWidget(line_edit_, 0, Qt::AlignLeft | Qt::AlignVCenter);
  layout_->addWidget(search_button_, 0, Qt::AlignRight | Qt::AlignVCenter);
  setLayout(layout_);
  line_edit_->setContextMenuPolicy(Qt::NoContextMenu);
  line_edit_->setFocusPolicy(Qt::StrongFocus);
  line_edit_->installEventFilter(this);
  connect(search_button_, &QPushButton::clicked, this, &UiSearchLineEdit::sltBtnClicked);
  connect(this, &UiSearchLineEdit::sigInputEnter, this, &UiSearchLineEdit::sltBtnClicked);
  connect(line_edit_, &QLineEdit::textChanged, this, &UiSearchLineEdit::sltTextChanged);
}

UiSearchLineEdit::~UiSearchLineEdit() = default;

void UiSearchLineEdit::SetFixedSize(int width, int height) {
  // Example: SetFixedSize(200, 30) gives the edit 159 by 28 and the button 39 by 28, and with the
  // two one-pixel margins the row fills the 200-pixel box.
  line_edit_->setFixedSize(width - frame_width_ - 40, height - 2 * frame_width_);
  search_button_->setFixedSize(40 - frame_width_, height - 2 * frame_width_);
}

void UiSearchLineEdit::SetStyle(const QString&, const QString&) {
  line_edit_->setStyleSheet(QStringLiteral(
      "QLineEdit{border:none;color:#222222;background:transparent;font:12px;padding-left:10px; "
      "padding-bottom:3px;}"));
  search_button_->setStyleSheet(QStringLiteral(
      "QPushButton{border:none;background-image:url(:/ID_SEARCH_BUTTON_NORMAL);"
      "background-repeat:no-repeat;background-position: center}"
      "QPushButton:hover{border:none;background-image:url(:/ID_SEARCH_BUTTON_HOVER);"
      "background-repeat:no-repeat;background-position: center}"));
}

QString UiSearchLineEdit::Text() const { return line_edit_->text(); }
void UiSearchLineEdit::SetText(const QString& text) { line_edit_->setText(text); }
void UiSearchLineEdit::Clear() { line_edit_->clear(); }
void UiSearchLineEdit::SetPlaceholderText(const QString& text) {
  line_edit_->setPlaceholderText(text);
}

bool UiSearchLineEdit::eventFilter(QObject* watched, QEvent* event) {
  if (watched == line_edit_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // The key is not consumed: the event still goes on to the line edit after the signal.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) emit sigInputEnter();
  }
  return QWidget::eventFilter(watched, event);
}

void UiSearchLineEdit::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setPen(QPen(frame_color_, frame_width_));
  painter.setRenderHint(QPainter::Antialiasing);
  // The half-pixel offset, with width and height reduced by the pen width, keeps the one-pixel
  // line inside the widget.
  painter.drawRoundedRect(QRectF(0.5, 0.5, width() - frame_width_, height() - frame_width_), 5, 5);
  painter.end();
  QWidget::paintEvent(event);
}

void UiSearchLineEdit::sltTextChanged(QString) {}

void UiSearchLineEdit::sltBtnClicked() {
  const QString text = line_edit_->text();
  // Whitespace-only text counts as blank and asks for the whole list; any other text is sent
  // untrimmed, so " cat " stays " cat ".
  if (!text.trimmed().isEmpty())
    emit sigBtnClicked(text);
  else
    emit sigShowAll();
}
