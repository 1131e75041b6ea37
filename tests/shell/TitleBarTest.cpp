// The title bar: rolling notices and their links, the account button,
// dragging, and what it passes on to the main window.
#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include "support/SignalRecorder.h"
#include <QTextDocument>
#include <QTimer>

#include <gtest/gtest.h>

#include "widgets/UiMenu.h"
#include "shell/UiNoticeButton.h"
#include "shell/UiPhotoButton.h"
#include "shell/UiTitleBar.h"
#include "shell/UiUserLoginInfo.h"
#include "widgets/UrlOpener.h"
#include "support/TestUtil.h"

namespace {

// The text a tool tip shows: Qt renders one that looks like markup as rich text.
QString ShownToolTip(const QString& tip) {
  // Text that does not look like markup passes through unchanged; otherwise it is parsed as HTML
  // and its visible text is returned, so a test compares what the user reads.
  if (!Qt::mightBeRichText(tip)) return tip;
  QTextDocument doc;
  doc.setHtml(tip);
  return doc.toPlainText();
}

class TitleBarTest : public ::testing::Test {
 protected:
  // The bar is a child of owner_, which deletes it. The URL handler records each URL instead of
  // opening it and reports success.
  void SetUp() override {
    owner_.setFixedSize(1030, 706);
    bar_ = new UiTitleBar(&owner_);
    UrlOpener::SetHandlerForTesting([this](const QUrl& url) {
      opened_.push_back(url.toString());
      return true;
    });
  }
  // Leaves a handler that refuses every URL, so none is left capturing this fixture's opened_ once
  // the fixture is gone.
  void TearDown() override {
    UrlOpener::SetHandlerForTesting([](const QUrl&) { return false; });
  }

