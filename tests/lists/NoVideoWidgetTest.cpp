// The empty uploading page: its button and file drops.
#include <QPushButton>

#include <gtest/gtest.h>

#include "ListsFixture.h"
#include "lists/UiNoVideoWidget.h"
#include "widgets/FileChooser.h"

namespace lists_test {
namespace {

// The window records each path that reaches sltCreateNewArchive in created and counts sltLogin
// calls in logins.
class NoVideoWidgetTest : public ListsFixture {
 protected:
  void SetUp() override {
    ListsFixture::SetUp();
    page_ = new UiNoVideoWidget(window_.get());
    QObject::connect(page_, &UiNoVideoWidget::sigCreateNew, window_.get(),
                     &StandInWindow::sltCreateNewArchive);
    QObject::connect(page_, &UiNoVideoWidget::sigNeedLogIn, window_.get(),
                     &StandInWindow::sltLogin);
  }

  void TearDown() override {
    // Resets the chooser to one that returns an empty path, so no later test runs a handler that
    // captures this fixture.
    FileChooser::SetHandlerForTesting(
        [](QWidget*, const QString&, const QString&, const QString&) { return QString(); });
    ListsFixture::TearDown();
  }

  // Answers the file dialog with `path` and counts the questions.
  void AnswerFiles(const QString& path) {
    // The handler captures this, so it must be replaced before the fixture is gone, which TearDown
    // does.
    FileChooser::SetHandlerForTesting(
        [this, path](QWidget*, const QString& caption, const QString&, const QString& filter) {
          ++asked_;
          caption_ = caption;
          filter_ = filter;
          return path;
        });
  }

  UiNoVideoWidget* page_ = nullptr;
  int asked_ = 0;
  QString caption_;
  QString filter_;
};

TEST_F(NoVideoWidgetTest, ButtonChoosesAFile) {
  AnswerFiles("/videos/a.mp4");
  page_->UploadButton()->click();
  EXPECT_EQ(asked_, 1);
  EXPECT_EQ(caption_, "select file");
  // The caption and filter are the exact strings the page hands to the chooser.
  EXPECT_EQ(filter_, "Self-defined files(*.mp4 *.flv)");
  ASSERT_EQ(window_->created.size(), 1u);
  EXPECT_EQ(window_->created[0], "/videos/a.mp4");
  // The button keeps a fixed 230 x 74 size.
  EXPECT_EQ(page_->UploadButton()->size(), QSize(230, 74));
}

// A cancelled choice still emits sigCreateNew, carrying an empty path.
TEST_F(NoVideoWidgetTest, CancelledChoiceHandsOnAnEmptyPath) {
  AnswerFiles(QString());
  page_->UploadButton()->click();
  ASSERT_EQ(window_->created.size(), 1u);
  EXPECT_TRUE(window_->created[0].isEmpty());
}

TEST_F(NoVideoWidgetTest, LoggedOutAsksForALogin) {
  AnswerFiles("/videos/a.mp4");
  // While logged out, both the click and the drop ask for a login and never reach the chooser, so
  // logins is 2 and asked_ stays 0.
  LoggedOutFlag = true;
  page_->UploadButton()->click();
  auto data = Urls({QUrl::fromLocalFile("/videos/b.mp4")});
  Drop(page_, data.get());
  EXPECT_EQ(window_->logins, 2);
  EXPECT_EQ(asked_, 0);
  EXPECT_TRUE(window_->created.empty());
}

// Of three dropped addresses, only the first is passed on; entering with them is accepted.
TEST_F(NoVideoWidgetTest, DropTakesTheFirstFileOnly) {
  auto data = Urls({QUrl::fromLocalFile("/videos/1.mp4"), QUrl::fromLocalFile("/videos/2.mp4"),
                    QUrl::fromLocalFile("/videos/3.flv")});
  EXPECT_TRUE(Enter(page_, data.get()));
  Drop(page_, data.get());
  ASSERT_EQ(window_->created.size(), 1u);
  EXPECT_EQ(window_->created[0], "/videos/1.mp4");
}

// Text holding a path but no URLs is refused on enter and ignored on drop.
TEST_F(NoVideoWidgetTest, TextWithoutAddressesIsNotTaken) {
  auto text = PlainText("/videos/1.mp4");
  EXPECT_FALSE(Enter(page_, text.get()));
  Drop(page_, text.get());
  EXPECT_TRUE(window_->created.empty());
}

// A non-local address still leads to one create, with an empty local path.
TEST_F(NoVideoWidgetTest, WebAddressGivesAnEmptyPath) {
  auto data = Urls({QUrl("https://example.com/a.mp4")});
  Drop(page_, data.get());
  ASSERT_EQ(window_->created.size(), 1u);
  EXPECT_TRUE(window_->created[0].isEmpty());
}

}  // namespace
}  // namespace lists_test
