/*
 * Builds the frameless main window's title strip from child widgets at fixed pixel positions, and
 * turns their clicks into usage reports, window actions or signals for the main window. The login
 * and account buttons share one rectangle, and sltLogin and sltLogout show exactly one of them.
 * The account button carries the menu whose logout action both emits sigLogout and swaps the two
 * buttons back. SetNotices stores two parallel lists, shows the first notice and starts one
 * repeating timer that steps through them. A click on the bar opens the link of the notice on
 * show. Pressing and moving the left button drags owner_.
 */
#include "shell/UiTitleBar.h"

#include <QAction>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include "platform/Logging.h"
#include "server/reports/ReportService.h"
#include "widgets/PlainToolTip.h"
#include "widgets/UiMenu.h"
#include "shell/UiNoticeButton.h"
#include "shell/UiPhotoButton.h"
#include "shell/UiUserLoginInfo.h"
#include "widgets/UrlOpener.h"

namespace {

// Stylesheet for an image button: %1 is the resource shown normally and %2 the one shown on hover,
// both centred without repeat, with no border or background colour.
QString ImageButtonStyle(const char* normal, const char* hover) {
  return QStringLiteral(
             "QPushButton{border:none;background:transparent;background-image:url(%1);"
             "background-repeat:no-repeat;background-position:center;}"
             "QPushButton:hover{border:none;background-image:url(%2);"
             "background-repeat:no-repeat;background-position:center;}")
      .arg(QLatin1String(normal), QLatin1String(hover));
}

// Adds one usage event, with optional argument text, to the shared report service.
void Report(const char* event, const std::string& args = std::string()) {
  ReportService::GetInstance()->AddRecord(event, args);
}

}  // namespace

