#include "widgets/UiConfirmDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/ElideText.h"
#include "widgets/ImageButtonStyle.h"

namespace {

// Widest the detail line may be, in pixels, before it is cut with an ellipsis.
constexpr int kDetailWidth = 300;

}  // namespace

UiConfirmDialog::UiConfirmDialog(QWidget* parent) : UiBaseDialog(parent) {
  auto* content = new QWidget(this);
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(15, 34, 15, 35);
  layout->setSpacing(0);

  // Both lines may carry titles or the site's messages: never markup.
  message_label_ = new QLabel(content);
  message_label_->setTextFormat(Qt::PlainText);
  message_label_->setStyleSheet(QStringLiteral("QLabel{font-size:14px;color:#222222;}"));
  layout->addWidget(message_label_, 0, Qt::AlignHCenter);
  layout->addSpacing(5);

  detail_label_ = new QLabel(content);
  detail_label_->setTextFormat(Qt::PlainText);
  detail_label_->setStyleSheet(QStringLiteral("QLabel{font-size:12px;color:#99a2aa;}"));
  detail_label_->hide();
  layout->addWidget(detail_label_, 0, Qt::AlignHCenter);
  layout->addSpacing(38);

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
  buttons->setSpacing(15);

  // Every button is 30 px high and is added to the row in creation order: see, ok, cancel from
  // left to right. Hidden buttons take no room, so each form stays centred.
  auto make_button = [content, buttons](int width, const char* normal, const char* hover,
                                        const char* color, const QString& text) {
    auto* button = new QPushButton(content);
    button->setFixedSize(width, 30);
    button->setStyleSheet(ImageButtonStyle(normal, hover, color));
    button->setText(text);
    buttons->addWidget(button);
    return button;
  };
  see_button_ = make_button(100, ":/ID_BTN_OK_NORMAL", ":/ID_BTN_OK_HOVER", "#ffffff", tr("I see"));
  connect(see_button_, &QPushButton::clicked, this, &QWidget::close);
  ok_button_ = make_button(88, ":/ID_BTN_CONFIRM_NORMAL", ":/ID_BTN_CONFIRM_HOVER", "#ffffff",
                           tr("wait for a while"));
  ok_button_->hide();
  // This is a signal-to-signal connection; the dialog stays open after the click.
  connect(ok_button_, &QPushButton::clicked, this, &UiConfirmDialog::sigOk);
  cancel_button_ = make_button(88, ":/ID_BTN_CANCEL_NORMAL", ":/ID_BTN_CANCEL_HOVER", "#6d757a",
                               tr("I want leave"));
  cancel_button_->hide();
  connect(cancel_button_, &QPushButton::clicked, this, &UiConfirmDialog::sigCancel);

  layout->addLayout(buttons);
  AddContent(content);
}

UiConfirmDialog::~UiConfirmDialog() = default;

void UiConfirmDialog::SetText(const QString& text) { message_label_->setText(text); }

void UiConfirmDialog::SetTitle(const QString& text) { UiBaseDialog::SetTitle(text); }

void UiConfirmDialog::SetChoiceText(const QString& text) {
  // The text is elided in the label's own font, and the full text is not kept, so a long detail
  // cannot be read whole later.
  detail_label_->setText(ElideText(detail_label_, text, kDetailWidth, Qt::ElideRight));
  detail_label_->show();
  see_button_->hide();
  ok_button_->show();
  cancel_button_->show();
}

// Only the captions change; the two buttons stay hidden until SetChoiceText shows them.
void UiConfirmDialog::SetButtonTexts(const QString& ok_text, const QString& cancel_text) {
  ok_button_->setText(ok_text);
  cancel_button_->setText(cancel_text);
}