  // Members are destroyed in reverse order, so owner_ goes last and deletes its child bar_.
  QWidget owner_;
  UiTitleBar* bar_ = nullptr;
  std::vector<QString> opened_;
};

TEST_F(TitleBarTest, NoticesRollAndAnEmptyListHidesTheLine) {
  // Captures log output so the message for an empty notice list can be checked below.
  testutil::ScopedLogFile log;
  // A widget under a hidden parent never reports itself visible, so the owner must be shown for
  // the isVisible checks to mean anything.
  owner_.show();
  EXPECT_FALSE(bar_->NoticeButton()->isVisible());
  // The links are matched to the notices by index: one http link, one empty link and one
  // javascript link.
  bar_->SetNotices({"first", "second", "third"},
                   {"http://example.com/1", "", "javascript:alert(1)"});
  EXPECT_TRUE(bar_->NoticeButton()->isVisible());
  EXPECT_EQ(bar_->NoticeButton()->TextButton()->text(), QStringLiteral("first"));
  ASSERT_NE(bar_->RollTimer(), nullptr);
  // The test calls sltRollNotice directly rather than waiting 5000 ms for the timer.
  EXPECT_EQ(bar_->RollTimer()->interval(), 5000);
  QTimer* timer = bar_->RollTimer();

  // At index 0 the click opens the http link; each sltRollNotice then moves on to the next notice.
  bar_->sltNoticeClicked();
  bar_->sltRollNotice();
  EXPECT_EQ(bar_->NoticeIndex(), 1);
  EXPECT_EQ(ShownToolTip(bar_->NoticeButton()->toolTip()), QStringLiteral("second"));
  bar_->sltNoticeClicked();  // no link: nothing opens
  bar_->sltRollNotice();
  bar_->sltNoticeClicked();  // not http or https: refused
  bar_->sltRollNotice();
  // Three rolls over three notices wrap back to the start: 0 to 1, 1 to 2, 2 to 0.
  EXPECT_EQ(bar_->NoticeIndex(), 0);
  // Only the first link reached the handler; the empty link and the javascript link were never
  // opened.
  EXPECT_EQ(opened_, std::vector<QString>{QStringLiteral("http://example.com/1")});

  // An empty list hides the button and logs a message; a roll afterwards must not index into the
  // empty list.
  bar_->SetNotices({}, {});
  EXPECT_FALSE(bar_->NoticeButton()->isVisible());
  EXPECT_TRUE(log.Contains("Get Notice empty!"));
  bar_->sltRollNotice();  // nothing to roll

  bar_->SetNotices({"again"}, {"https://example.com/a"});
  EXPECT_TRUE(bar_->NoticeButton()->isVisible());
  EXPECT_EQ(bar_->NoticeIndex(), 0);
  // A second SetNotices reuses the timer made by the first.
  EXPECT_EQ(bar_->RollTimer(), timer);  // no second timer
}

TEST_F(TitleBarTest, AccountButtonShowsTheUserAndGoesBackAtLogout) {
  owner_.show();
  // Before login only the login button shows; sltLogin swaps the two buttons.
  EXPECT_TRUE(bar_->LoginButton()->isVisible());
  EXPECT_FALSE(bar_->UserButton()->isVisible());
  bar_->sltLogin();
  EXPECT_TRUE(bar_->UserButton()->isVisible());
  EXPECT_FALSE(bar_->LoginButton()->isVisible());

  // A name wider than the label's room is elided and ends with the ellipsis character U+2026.
  const std::string long_name = "a very long account name that does not fit";
  bar_->SetUserInfo(long_name, L"");
  const QString shown = bar_->UserButton()->NameLabel()->text();
  EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
  // The name label is disabled while a user is shown, and an empty photo path falls back to the
  // default resource.
  EXPECT_FALSE(bar_->UserButton()->NameLabel()->isEnabled());
  EXPECT_EQ(bar_->UserButton()->Face()->PhotoPath(), L":/ID_USER_PHOTO_DEFAULT");

  // An empty name shows the error text. A photo path that does not exist is kept as given, and the
  // pixmap is still not null.
  bar_->SetUserInfo("", L"/no/such/face.jpg");
  EXPECT_EQ(bar_->UserButton()->NameLabel()->text(), QStringLiteral("get info error"));
  EXPECT_EQ(bar_->UserButton()->Face()->PhotoPath(), L"/no/such/face.jpg");
  EXPECT_FALSE(bar_->UserButton()->Face()->pixmap(Qt::ReturnByValue).isNull());  // the mask alone

  // "logout" reaches the main window first, then the bar shows "login".
  bool user_shown_at_signal = false;
  // The slot runs while the signal is emitted, so it records the bar's state at that moment; true
  // means the user button was still showing when sigLogout went out.
  QObject::connect(bar_, &UiTitleBar::sigLogout,
                   [&] { user_shown_at_signal = bar_->UserButton()->isVisible(); });
  bar_->LogoutAction()->trigger();
  EXPECT_TRUE(user_shown_at_signal);
  EXPECT_TRUE(bar_->LoginButton()->isVisible());
  // ResetUserInfo restores the logged-out text and enables the label again.
  bar_->ResetUserInfo();
  EXPECT_EQ(bar_->UserButton()->NameLabel()->text(), QStringLiteral("please login"));
  EXPECT_TRUE(bar_->UserButton()->NameLabel()->isEnabled());
}

// Notices come from the server and account names from users: both are shown
// as they are, never taken as markup.
TEST_F(TitleBarTest, NoticeAndAccountNameShowMarkupAsPlainText) {
  owner_.show();
  // Tags, an entity and a link; the button text and the tool tip must both equal this string
  // character for character.
  const QString notice = QStringLiteral("<b>new</b> rules &amp; <a href=\"x\">more</a>");
  bar_->SetNotices({notice.toStdString()}, {"https://example.com/n"});
  EXPECT_EQ(bar_->NoticeButton()->TextButton()->text(), notice);
  EXPECT_EQ(ShownToolTip(bar_->NoticeButton()->toolTip()), notice);

  bar_->sltLogin();
  const QString name = QStringLiteral("<i>me</i>");
  bar_->SetUserInfo(name.toStdString(), L"");
  QLabel* label = bar_->UserButton()->NameLabel();
  EXPECT_EQ(label->text(), name);
  // As markup it would show only the word, far narrower.
  EXPECT_GE(label->sizeHint().width(), QFontMetrics(label->font()).horizontalAdvance(name));
}

TEST_F(TitleBarTest, ButtonsReachTheMainWindow) {
  // Each recorder counts one signal; every click must reach exactly its own signal once.
  SignalRecorder login(bar_, &UiTitleBar::sigLoginClicked);
  SignalRecorder setting(bar_, &UiTitleBar::sigSettingClicked);
  SignalRecorder advice(bar_, &UiTitleBar::sigAdviceClicked);
  bar_->LoginButton()->click();
  bar_->SettingButton()->click();
  bar_->FeedbackButton()->click();
  EXPECT_EQ(login.count(), 1);
  EXPECT_EQ(setting.count(), 1);
  EXPECT_EQ(advice.count(), 1);
  // The user menu is parented to the user button.
  EXPECT_EQ(bar_->UserMenu()->parent(), bar_->UserButton());
}

TEST_F(TitleBarTest, DragsOnlyWithTheLeftButton) {
  owner_.show();
  owner_.move(100, 100);
  const QPoint start = owner_.pos();
  // The left button is reported as held, but no press was sent to the bar, so this move must not
  // drag the window.
  QMouseEvent move(QEvent::MouseMove, QPointF(50, 30), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QCoreApplication::sendEvent(bar_, &move);
  EXPECT_EQ(owner_.pos(), start);

  QMouseEvent right(QEvent::MouseButtonPress, QPointF(10, 10), Qt::RightButton, Qt::RightButton,
                    Qt::NoModifier);
  // A right-button press does not start a drag, so the same move still leaves the window where it
  // was.
  QCoreApplication::sendEvent(bar_, &right);
  QCoreApplication::sendEvent(bar_, &move);
  EXPECT_EQ(owner_.pos(), start);

  QMouseEvent left(QEvent::MouseButtonPress, QPointF(10, 10), Qt::LeftButton, Qt::LeftButton,
                   Qt::NoModifier);
  // After a left press at (10,10), a move to (50,30) shifts the window by the difference, (40,20).
  QCoreApplication::sendEvent(bar_, &left);
  QCoreApplication::sendEvent(bar_, &move);
  EXPECT_EQ(owner_.pos(), start + QPoint(40, 20));
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(50, 30), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  // After the release the drag is over: the same move again leaves the window at the offset of the
  // one drag.
  QCoreApplication::sendEvent(bar_, &release);
  QCoreApplication::sendEvent(bar_, &move);
  EXPECT_EQ(owner_.pos(), start + QPoint(40, 20));
}

}  // namespace
