/*
 * Builds a fixed-width frameless dialog: callers add body widgets under a title row and separator,
 * the frame paints a white body with a shadow in a 5 px margin, and the user drags it by the title
 * row. Closing deletes it and then emits sigClose.
 */
#include "widgets/UiBaseDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/RoundedShapes.h"
#include "widgets/WindowPlacement.h"

namespace {
// The separator is 10 px narrower than this so it stays inside the 5 px margin the painted frame
// leaves on each side.
constexpr int kDialogWidth = 366;
constexpr int kDialogMinHeight = 207;
constexpr int kTitleRowHeight = 47;
}  // namespace

UiBaseDialog::UiBaseDialog(QWidget* parent) : QFrame(parent) {
  setWindowModality(Qt::WindowModal);
  setAttribute(Qt::WA_TranslucentBackground);
  setStyleSheet(QStringLiteral("QFrame{border-radius:4px;}"));
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setAttribute(Qt::WA_DeleteOnClose);
  // Closing a dialog never ends the client, even while the main window is
  // hidden in the notification area.
  setAttribute(Qt::WA_QuitOnClose, false);
  setFixedWidth(kDialogWidth);
  setMinimumHeight(kDialogMinHeight);

  auto* outer = new QVBoxLayout(this);
  outer->setAlignment(Qt::AlignTop);
  outer->setSpacing(0);
  outer->setContentsMargins(0, 0, 0, 0);

  title_row_ = new QWidget(this);
  title_row_->setFixedHeight(kTitleRowHeight);
  title_row_->setStyleSheet(QStringLiteral("QWidget{background:transparent;}"));
  auto* title_layout = new QHBoxLayout(title_row_);
  title_layout->setSpacing(0);
  title_layout->setContentsMargins(15, 18, 20, 12);

  icon_label_ = new QLabel(title_row_);
  icon_label_->setFixedSize(20, 20);
  // Hidden until SetIcon, so without an icon the title starts at the left margin.
  icon_label_->hide();
  title_layout->addWidget(icon_label_);

  title_label_ = new QLabel(title_row_);
  // Titles carry the site's texts (a version, a partition name): never markup.
  title_label_->setTextFormat(Qt::PlainText);
  title_label_->setFixedSize(250, 14);
  title_label_->setStyleSheet(QStringLiteral(
      "QLabel{border:none;font-size:14px;color:#222222;background:transparent;margin-left:3px;}"));
  // A translated default until SetTitle replaces it.
  title_label_->setText(tr("info"));
  title_layout->addWidget(title_label_);

  close_button_ = new QPushButton(title_row_);
  close_button_->setFixedSize(15, 15);
  close_button_->setCursor(Qt::PointingHandCursor);
  close_button_->setStyleSheet(QStringLiteral(
      "QPushButton{border:none;background-image:url(:/ID_ICON_CLOSE3_NORMAL);}"
      "QPushButton:hover{border:none;background-image:url(:/ID_ICON_CLOSE3_HOVER);}"));
  title_layout->addWidget(close_button_, 0, Qt::AlignRight);
  connect(close_button_, &QPushButton::clicked, this, &UiBaseDialog::sltClose);

  separator_ = new QLabel(this);
  separator_->setFixedSize(kDialogWidth - 10, 1);
  separator_->setStyleSheet(QStringLiteral("QLabel{border:none;border-bottom:1px solid #e5e9ef;}"));

  auto* body = new QWidget(this);
  body_layout_ = new QVBoxLayout(body);
  body_layout_->setSpacing(0);
  body_layout_->setContentsMargins(0, 0, 0, 0);

  outer->addWidget(title_row_);
  outer->addWidget(separator_, 0, Qt::AlignHCenter);
  outer->addWidget(body);
}

UiBaseDialog::~UiBaseDialog() = default;

void UiBaseDialog::AddContent(QWidget* widget) { body_layout_->addWidget(widget); }

void UiBaseDialog::SetTitle(const QString& text) { title_label_->setText(text); }

void UiBaseDialog::SetIcon(const QPixmap& pixmap) {
  icon_label_->setPixmap(pixmap);
  icon_label_->show();
}

void UiBaseDialog::ShowDialog() {
  // A dialog its user did not place opens over the window it belongs to.
  if (!testAttribute(Qt::WA_Moved)) CentreOverOwner(this, parentWidget());
  setVisible(true);
}

void UiBaseDialog::sltClose() {
  // WA_DeleteOnClose defers deletion to the event loop, so emitting sigClose after close() still
  // runs on a live object.
  close();
  emit sigClose();
}

void UiBaseDialog::mousePressEvent(QMouseEvent* event) {
  // Only the left button starts a drag, but the offset is kept for any press: the cursor's global
  // position minus the window's top-left.
  if (event->button() == Qt::LeftButton) dragging_ = true;
  const QPoint offset = event->globalPos() - pos();
  drag_x_ = offset.x();
  drag_y_ = offset.y();
}

void UiBaseDialog::mouseReleaseEvent(QMouseEvent* event) { dragging_ = false; }

void UiBaseDialog::mouseMoveEvent(QMouseEvent* event) {
  // Following stops while the cursor is outside the title row's rectangle and resumes when it
  // comes back with the button still held.
  if (!dragging_ || !title_row_->rect().contains(event->pos())) return;
  event->accept();
  // Pressed at (500,300) with the window at (400,250), the offset is (100,50); a cursor at
  // (520,310) then moves the window to (420,260).
  move(event->globalPos() - QPoint(drag_x_, drag_y_));
}

void UiBaseDialog::paintEvent(QPaintEvent* event) {
  // The body sits 5 px in from each edge; rings 1 to 5 px outside it fill that margin with alphas
  // 12, 9, 6, 3 and 0.
  PaintShadowedFrame(this, QRect(5, 5, width() - 10, height() - 10), QColor(0xcc, 0xd0, 0xd7),
                     {12, 9, 6, 3, 0});
}
