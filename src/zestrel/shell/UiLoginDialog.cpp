/*
 * Runs the frameless login form: an account list with an editable name, a password, a captcha row
 * shown on the server's demand, and register and reset links. Login and captcha clicks start a
 * LoginTask or GetCaptchaTask sharing one per-attempt cookie jar, so a captcha's session goes with
 * the login. The jar is dropped when the name changes, the form reloads, the dialog finishes or an
 * answer for it arrives. Answers come as window messages, matched by address to the one pending
 * task. Success stores the user and cookies, closes the form and emits sigLoginSuccess.
 */
#include "shell/UiLoginDialog.h"

#include <QCheckBox>
#include <QImage>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QUrl>

#include "foundation/LoggedOutFlag.h"
#include "foundation/Profile.h"
#include "foundation/TaskResult.h"
#include "server/endpoints/GetCaptchaTask.h"
#include "server/endpoints/LoginTask.h"
#include "server/transport/LoginCookieJar.h"
#include "server/transport/ServerSettings.h"
#include "server/tasks/TaskMessages.h"
#include "widgets/ComboBoxItem.h"
#include "shell/LoginErrorText.h"
#include "widgets/CustomLineEdit.h"
#include "widgets/RoundedShapes.h"
#include "widgets/UiComboBox.h"
#include "widgets/UiErrorLabel.h"
#include "widgets/UrlOpener.h"
#include "widgets/WindowPlacement.h"

namespace {

// Success codes of the account server: 0, and -628 (the password is weak,
// the login went through all the same).
bool IsLoginSuccess(int code) { return code == 0 || code == -628; }

// Positions of the widgets that move down when the captcha row shows.
constexpr QPoint kAutoLoginPos(45, 304), kAutoLoginPosCaptcha(45, 376);
// Each widget moves 72 px down when the captcha row shows, for example 307 to 379 and 334 to 406.
constexpr QPoint kRegisterPos(281, 307), kRegisterPosCaptcha(281, 379);
constexpr QPoint kForgotPos(339, 307), kForgotPosCaptcha(339, 379);
constexpr QPoint kLoginPos(45, 334), kLoginPosCaptcha(45, 406);

const char kLinkStyle[] =
    "QPushButton{border:none;outline:none;background:transparent;color:#f25d8e;font-size:12px;}"
    "QPushButton:hover{color:#ff85ad;}";

// Builds the URL from the current server settings, so the register and reset links follow the
// configured server.
QUrl AccountPage(const char* path) {
  return QUrl(QString::fromStdString(ServerSettings::Current().AccountWebUrl(path)));
}

}  // namespace

