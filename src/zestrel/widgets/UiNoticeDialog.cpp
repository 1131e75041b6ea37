/*
 * Pop-up notice cards stacked upward from the bottom-right of the primary screen. Each card is a
 * top-level window that deletes itself when closed; its timer calls sltDisappear, which frees the
 * card's place and closes it, and hovering holds the timer. Places are bits in the process-wide
 * g_places, claimed in setVisible on the first show and released by sltDisappear or the
 * destructor. The text setters keep title_, message_ and button_text_ and push them to the labels.
 * The button emits sigEditButtonClicked with the archive id.
 */
#include "widgets/UiNoticeDialog.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "widgets/ElideText.h"
#include "widgets/PlainToolTip.h"

namespace {

int g_places = 0;  // bit n set: place n holds a card
// Read by each card when it is built, so a change affects only cards built afterwards.
int g_close_delay_ms = UiNoticeDialog::kCloseDelayMs;

}  // namespace

// The parent is ignored, so the card is always top-level. Kinds 1 and 2 preset a message and other
// kinds start empty. This constructor does not show the card.
UiNoticeDialog::UiNoticeDialog(int kind, QWidget* /*parent*/) : QWidget(nullptr), kind_(kind) {
  if (kind == 1) message_ = tr("upload success");
  if (kind == 2) message_ = tr("upload failed");
  SetUp();
}

UiNoticeDialog::UiNoticeDialog(int kind, const QString& title, const QString& message,
                               const QString& button_text, QWidget* /*parent*/)
    : QWidget(nullptr), kind_(kind), title_(title), message_(message), button_text_(button_text) {
  SetUp();
  // The full constructor shows the card at once, claiming a place.
  ShowStacked();
}

// Freeing the place twice does no harm, because ReleasePlace returns once slot_ is -1.
UiNoticeDialog::~UiNoticeDialog() { ReleasePlace(); }

void UiNoticeDialog::SetUp() {
  setAttribute(Qt::WA_TranslucentBackground);
  // Closing deletes the card, so a pointer kept after a close or a timeout must not be used.
  setAttribute(Qt::WA_DeleteOnClose);
  // A card closes by itself, often while the main window is hidden in the
  // notification area; that must not end the client.
  setAttribute(Qt::WA_QuitOnClose, false);
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setStyleSheet(QStringLiteral("QWidget{border-radius:4px;}"));
  close_timer_ = new QTimer(this);
  // The timer starts when the card is built, not when it is shown.
  close_timer_->setInterval(g_close_delay_ms);
  connect(close_timer_, &QTimer::timeout, this, &UiNoticeDialog::sltDisappear);
  close_timer_->start();
  setFixedSize(365, 88);
  // The id stays 0 until SetArchiveId is called; the button reports whatever it holds.
  archive_id_ = 0;
  BuildUi();
}

void UiNoticeDialog::BuildUi() {
  auto* background = new QLabel(this);
  background->setGeometry(0, 0, 365, 88);
  background->setStyleSheet(QStringLiteral("QLabel{border-radius:4px;background:white}"));

  // Kinds 1, 2 and 3 pick their own icons; any other kind keeps this first one.
  const char* icon = ":/ID_ICON_FAIL2";
  if (kind_ == 1) icon = ":/ID_ICON_SUCCESS1";
  if (kind_ == 2) icon = ":/ID_ICON_FAIL1";
  if (kind_ == 3) icon = ":/ID_ICON_SUCCESS2";
  icon_label_ = new QLabel(this);
  icon_label_->setGeometry(0, 0, 82, 88);
  icon_label_->setStyleSheet(
      QStringLiteral("QLabel{background-image:url(%1);border-radius:0px;background-color:transparent;}")
          .arg(QLatin1String(icon)));

  close_button_ = new QPushButton(this);
  close_button_->setGeometry(346, 10, 10, 10);
  close_button_->setStyleSheet(QStringLiteral(
      "QPushButton{border:none;background-image:url(:/ID_ICON_CLOSE2_NORMAL);background-position:center;}"
      "QPushButton:hover{border:none;background-image:url(:/ID_ICON_CLOSE2_HOVER);background-position:center;}"));
  connect(close_button_, &QPushButton::clicked, this, &UiNoticeDialog::sltDisappear);

  // Kind 3 has no button, so its two text lines sit 11 px lower.
  const int text_y = kind_ == 3 ? 22 : 11;
  // Titles of archives and files are the users' own, shown as they are.
  title_label_ = new QLabel(this);
  title_label_->setTextFormat(Qt::PlainText);
  title_label_->setGeometry(95, text_y, 240, 18);
  title_label_->setStyleSheet(QStringLiteral(
      "QLabel{border:none;background:transparent;font:14px;color:#222222;margin-top:0px}"));

  message_label_ = new QLabel(this);
  message_label_->setTextFormat(Qt::PlainText);
  message_label_->setGeometry(95, text_y + 24, 150, 18);
  message_label_->setStyleSheet(QStringLiteral(
      "QLabel{border:none;background:transparent;font:14px;color:#6d757a;margin-top:0px}"));

  edit_button_ = new QPushButton(this);
  edit_button_->setGeometry(95, 59, 150, 18);
  // Kind 1 gets a pink link with a hover colour and a hand cursor; other kinds except 3 get red
  // text, and all of them emit on click.
  if (kind_ == 3) {
    edit_button_->hide();
  } else if (kind_ == 1) {
    edit_button_->setCursor(Qt::PointingHandCursor);
    edit_button_->setStyleSheet(QStringLiteral(
        "QPushButton{border:none;background:transparent;font-size:12px;color:#f25d8e;text-align:left;}"
        "QPushButton:hover{color:#ff85ad;}"));
  } else {
    edit_button_->setStyleSheet(QStringLiteral(
        "QPushButton{border:none;background:transparent;font-size:12px;color:#e50c0c;text-align:left;}"));
  }
  connect(edit_button_, &QPushButton::clicked, this, &UiNoticeDialog::getBtnClicked);
  RefreshTexts();
}

