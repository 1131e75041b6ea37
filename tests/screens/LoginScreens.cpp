// Pictures of the login form: empty, with an error, with the captcha row and
// with the account list open.
#include <QApplication>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>

#include "Screens.h"
#include "foundation/Profile.h"
#include "foundation/TaskResult.h"
#include "server/tasks/TaskMessages.h"
#include "widgets/CustomLineEdit.h"
#include "shell/LoginErrorText.h"
#include "widgets/UiComboBox.h"
#include "widgets/UiErrorLabel.h"
#include "shell/UiLoginDialog.h"

namespace {

// The form with the accounts the pictures' profile remembers.
UiLoginDialog* Form(bool with_accounts) {
  // Removes every remembered user first, so each picture starts from the same account list,
  // whatever an earlier screen left in the profile.
  Profile* profile = Profile::GetInstance();
  for (const std::string& name : profile->GetUserNames()) profile->RemoveUser(name);
  if (with_accounts) {
    // Three accounts are stored one after another as the current user; afterwards the current mid
    // is cleared.
    profile->SetCurrentUser("13800138000", 1, 0, "", true);
    profile->SetCurrentUser("someone@example.com", 2, 0, "", true);
    profile->SetCurrentUser("demo", 3, 0, "", true);
    profile->ClearCurrentMid();
  }
  return new UiLoginDialog;
}

// A captcha picture as the account server draws it: four digits.
QImage CaptchaPicture() {
  // A 120 by 40 light picture with the digits centred in a bold 26-pixel font.
  QImage image(120, 40, QImage::Format_RGB32);
  image.fill(QColor(0xee, 0xf2, 0xf7));
  QPainter painter(&image);
  QFont font = QApplication::font();
  font.setPixelSize(26);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(QColor(0x33, 0x66, 0x99));
  painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("4 7 1 9"));
  return image;
}

Screen empty("login_dialog", [] { return Form(false); });

Screen error("login_dialog_error", [] {
  UiLoginDialog* form = Form(true);
  form->PasswordEdit()->setText(QStringLiteral("secret"));
  form->FormError()->setText(LoginErrorText(-627));
  form->FormError()->show();
  return form;
});

Screen captcha("login_dialog_captcha", [] {
  UiLoginDialog* form = Form(true);
  form->PasswordEdit()->setText(QStringLiteral("secret"));
  form->ShowCaptchaRow();
  const QImage picture = CaptchaPicture();
  // SendMessageW returns only after the form's handler has run, so passing the address of the
  // local picture stays valid for the whole call.
  SendMessageW(form->MessageHandle(), WM_TASK_GET_CAPTCHA, reinterpret_cast<WPARAM>(&picture), 0);
  form->CaptchaEdit()->setText(QStringLiteral("4719"));
  form->CaptchaError()->setText(LoginErrorText(-105));
  form->CaptchaError()->show();
  return form;
});

// The popup is a window of its own: the picture puts it under the field.
Screen accounts("login_dialog_accounts", [] {
  // The form is shown and events processed before the popup opens, so the account list has a real
  // place to map from.
  UiLoginDialog* form = Form(true);
  form->show();
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  form->AccountList()->showPopup();
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  QWidget* popup = form->AccountList()->view()->window();
  QPixmap picture(form->size());
  picture.fill(QColor(0xf4, 0xf5, 0xf7));
  {
    QPainter painter(&picture);
    painter.drawPixmap(0, 0, form->grab());
    // The bottom-left corner of the account list in form coordinates; a list at y 100 that is 30
    // high puts the popup at y 130.
    const QPoint below = form->AccountList()->mapTo(form, QPoint(0, form->AccountList()->height()));
    painter.drawPixmap(below, popup->grab());
  }
  form->AccountList()->hidePopup();
  // The composite pixmap is drawn, so the form is deleted and only a label holding the picture is
  // returned.
  delete form;
  auto* label = new QLabel;
  label->setPixmap(picture);
  label->setFixedSize(picture.size());
  return label;
});

}  // namespace