UiLoginDialog::UiLoginDialog(QWidget* parent) : QDialog(parent) {
  // The title a desktop lists for the dialog (with the client's name).
  setWindowTitle(tr("login"));
  // The transparent window lets paintEvent draw the white card 5 px in, with a shadow in the
  // margin around it.
  setAttribute(Qt::WA_TranslucentBackground);
  // Closing the form never ends the client, even while the main window is
  // hidden in the notification area.
  setAttribute(Qt::WA_QuitOnClose, false);
  // With no frame, the mouse handlers below move the window instead.
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
  setFixedSize(kWidth, kHeight);
  setFocusPolicy(Qt::TabFocus);
  setStyleSheet(QStringLiteral("border:none;border-radius:5px;background:transparent;font:12px;"));

  close_button_ = new QPushButton(this);
  close_button_->setGeometry(399, 20, 16, 16);
  close_button_->setCursor(Qt::PointingHandCursor);
  close_button_->setStyleSheet(QStringLiteral(
      "QPushButton{border:none;background-image:url(:/ID_ICON_CLOSE_NORMAL);}"
      "QPushButton:hover{background-image:url(:/ID_ICON_CLOSE_HOVER);}"));
  connect(close_button_, &QPushButton::released, this, &QDialog::close);

  form_error_ = new UiErrorLabel(this);
  form_error_->setGeometry(45, 192, 250, 14);
  form_error_->setFixedHeight(14);
  form_error_->hide();

  account_list_ = new UiComboBox(this);
  account_list_->setGeometry(45, 212, 342, 40);
  account_list_->setEditable(true);
  // A styled delegate lets the popup rows take the item rules of the style sheet, such as their
  // height and hover colour.
  account_list_->setItemDelegate(new QStyledItemDelegate(account_list_));
  account_list_->setIconSize(QSize(40, 40));
  account_list_->setStyleSheet(QStringLiteral(
      // font-size: the combo box hands its own font to the name edit it takes
      // over, which is to show the name and its hint in 14 px, as the password.
      "QComboBox{border:1px solid #ccd0d7;border-radius:4px;border-bottom-left-radius:0px;"
      "border-bottom-right-radius:0px;background:white;font-size:14px;}"
      "QComboBox QAbstractItemView{background:white;border:1px solid #ccd0d7;}"
      "QComboBox QAbstractItemView::item{height:34px;font-size:12px;color:#222222;}"
      "QComboBox QAbstractItemView::item:hover{background:#e5e9ef;}"
      "QComboBox::drop-down{border:none;width:30px;}"
      "QComboBox::down-arrow{image:url(:/ID_ICON_DOWN_NORMAL);padding-right:15px;}"
      "QComboBox::down-arrow:hover{image:url(:/ID_ICON_DOWN_HOVER);}"));
  connect(account_list_, &UiComboBox::sigDelItem, this, &UiLoginDialog::sltRemoveAccount);

  account_edit_ = new CustomLineEdit(this);
  account_edit_->setGeometry(45, 212, 300, 40);
  account_edit_->SetPlaceholder(tr("pls enter your phone or email"));
  account_edit_->setContextMenuPolicy(Qt::NoContextMenu);
  account_edit_->setStyleSheet(
      QStringLiteral("QLineEdit{font-size:14px;padding-left:9px;max-width:300px}"));
  connect(account_edit_, &QLineEdit::textChanged, this, &UiLoginDialog::sltEditTextChanged);
  // What the account server handed the attempt for one name (a captcha's
  // session) does not go with the login of another.
  connect(account_edit_, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (attempt_jar_ && text.trimmed() != attempt_account_) EndLoginAttempt();
  });
  // The combo box takes the edit over, so the edit's text is the currentText that sltLogin reads.
  account_list_->setLineEdit(account_edit_);

  password_edit_ = new CustomLineEdit(this);
  password_edit_->setGeometry(45, 252, 342, 40);
  password_edit_->setEchoMode(QLineEdit::Password);
  password_edit_->SetPlaceholder(tr("pls enter password"));
  password_edit_->setContextMenuPolicy(Qt::NoContextMenu);
  password_edit_->setStyleSheet(QStringLiteral(
      "QLineEdit{border:1px solid #ccd0d7;border-top:none;border-top-left-radius:0px;"
      "border-top-right-radius:0px;border-bottom-left-radius:4px;border-bottom-right-radius:4px;"
      "padding-left:9px;background:white;font-size:14px;}"));
  connect(password_edit_, &QLineEdit::textChanged, this, &UiLoginDialog::sltEditTextChanged);

  captcha_error_ = new UiErrorLabel(this);
  captcha_error_->setGeometry(45, 306, 250, 14);
  captcha_error_->setFixedHeight(14);
  captcha_error_->hide();

  captcha_edit_ = new CustomLineEdit(this);
  captcha_edit_->setGeometry(45, 325, 210, 38);
  captcha_edit_->SetPlaceholder(tr("pls enter captcha"));
  captcha_edit_->setContextMenuPolicy(Qt::NoContextMenu);
  captcha_edit_->setStyleSheet(QStringLiteral(
      "QLineEdit{border:1px solid #ccd0d7;border-radius:4px;padding-left:9px;background:white;"
      "font-size:14px;}"));

  captcha_button_ = new QToolButton(this);
  captcha_button_->setGeometry(265, 325, 122, 38);
  captcha_button_->setCursor(Qt::PointingHandCursor);
  captcha_button_->setStyleSheet(QStringLiteral(
      "QToolButton{border:1px solid #ccd0d7;border-radius:4px;background:white;}"));
  connect(captcha_button_, &QToolButton::clicked, this, &UiLoginDialog::sltUpdateCaptcha);

  auto_login_ = new QCheckBox(tr("auto login"), this);
  auto_login_->setGeometry(QRect(kAutoLoginPos, QSize(78, 20)));
  auto_login_->setChecked(true);
  auto_login_->setStyleSheet(QStringLiteral(
      "QCheckBox{color:#99a2aa;font-size:12px;}"
      "QCheckBox::indicator{width:20px;height:20px;}"
      "QCheckBox::indicator:unchecked{image:url(:/ID_CHECKBOX_NORMAL);}"
      "QCheckBox::indicator:checked{image:url(:/ID_CHECKBOX_SELECTED);}"));

  register_link_ = new QPushButton(tr("register"), this);
  register_link_->setGeometry(QRect(kRegisterPos, QSize(50, 14)));
  register_link_->setCursor(Qt::PointingHandCursor);
  register_link_->setStyleSheet(QLatin1String(kLinkStyle));
  connect(register_link_, &QPushButton::clicked, this, &UiLoginDialog::sltRegister);

  forgot_link_ = new QPushButton(tr("forgot password"), this);
  forgot_link_->setGeometry(QRect(kForgotPos, QSize(50, 14)));
  forgot_link_->setCursor(Qt::PointingHandCursor);
  forgot_link_->setStyleSheet(QLatin1String(kLinkStyle));
  connect(forgot_link_, &QPushButton::clicked, this, &UiLoginDialog::sltFogotPasswd);

  login_button_ = new QPushButton(tr("login"), this);
  login_button_->setGeometry(QRect(kLoginPos, QSize(342, 40)));
  login_button_->setDefault(true);
  login_button_->setCursor(Qt::PointingHandCursor);
  login_button_->setStyleSheet(QStringLiteral(
      "QPushButton{border:none;border-radius:4px;color:white;font-size:14px;"
      "background-image:url(:/ID_BTN_LOGIN_NORMAL);}"
      "QPushButton:hover{background-image:url(:/ID_BTN_LOGIN_HOVER);}"
      "QPushButton:disabled{background-image:url(:/ID_BTN_LOGIN_DISABLED);}"));
  connect(login_button_, &QPushButton::clicked, this, &UiLoginDialog::sltLogin);

  // HideCaptchaRow returns at once unless the row counts as shown. Setting the flag first makes it
  // hide the captcha widgets and place the others at their short positions.
  captcha_row_shown_ = true;
  HideCaptchaRow();
  LoadAccounts();
}