void UiNoticeDialog::SetTexts(const QString& title, const QString& message,
                              const QString& button_text) {
  title_ = title;
  message_ = message;
  button_text_ = button_text;
  RefreshTexts();
}

void UiNoticeDialog::SetTitle(const QString& title) {
  title_ = title;
  ShowTitle();
}

void UiNoticeDialog::ShowTitle() {
  // An archive's title may be far longer than the card: it ends in an
  // ellipsis, whole in the tool tip.
  title_label_->setText(ElideText(title_label_, title_, title_label_->width(), Qt::ElideRight));
  // The tool tip is set only when the label text differs from the title, which means it was
  // elided.
  title_label_->setToolTip(title_label_->text() == title_ ? QString() : PlainToolTip(title_));
}

void UiNoticeDialog::SetMessage(const QString& message) {
  message_ = message;
  // The message is shown as given, without eliding, in a 150 px label.
  message_label_->setText(message_);
}

void UiNoticeDialog::SetButtonText(const QString& button_text) {
  button_text_ = button_text;
  edit_button_->setText(button_text_);
}

void UiNoticeDialog::SetTitleAndMessage(const QString& title, const QString& message) {
  SetTitle(title);
  SetMessage(message);
}

void UiNoticeDialog::RefreshTexts() {
  ShowTitle();
  message_label_->setText(message_);
  edit_button_->setText(button_text_);
}

void UiNoticeDialog::SetArchiveId(qint64 id) { archive_id_ = id; }

void UiNoticeDialog::HideEditButton() { edit_button_->hide(); }

void UiNoticeDialog::ShowStacked() { setVisible(true); }

void UiNoticeDialog::setVisible(bool visible) {
  // Placing happens only on the first show, because placed_ stays true. A card that found no free
  // place never tries again, even after other cards leave.
  if (visible && !placed_) {
    placed_ = true;
    // Takes the lowest free place. For example, with g_places 0b011, place 2 is taken and bit 4 is
    // set.
    for (int place = 0; place < kPlaces; ++place) {
      if (g_places & (1 << place)) continue;
      g_places |= 1 << place;
      slot_ = place;
      break;
    }
    if (slot_ >= 0) {
      const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
      // x and y come from the area's width and height alone, one pixel in from the edge, and each
      // place lifts the card by kPlaceHeight. For example, a 1920×1040 area with place 0 gives
      // (1554, 951).
      move(area.width() - 1 - width(), area.height() - 1 - height() - kPlaceHeight * slot_);
    }
  }
  // A card that found no free place stays hidden until its timer ends it.
  if (visible && slot_ < 0) return;
  // Hiding passes straight through and keeps the place.
  QWidget::setVisible(visible);
}

void UiNoticeDialog::ReleasePlace() {
  if (slot_ < 0) return;
  g_places &= ~(1 << slot_);
  slot_ = -1;
}

void UiNoticeDialog::getBtnClicked() { emit sigEditButtonClicked(archive_id_); }

void UiNoticeDialog::sltDisappear() {
  ReleasePlace();
  // The place is freed before closing, so the destructor that the close triggers finds nothing
  // left to release.
  close();
}

void UiNoticeDialog::enterEvent(QEvent* event) {
  // While the pointer is over the card it stays; on leaving, the full delay starts again.
  close_timer_->stop();
  QWidget::enterEvent(event);
}

void UiNoticeDialog::leaveEvent(QEvent* event) {
  close_timer_->start();
  QWidget::leaveEvent(event);
}

void UiNoticeDialog::SetCloseDelayForTesting(int ms) {
  // A negative value restores the default; cards already built keep their interval.
  g_close_delay_ms = ms < 0 ? kCloseDelayMs : ms;
}

int UiNoticeDialog::PlacesMask() { return g_places; }
