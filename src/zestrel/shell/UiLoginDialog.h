// The frameless login form: account (with the remembered accounts in a
// drop-down list), password and, once the account server asks for one, a
// captcha. Starts LoginTask and GetCaptchaTask and receives their results
// itself; a successful login is stored in the profile and announced with
// sigLoginSuccess(). Closing only hides the form; its owner reopens it with
// LoadAccounts() and OpenCentered().
#pragma once

#include <QDialog>
#include <QString>

#include <memory>
#include <string>

#include "platform/MessageReceiver.h"

class CustomLineEdit;
class LoginCookieJar;
class QCheckBox;
class QImage;
class QPushButton;
class QToolButton;
class UiComboBox;
class UiErrorLabel;

class UiLoginDialog : public QDialog, public MessageReceiver {
  Q_OBJECT
 public:
  static constexpr int kWidth = 432;
  static constexpr int kHeight = 419;
  static constexpr int kHeightWithCaptcha = 491;

  explicit UiLoginDialog(QWidget* parent = nullptr);
  ~UiLoginDialog() override;

  // Refills the account list from the profile (newest first, the newest name
  // in the account field), clears the password, hides the error texts and
  // the captcha row, and makes the login button usable again. A login
  // attempt begun before ends.
  void LoadAccounts();
  // Centres the form over its parent and opens it window-modal.
  void OpenCentered();
  // The captcha row below the password (the form grows to 491 pixels), and
  // back. A -105 answer shows it; LoadAccounts hides it.
  void ShowCaptchaRow();
  void HideCaptchaRow();

  bool HandleWindowMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;

  // The form's widgets, for tests and pictures.
  UiComboBox* AccountList() const { return account_list_; }
  CustomLineEdit* AccountEdit() const { return account_edit_; }
  CustomLineEdit* PasswordEdit() const { return password_edit_; }
  CustomLineEdit* CaptchaEdit() const { return captcha_edit_; }
  QToolButton* CaptchaButton() const { return captcha_button_; }
  QCheckBox* AutoLoginBox() const { return auto_login_; }
  QPushButton* LoginButton() const { return login_button_; }
  QPushButton* RegisterLink() const { return register_link_; }
  QPushButton* ForgotPasswordLink() const { return forgot_link_; }
  UiErrorLabel* FormError() const { return form_error_; }
  UiErrorLabel* CaptchaError() const { return captcha_error_; }
  bool CaptchaRowShown() const { return captcha_row_shown_; }

 signals:
  void sigLoginSuccess();

 public slots:
  void sltLogin();
  void sltUpdateCaptcha();
  void sltEditTextChanged(QString text);
  void sltShowAccount(QString name);
  void sltRemoveAccount(QString name);
  void sltRegister();
  void sltFogotPasswd();

 protected:
  // Closing the form ends the login attempt.
  void done(int result) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // jar: the cookie jar the login was sent with (null: none).
  void OnLoginResult(int code, const std::string& access_key, int expires, int mid,
                     const LoginCookieJar* jar);
  void OnCaptchaResult(const QImage* picture);
  void ShowError(UiErrorLabel* label, const QString& text);
  // The jar of the login attempt for account, begun now when none is under
  // way; null when no jar can be made.
  std::shared_ptr<LoginCookieJar> AttemptJar(const QString& account);
  // Lets go of the attempt's jar: its cookies go with no later request.
  void EndLoginAttempt();

  int drag_x_ = 0;
  int drag_y_ = 0;
  bool dragging_ = false;
  bool captcha_row_shown_ = false;
  QPushButton* close_button_ = nullptr;
  UiErrorLabel* form_error_ = nullptr;
  UiErrorLabel* captcha_error_ = nullptr;
  UiComboBox* account_list_ = nullptr;
  CustomLineEdit* account_edit_ = nullptr;
  CustomLineEdit* password_edit_ = nullptr;
  CustomLineEdit* captcha_edit_ = nullptr;
  QToolButton* captcha_button_ = nullptr;
  QCheckBox* auto_login_ = nullptr;
  QPushButton* register_link_ = nullptr;
  QPushButton* forgot_link_ = nullptr;
  QPushButton* login_button_ = nullptr;
  // The account name the running login request was sent for: the one
  // stored when it succeeds, whatever the field holds by then.
  QString sent_account_;
  // The last login request sent; only its answer counts. An earlier one
  // (sent before the form was closed and reopened) answering late would
  // otherwise log in its account under the later request's name.
  const void* pending_login_ = nullptr;
  // The latest captcha request: only its picture is shown (an older one
  // belongs to a captcha the site no longer expects).
  const void* pending_captcha_ = nullptr;
  // The login attempt under way: the cookie jar that its captcha and login
  // requests share, and the account name it was begun for. It ends with the
  // answer to its login, when the form closes or is reopened, and when
  // another name is typed.
  std::shared_ptr<LoginCookieJar> attempt_jar_;
  QString attempt_account_;
};