// owner_ is the window the title bar minimises, closes and moves. Each use checks it for null, so
// without an owner those actions only report.
UiTitleBar::UiTitleBar(QWidget* owner) : QWidget(owner), owner_(owner) {
  setAttribute(Qt::WA_TranslucentBackground);
  setWindowFlags(windowFlags() | Qt::FramelessWindowHint);

  logo_label_ = new QLabel(this);
  logo_label_->setGeometry(20, 14, 140, 28);
  logo_label_->setStyleSheet(
      QStringLiteral("QLabel{background-image:url(:/ID_QUORVANE_UGC_LOGO);}"));

  notice_button_ = new UiNoticeButton(this);
  notice_button_->setGeometry(190, 18, 480, 16);
  notice_button_->setFixedWidth(480);
  connect(notice_button_, &QPushButton::clicked, this, &UiTitleBar::sltNoticeClicked);
  notice_button_->hide();

  // The login button is shown first. The account button below covers the same rectangle and stays
  // hidden until sltLogin.
  login_button_ = new UiUserLoginInfo(this);
  login_button_->setGeometry(726, 17, 125, 24);
  login_button_->show();
  connect(login_button_, &QPushButton::clicked, this, &UiTitleBar::sigLoginClicked);

  user_button_ = new UiUserLoginInfo(this);
  user_button_->setGeometry(726, 17, 125, 24);
  user_button_->hide();
  connect(user_button_, &QPushButton::clicked, this, &UiTitleBar::sltMenuClicked);

  feedback_button_ = new QPushButton(this);
  feedback_button_->setGeometry(871, 22, 28, 12);
  feedback_button_->setText(tr("feed_back"));
  feedback_button_->setToolTip(tr("feedback"));
  feedback_button_->setCursor(Qt::PointingHandCursor);
  feedback_button_->setStyleSheet(QStringLiteral(
      "QPushButton{color:#ffe9f0;font-size:12px;border:none;background:transparent;}"
      "QPushButton:hover{color:#ffffff;font-size:12px;border:none;background:transparent;}"));
  connect(feedback_button_, &QPushButton::clicked, this, &UiTitleBar::sltShowAdvice);

  setting_button_ = new QPushButton(this);
  setting_button_->setGeometry(911, 21, 16, 16);
  setting_button_->setCursor(Qt::PointingHandCursor);
  setting_button_->setStyleSheet(
      ImageButtonStyle(":/ID_ICON_SETTING_NORMAL", ":/ID_ICON_SETTING_HOVER"));
  connect(setting_button_, &QPushButton::clicked, this, &UiTitleBar::sigSettingClicked);

  auto* separator = new QLabel(this);
  separator->setGeometry(942, 17, 1, 26);
  separator->setStyleSheet(
      QStringLiteral("QLabel{border:none;border-left:1px solid #ff89b0;min-height:26px;}"));

  minimize_button_ = new QPushButton(this);
  minimize_button_->setGeometry(957, 22, 16, 16);
  minimize_button_->setToolTip(tr("minimum"));
  minimize_button_->setCursor(Qt::PointingHandCursor);
  minimize_button_->setStyleSheet(
      ImageButtonStyle(":/ID_ICON_MINIMIZE_NORMAL", ":/ID_ICON_MINIMIZE_HOVER"));
  connect(minimize_button_, &QPushButton::released, this, &UiTitleBar::sltMinimize);

  close_button_ = new QPushButton(this);
  close_button_->setGeometry(986, 22, 16, 16);
  close_button_->setToolTip(tr("close"));
  close_button_->setCursor(Qt::PointingHandCursor);
  close_button_->setStyleSheet(
      ImageButtonStyle(":/ID_ICON_CLOSE_NORMAL", ":/ID_ICON_CLOSE_HOVER"));
  connect(close_button_, &QPushButton::released, this, &UiTitleBar::sltClose);

  // The menu is parented to the account button and attached with setMenu, so pressing that button
  // opens it. The logout action is its only entry.
  menu_ = new UiMenu(user_button_);
  logout_action_ = new QAction(QIcon(QStringLiteral(":/ID_ICON_LOGOUT")), tr("logout"), menu_);
  menu_->addAction(logout_action_);
  // The main window logs out first, then the title bar shows "login" again.
  connect(logout_action_, &QAction::triggered, this, &UiTitleBar::sigLogout);
  connect(logout_action_, &QAction::triggered, this, &UiTitleBar::sltLogout);
  menu_->setStyleSheet(QStringLiteral(
      "QMenu{background:#ffffff;border:1px solid #ccd0d7;border-radius:4px;font-size:12px;}"
      "QMenu::item{width:86px;font-size:12px;background:#ffffff;color:#222222;"
      "padding:7px 0px 7px 32px;}QMenu::item:selected{width:120px;height:34px;"
      "background:#e5e9ef;padding:7px 0px 7px 32px;}QMenu::separator{height:1px;"
      "background-color:#e5e9ef;}QMenu::icon{height:16px;width:14px;background:transparent;"
      "padding-left:20px;}"));
  menu_->SetOffset(-5, 10);
  user_button_->setMenu(menu_);
}

UiTitleBar::~UiTitleBar() = default;

// Copies both lists, replacing any earlier ones. An empty message list hides the bar and leaves
// any running timer alone. Otherwise the first notice is shown at once.
void UiTitleBar::SetNotices(const std::vector<std::string>& messages,
                            const std::vector<std::string>& links) {
  notice_messages_ = messages;
  notice_links_ = links;
  if (notice_messages_.empty()) {
    LOG(WARNING) << "Get Notice empty!";
    notice_button_->hide();
    return;
  }
  notice_button_->show();
  ShowNotice(0);
  // The timer is created and started only on the first non-empty call. Later calls reuse it, so a
  // new list keeps the old timer's rhythm.
  if (!roll_timer_) {
    roll_timer_ = new QTimer(this);
    roll_timer_->setInterval(kRollIntervalMs);
    connect(roll_timer_, &QTimer::timeout, this, &UiTitleBar::sltRollNotice);
    roll_timer_->start();
  }
}

