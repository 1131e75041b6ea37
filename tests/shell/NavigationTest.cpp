// The left navigation: one entry selected, clicks ignored while logged out,
// and the page numbers it sends.
#include <QCoreApplication>
#include <QEvent>
#include "support/SignalRecorder.h"

#include <gtest/gtest.h>

#include "foundation/LoggedOutFlag.h"
#include "shell/UiNavigationItem.h"
#include "shell/UiNavigationWidget.h"

namespace {

class NavigationTest : public ::testing::Test {
 protected:
  // SetUp and TearDown save and restore the global LoggedOutFlag, so a test that flips it hands
  // the next test the value it found.
  void SetUp() override { saved_ = LoggedOutFlag; }
  void TearDown() override { LoggedOutFlag = saved_; }
  bool saved_ = true;
};

// Collects the first argument of each recorded sigSelected emission, in emission order; for
// example, clicking Uploaded and then Uploading gives {1, 0}.
QList<int> Sent(const SignalRecorder& spy) {
  QList<int> sent;
  for (const auto& args : spy) sent << args.at(0).toInt();
  return sent;
}

// The Uploading entry starts selected. While LoggedOutFlag is true, a click neither selects nor
// emits. While logged in, clicking the entry that is already selected emits nothing, and switching
// emits the new entry's number: Uploaded sends 1, Uploading sends 0.
TEST_F(NavigationTest, ClicksSwitchOnlyWhileLoggedInAndOnlyToAnotherEntry) {
  UiNavigationWidget nav;
  SignalRecorder spy(&nav, &UiNavigationWidget::sigSelected);
  EXPECT_TRUE(nav.UploadingItem()->IsSelected());
  EXPECT_FALSE(nav.UploadedItem()->IsSelected());

  LoggedOutFlag = true;
  nav.UploadedItem()->click();
  EXPECT_FALSE(nav.UploadedItem()->IsSelected());
  EXPECT_TRUE(spy.isEmpty());

  LoggedOutFlag = false;
  nav.UploadingItem()->click();  // already selected
  EXPECT_TRUE(spy.isEmpty());
  nav.UploadedItem()->click();
  nav.UploadingItem()->click();
  // Each click switches to the other entry, so both emit: 1 for Uploaded, then 0 for Uploading.
  EXPECT_EQ(Sent(spy), (QList<int>{1, 0}));
  EXPECT_TRUE(nav.UploadingItem()->IsSelected());
  EXPECT_FALSE(nav.UploadedItem()->IsSelected());
}

// The window-side calls emit numbers that differ from clicks. sltToUploaded selects the Uploaded
// entry but sends 3. SetCurrentItem sends 0 or 1 and sends nothing for 7. sltGetLogout sends 0,
// puts the selection back on Uploading and disables Uploaded.
TEST_F(NavigationTest, DrivenByTheMainWindow) {
  UiNavigationWidget nav;
  SignalRecorder spy(&nav, &UiNavigationWidget::sigSelected);
  nav.sltToUploaded();
  EXPECT_TRUE(nav.UploadedItem()->IsSelected());
  nav.SetCurrentItem(0);
  nav.SetCurrentItem(1);
  nav.SetCurrentItem(7);  // ignored
  nav.sltGetLogout();
  // Trace: 3 from sltToUploaded, 0 and 1 from SetCurrentItem, nothing from SetCurrentItem(7), and
  // 0 from sltGetLogout.
  EXPECT_EQ(Sent(spy), (QList<int>{3, 0, 1, 0}));
  EXPECT_FALSE(nav.UploadedItem()->isEnabled());
  EXPECT_TRUE(nav.UploadingItem()->IsSelected());
  EXPECT_FALSE(nav.UploadedItem()->IsSelected());
  nav.sltGetLogin();
  EXPECT_TRUE(nav.UploadedItem()->isEnabled());
}

// Checks colours and icons: the selected entry shows pink text and the hover icon, and other
// entries show grey. Enter gives an unselected entry pink text, a light pink background and its
// hover icon; Leave restores grey and the normal icon.
TEST_F(NavigationTest, HoverLooks) {
  UiNavigationWidget nav;
  UiNavigationItem* selected = nav.UploadingItem();
  UiNavigationItem* other = nav.UploadedItem();
  const QColor pink(242, 93, 142);
  const QColor grey(109, 117, 122);
  EXPECT_EQ(selected->TextColor(), pink);
  EXPECT_EQ(selected->CurrentIcon(), QStringLiteral(":/ID_ICON_UPLOADED_HOVER"));
  EXPECT_EQ(other->TextColor(), grey);

  // sendEvent delivers Enter and Leave synchronously, so each look can be checked straight after,
  // without a mouse or an event loop.
  QEvent enter(QEvent::Enter), leave(QEvent::Leave);
  QCoreApplication::sendEvent(other, &enter);
  EXPECT_EQ(other->TextColor(), pink);
  EXPECT_EQ(other->BackgroundColor(), QColor(255, 238, 243));
  EXPECT_EQ(other->CurrentIcon(), QStringLiteral(":/ID_ICON_COMPLETE_HOVER"));
  QCoreApplication::sendEvent(other, &leave);
  EXPECT_EQ(other->TextColor(), grey);
  EXPECT_EQ(other->CurrentIcon(), QStringLiteral(":/ID_ICON_COMPLETE_NORMAL"));

  QCoreApplication::sendEvent(selected, &leave);  // the selected look stays
  EXPECT_EQ(selected->TextColor(), pink);

  other->SetItemEnabled(false);  // a disabled entry gets no hover look
  QCoreApplication::sendEvent(other, &enter);
  EXPECT_EQ(other->TextColor(), grey);
}

}  // namespace