UiLoginDialog::~UiLoginDialog() {
  // Without auto login, the profile forgets the current member when the dialog is destroyed.
  if (!auto_login_->isChecked()) Profile::GetInstance()->ClearCurrentMid();
}

void UiLoginDialog::LoadAccounts() {
  // A reloaded form starts with no attempt, so a captcha session from the last showing is not
  // reused.
  EndLoginAttempt();
  account_list_->clear();
  password_edit_->clear();
  const std::vector<std::string> names = Profile::GetInstance()->GetUserNames();
  for (const std::string& name : names) account_list_->AddRow(QString::fromStdString(name));
  // The first saved name, if there is one, fills the field; with none the field stays empty.
  account_edit_->setText(names.empty() ? QString() : QString::fromStdString(names.front()));
  account_list_->setIconSize(QSize(40, 40));
  form_error_->hide();
  captcha_error_->hide();
  HideCaptchaRow();
  // Whatever happened to an earlier request, the reopened form is usable.
  login_button_->setEnabled(true);
}

void UiLoginDialog::OpenCentered() {
  // Centres the dialog only when it has an owner; open() shows it window-modal and returns at
  // once.
  if (parentWidget()) CentreOverOwner(this, parentWidget());
  open();
}

void UiLoginDialog::ShowCaptchaRow() {
  // The guard makes repeated calls do nothing, so the widgets never move twice.
  if (captcha_row_shown_) return;
  setFixedHeight(kHeightWithCaptcha);
  captcha_edit_->show();
  captcha_button_->show();
  auto_login_->move(kAutoLoginPosCaptcha);
  register_link_->move(kRegisterPosCaptcha);
  forgot_link_->move(kForgotPosCaptcha);
  login_button_->move(kLoginPosCaptcha);
  captcha_row_shown_ = true;
}

void UiLoginDialog::HideCaptchaRow() {
  if (!captcha_row_shown_) return;
  setFixedHeight(kHeight);
  captcha_edit_->hide();
  captcha_button_->hide();
  auto_login_->move(kAutoLoginPos);
  register_link_->move(kRegisterPos);
  forgot_link_->move(kForgotPos);
  login_button_->move(kLoginPos);
  captcha_row_shown_ = false;
}

void UiLoginDialog::ShowError(UiErrorLabel* label, const QString& text) {
  label->setText(text);
  label->show();
}

// The jar is made on first need and kept for the whole attempt. For example, a captcha asked for
// a@b and a login for a@b share one jar, and typing another name ends it through the textChanged
// handler.
std::shared_ptr<LoginCookieJar> UiLoginDialog::AttemptJar(const QString& account) {
  if (!attempt_jar_) {
    attempt_jar_ = LoginCookieJar::Create();
    attempt_account_ = account;
  }
  return attempt_jar_;
}

