// The main window's own title bar (it is frameless): logo, rolling server
// notices, the account or login button, feedback, settings, minimise and
// close. Dragging it moves the main window.
//
// What belongs to the main window is passed on as signals, which the main
// window connects: the login button (sigLoginClicked), the feedback link
// (sigAdviceClicked), the settings button (sigSettingClicked) and the account
// menu's "logout" (sigLogout, sent before the title bar switches its own
// buttons back).
#pragma once

#include <QWidget>

#include <string>
#include <vector>

class QAction;
class QLabel;
class QPushButton;
class QTimer;
class UiMenu;
class UiNoticeButton;
class UiUserLoginInfo;

class UiTitleBar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kRollIntervalMs = 5000;

  explicit UiTitleBar(QWidget* owner);
  ~UiTitleBar() override;

  // Two parallel UTF-8 lists, one message and one link per notice.
  void SetNotices(const std::vector<std::string>& messages, const std::vector<std::string>& links);
  // name UTF-8; face_path the downloaded picture (empty: the default face).
  void SetUserInfo(const std::string& name, const std::wstring& face_path);
  void ResetUserInfo();

  UiNoticeButton* NoticeButton() const { return notice_button_; }
  UiUserLoginInfo* UserButton() const { return user_button_; }
  UiUserLoginInfo* LoginButton() const { return login_button_; }
  QPushButton* FeedbackButton() const { return feedback_button_; }
  QPushButton* SettingButton() const { return setting_button_; }
  QPushButton* MinimizeButton() const { return minimize_button_; }
  QPushButton* CloseButton() const { return close_button_; }
  UiMenu* UserMenu() const { return menu_; }
  QAction* LogoutAction() const { return logout_action_; }
  QTimer* RollTimer() const { return roll_timer_; }
  int NoticeIndex() const { return notice_index_; }
  const std::string& NoticeLink() const { return notice_link_; }

 signals:
  void sigLoginClicked();
  void sigAdviceClicked();
  void sigSettingClicked();
  void sigLogout();

 public slots:
  void sltLogin();
  void sltLogout();
  void sltNoticeClicked();
  void sltRollNotice();
  void sltMenuClicked();
  void sltShowAdvice();
  void sltMinimize();
  void sltClose();
  void sltGetMousePress(int x, int y);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void ShowNotice(std::size_t index);

  QWidget* owner_ = nullptr;
  QLabel* logo_label_ = nullptr;
  UiNoticeButton* notice_button_ = nullptr;
  UiUserLoginInfo* user_button_ = nullptr;
  UiUserLoginInfo* login_button_ = nullptr;
  QPushButton* feedback_button_ = nullptr;
  QPushButton* setting_button_ = nullptr;
  QPushButton* minimize_button_ = nullptr;
  QPushButton* close_button_ = nullptr;
  UiMenu* menu_ = nullptr;
  QAction* logout_action_ = nullptr;
  int notice_index_ = 0;
  std::string notice_link_;
  std::vector<std::string> notice_messages_;
  std::vector<std::string> notice_links_;
  QTimer* roll_timer_ = nullptr;
  int press_x_ = 0;
  int press_y_ = 0;
  bool dragging_ = false;
};