// A notice without its link (the lists should be parallel) has no link.
void UiTitleBar::ShowNotice(std::size_t index) {
  // notice_link_ is what sltNoticeClicked opens. An index past the end of the message list yields
  // empty text.
  notice_index_ = static_cast<int>(index);
  notice_link_ = index < notice_links_.size() ? notice_links_[index] : std::string();
  const QString text =
      index < notice_messages_.size() ? QString::fromStdString(notice_messages_[index]) : QString();
  notice_button_->sltSetNoticeText(text);
  // Notices come from the server: their tool tip shows them as they are.
  notice_button_->setToolTip(PlainToolTip(text));
}

// Steps to the next index modulo the number of links: with three links, index 2 wraps to 0.
// Nothing happens while either list is empty.
void UiTitleBar::sltRollNotice() {
  if (notice_messages_.empty() || notice_links_.empty()) return;
  ShowNotice((static_cast<std::size_t>(notice_index_) + 1) % notice_links_.size());
}

// Reports the index on show, then opens its link. A notice with an empty link is only reported.
void UiTitleBar::sltNoticeClicked() {
  Report("uploadtool_noticebar_click", "index:" + std::to_string(notice_index_));
  if (!notice_link_.empty()) UrlOpener::Open(QUrl(QString::fromStdString(notice_link_)));
}

void UiTitleBar::SetUserInfo(const std::string& name, const std::wstring& face_path) {
  LOG(INFO) << "User Info,username: " << name
            << "; avatar: " << QString::fromStdWString(face_path).toStdString();
  user_button_->SetInfo(name, face_path);
}

// Restores the default face and the "please login" text, and re-enables the name label that
// SetInfo disables for a known user.
void UiTitleBar::ResetUserInfo() {
  user_button_->Face()->ResetPhoto();
  user_button_->NameLabel()->setText(tr("please login"));
  user_button_->NameLabel()->setEnabled(true);
  user_button_->ArrowLabel()->setEnabled(true);
}

// Swaps which of the two stacked buttons is visible; sltLogout does the reverse.
void UiTitleBar::sltLogin() {
  user_button_->show();
  login_button_->hide();
}

void UiTitleBar::sltLogout() {
  login_button_->show();
  user_button_->hide();
}

void UiTitleBar::sltMenuClicked() { Report("uploadtool_settingslist_show"); }

void UiTitleBar::sltShowAdvice() { emit sigAdviceClicked(); }

void UiTitleBar::sltMinimize() {
  Report("uploadtool_min");
  if (owner_) owner_->showMinimized();
}

void UiTitleBar::sltClose() {
  Report("uploadtool_quit");
  if (owner_) owner_->close();
}

// Moves the owner by the given offset: x=5, y=-3 shifts the window 5 px right and 3 px up.
void UiTitleBar::sltGetMousePress(int x, int y) {
  if (owner_) owner_->move(owner_->pos() + QPoint(x, y));
}

// Remembers where in the title bar the left button went down; other buttons do not start a drag.
void UiTitleBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    dragging_ = true;
    press_x_ = event->pos().x();
    press_y_ = event->pos().y();
  }
  QWidget::mousePressEvent(event);
}

// Moves the owner by the pointer's distance from the press point, which puts that point back under
// the pointer. Pressed at (100, 10) and now at (103, 12), the window moves by (3, 2), and the
// pointer is again at (100, 10) in title-bar coordinates.
void UiTitleBar::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_ && owner_)
    owner_->move(owner_->pos() + event->pos() - QPoint(press_x_, press_y_));
  QWidget::mouseMoveEvent(event);
}

// A release of any button ends the drag.
void UiTitleBar::mouseReleaseEvent(QMouseEvent* event) {
  dragging_ = false;
  QWidget::mouseReleaseEvent(event);
}

// Stretches the background image over the whole widget. Because the background is translucent,
// transparent parts of the image show what lies below.
void UiTitleBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawPixmap(rect(), QPixmap(QStringLiteral(":/ID_BG_TITLE")));
}