void UiLoginDialog::EndLoginAttempt() {
  attempt_jar_.reset();
  attempt_account_.clear();
}

// Every accept, reject or close ends the attempt before the dialog finishes.
void UiLoginDialog::done(int result) {
  EndLoginAttempt();
  QDialog::done(result);
}

void UiLoginDialog::sltLogin() {
  // The name is trimmed, but the password is sent exactly as typed.
  const QString account = account_list_->currentText().trimmed();
  const QString password = password_edit_->text();
  const QString captcha = captcha_edit_->text();
  form_error_->hide();
  captcha_error_->hide();
  if (account.isEmpty() || password.isEmpty()) {
    ShowError(form_error_, tr("username or password can't be empty"));
    return;
  }
  // A captcha is required only while its row shows.
  if (captcha_row_shown_ && captcha.isEmpty()) {
    ShowError(captcha_error_, tr("captcha can't be empty"));
    return;
  }
  // The button stays disabled until OnLoginResult, or a reload, enables it again.
  login_button_->setEnabled(false);
  // Keeps the name as sent, since the field may change before the answer arrives.
  sent_account_ = account;
  Profile::GetInstance()->SetLoginName(account.toStdString());
  if (captcha_row_shown_) {
    // With the row shown the captcha goes along, in the same jar the captcha request used. Only
    // the task's address is kept, to match its answer.
    pending_login_ = StartTask<LoginTask>(MessageHandle(), account.toStdString(),
                                          password.toStdString(), captcha.toStdString(),
                                          AttemptJar(account))
                         .get();
  } else {
    pending_login_ = StartTask<LoginTask>(MessageHandle(), account.toStdString(),
                                          password.toStdString(), AttemptJar(account))
                         .get();
  }
}

void UiLoginDialog::sltUpdateCaptcha() {
  captcha_button_->setEnabled(false);
  // The button is disabled until OnCaptchaResult; the jar is the attempt's for the name now in the
  // field.
  pending_captcha_ =
      StartTask<GetCaptchaTask>(MessageHandle(), AttemptJar(account_edit_->text().trimmed())).get();
}

// The form error hides only once both fields hold text; the argument is not used.
void UiLoginDialog::sltEditTextChanged(QString) {
  if (!account_edit_->text().trimmed().isEmpty() && !password_edit_->text().isEmpty())
    form_error_->hide();
}

void UiLoginDialog::sltShowAccount(QString name) {
  account_list_->setEditText(name);
  account_list_->hidePopup();
}

void UiLoginDialog::sltRemoveAccount(QString name) {
  account_list_->hidePopup();
  Profile::GetInstance()->RemoveUser(name.toStdString());
  // The password typed for the removed account is cleared with it.
  password_edit_->clear();
}

void UiLoginDialog::sltRegister() { UrlOpener::Open(AccountPage("/register/phone")); }

void UiLoginDialog::sltFogotPasswd() { UrlOpener::Open(AccountPage("/resetpwd")); }

bool UiLoginDialog::HandleWindowMessage(UINT message, WPARAM wparam, LPARAM lparam,
                                        LRESULT* result) {
  // Other messages return false, as not handled here.
  if (message != WM_TASK_GET_CAPTCHA && message != WM_TASK_LOGIN) return false;
  if (message == WM_TASK_GET_CAPTCHA) {
    // As with the login, the pending task lives until its message is handled.
    if (Task::FromLParam(lparam) == pending_captcha_) {
      pending_captcha_ = nullptr;
      OnCaptchaResult(reinterpret_cast<const QImage*>(wparam));
    }
  } else if (const auto* login = reinterpret_cast<const TaskResult*>(wparam)) {
    // The pending task lives until this message is handled, so its address
    // names no other task meanwhile.
    if (Task::FromLParam(lparam) == pending_login_) {
      pending_login_ = nullptr;
      // pending_login_ is set only from a LoginTask, so the cast holds once the addresses match.
      const auto* task = static_cast<const LoginTask*>(Task::FromLParam(lparam));
      OnLoginResult(login->code, login->access_key, login->expires, login->mid,
                    task->cookie_jar().get());
    }
  }
  // Every task named by these messages is stopped, including one that no longer matches the
  // pending pointer.
  if (Task* task = Task::FromLParam(lparam)) task->StopSoon();
  *result = 0;
  return true;
}

void UiLoginDialog::OnLoginResult(int code, const std::string& access_key, int expires, int mid,
                                  const LoginCookieJar* jar) {
  // Whatever the answer, the attempt it belongs to is over; a captcha asked
  // for below begins the next one.
  if (jar && jar == attempt_jar_.get()) EndLoginAttempt();
  if (!LoggedOutFlag) {
    // Logged in meanwhile (token renewal): this answer is not needed, and the
    // form must be usable when it is opened again.
    login_button_->setEnabled(true);
    close();
    return;
  }
  // The name sent with the request, not the field's current text, becomes the user.
  const QString account = sent_account_;
  form_error_->hide();
  captcha_error_->hide();
  // Success without a key or a member id would leave a "logged in" client
  // that no request accepts: it counts as a failure.
  if (IsLoginSuccess(code) && !access_key.empty() && mid > 0) {
    LoggedOutFlag = false;
    Profile::GetInstance()->SetCurrentUser(account.toStdString(), mid, expires, access_key,
                                           auto_login_->isChecked());
    // The session the site opened for the login is the account's from now on.
    if (jar) jar->CopyInto(Profile::GetInstance()->GetCookiePath());
    login_button_->setEnabled(true);
    // The form closes before the signal, so its handlers find it already closed.
    close();
    emit sigLoginSuccess();
    return;
  }
  // Any failure leaves the client logged out.
  LoggedOutFlag = true;
  const QString text = LoginErrorText(code);
  // Code -105 brings up the captcha row. The first time, only the row appears; once it shows, the
  // error text is put under it.
  if (code == -105) {
    if (captcha_row_shown_) ShowError(captcha_error_, text);
    ShowCaptchaRow();
  } else {
    ShowError(form_error_, text);
  }
  // With the row up, every failure fetches a fresh picture. If the attempt ended above, this
  // starts a new jar for the name in the field.
  if (captcha_row_shown_) sltUpdateCaptcha();
  login_button_->setEnabled(true);
}

void UiLoginDialog::OnCaptchaResult(const QImage* picture) {
  captcha_button_->setEnabled(true);
  // A missing or empty picture keeps the old one, but the button is usable again.
  if (!picture || picture->isNull()) return;
  // Fits the picture in 160 by 40, keeping its shape: a 200 by 80 picture becomes 100 by 40.
  const QPixmap scaled = QPixmap::fromImage(*picture).scaled(
      160, 40, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  captcha_button_->setIcon(QIcon(scaled));
  captcha_button_->setIconSize(scaled.size());
  // The typed text belonged to the old picture.
  captcha_edit_->clear();
}

void UiLoginDialog::mousePressEvent(QMouseEvent* event) {
  // The offset is stored on any press, but only the left button starts a drag. A press at global
  // (500, 300) on a window at (400, 200) stores (100, 100).
  const QPoint offset = event->globalPos() - pos();
  drag_x_ = offset.x();
  drag_y_ = offset.y();
  if (event->button() == Qt::LeftButton) dragging_ = true;
}

void UiLoginDialog::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_) move(event->globalPos() - QPoint(drag_x_, drag_y_));
}

void UiLoginDialog::mouseReleaseEvent(QMouseEvent*) { dragging_ = false; }

void UiLoginDialog::paintEvent(QPaintEvent*) {
  {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath card = RoundRectPath(QRectF(5, 5, width() - 10, height() - 10), 5);
    card.setFillRule(Qt::WindingFill);
    painter.fillPath(card, Qt::white);
    // Six outlines go from the card's edge outward, 1 px apart, with alpha falling from 15 to 0.
    // The last one lies at (0, 0), on the window's edge.
    const int alphas[] = {15, 12, 9, 6, 3, 0};
    for (int i = 0; i < 6; ++i) {
      painter.setPen(QColor(0, 0, 0, alphas[i]));
      painter.drawPath(
          RoundRectPath(QRectF(5 - i, 5 - i, width() - 10 + 2 * i, height() - 10 + 2 * i), 5));
    }
  }
  QPainter painter(this);
  painter.drawPixmap(QRect(5, 2, 422, 182), QPixmap(QStringLiteral(":/ID_BG_LOGIN_HEAD")));
  // Fills the card white from below the header image down to 14 px above the bottom.
  painter.fillRect(QRect(QPoint(5, 184), QPoint(426, height() - 14)), Qt::white);
}
