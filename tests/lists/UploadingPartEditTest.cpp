// Editing a part on the uploading page, in the local copy of a submitted
// archive: a part the site does not have yet is changed in the store (what
// its addition sends), one the site has is changed on the site.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <memory>

#include "ListsTestEnv.h"
#include "StandInWindow.h"
#include "editor/UiEditVideoDialog.h"
#include "foundation/ArchiveStore.h"
#include "foundation/DBHelper.h"
#include "foundation/LoggedOutFlag.h"
#include "lists/UiUploadVideoItem.h"
#include "lists/UiUploadVideoScrollWidget.h"
#include "lists/UiUploadingVideoWidget.h"
#include "platform/Singleton.h"
#include "widgets/UiConfirmDialog.h"
#include "widgets/UiExtendLineEdit.h"
#include "widgets/UiMenu.h"
#include "support/ChosenMenuEntry.h"

namespace {

constexpr char kPartEdit[] = "/api/archive/video/edit";

class UploadingPartEditTest : public ListsSiteTest {
 protected:
  void SetUp() override {
    ListsSiteTest::SetUp();
    LoggedOutFlag = false;
    aid_ = AddArchive("on the site", 0, "", 1);
    ArchiveStore* store = ArchiveStore::GetInstance();
    ugcInfo copy;
    copy.aid = aid_;
    copy.title = "on the site";
    store->AddUgcInfo(copy);
    // The site's part as the local copy takes it over, then a new one.
    videoInfo server_part;
    server_part.tree_id = copy.id;
    server_part.eptitle = "part 1";
    server_part.state = "video_online";
    server_part.upload.filename = "on the site_file_1";
    server_part.upload.finished = true;
    store->AddVideoInfo(server_part);
    videoInfo new_part;
    new_part.tree_id = copy.id;
    new_part.eptitle = "new file";
    new_part.index_order = 2;
    new_part.upload.filename = "new_file_name";
    store->AddVideoInfo(new_part);
    ids_ = {server_part.upload.id, new_part.upload.id};

    window_ = std::make_unique<StandInWindow>();
    window_->resize(1020, 650);
    auto* row = new UiUploadingVideoWidget(window_.get());
    row->SetArchiveInfo(copy);
    row->AddVideoItem(server_part);
    row->AddVideoItem(new_part);
    list_ = row->FileList();
    window_->show();
  }

  void TearDown() override {
    UiMenu::SetExecHandlerForTesting([](UiMenu*, const QPoint&) { return nullptr; });
    EXPECT_TRUE(WaitForTasks());
    window_.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Singleton<ArchiveStore>::Destroy();
    Singleton<DBHelper>::Destroy();
    LoggedOutFlag = true;
    ListsSiteTest::TearDown();
  }

  // Edits the title of the part at the position through its row's menu.
  void EditTitle(int position, const QString& title) {
    UiUploadVideoItem* item = list_->Items()[position];
    {
      ChosenMenuEntry chosen(QStringLiteral("edit"));
      list_->sltMenuOpt(item->pos() + QPoint(300, 10));
    }
    auto* dialog = window_->findChild<UiEditVideoDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->TitleEdit()->SetText(title);
    dialog->SaveButton()->click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  std::string Stored(int position) const {
    return ArchiveStore::GetInstance()->GetVideoInfo(ids_[position]).eptitle;
  }
  QString Shown(int position) const { return list_->Items()[position]->Title(); }
  std::string OnSite() const { return state().Find(aid_)->parts[0].eptitle; }
  FakeArchiveState& state() const { return FakeArchiveState::Of(*site_); }
  QString Notice() const {
    for (UiConfirmDialog* dialog : window_->findChildren<UiConfirmDialog*>())
      if (dialog->isVisible()) return dialog->MessageLabel()->text();
    return QString();
  }

  qint64 aid_ = -1;
  std::vector<qint64> ids_;
  std::unique_ptr<StandInWindow> window_;
  UiUploadVideoScrollWidget* list_ = nullptr;
};

TEST_F(UploadingPartEditTest, ANewPartIsChangedInTheStore) {
  EditTitle(1, QStringLiteral("renamed"));
  EXPECT_EQ(Stored(1), "renamed");
  EXPECT_EQ(Shown(1), QStringLiteral("renamed"));
  EXPECT_TRUE(WaitForTasks());
  EXPECT_TRUE(site_->RequestsTo(kPartEdit).empty());
  EXPECT_EQ(OnSite(), "part 1");
}

TEST_F(UploadingPartEditTest, APartTheSiteHasIsChangedOnTheSite) {
  EditTitle(0, QStringLiteral("renamed"));
  EXPECT_EQ(Shown(0), QStringLiteral("renamed"));
  ASSERT_TRUE(testutil::WaitUntil([&] { return Stored(0) == "renamed"; }));
  ASSERT_EQ(site_->RequestsTo(kPartEdit).size(), 1u);
  EXPECT_EQ(site_->LastRequestTo(kPartEdit).Param("aid"), std::to_string(aid_));
  EXPECT_EQ(OnSite(), "renamed");
  EXPECT_TRUE(Notice().isEmpty());
}

TEST_F(UploadingPartEditTest, ARefusalIsToldAndTheRowShowsTheOldTitle) {
  state().InjectReply(kPartEdit, R"({"code":-500,"message":"busy"})");
  EditTitle(0, QStringLiteral("not saved"));
  ASSERT_TRUE(testutil::WaitUntil([&] { return !Notice().isEmpty(); }));
  EXPECT_EQ(Notice(), QStringLiteral("edit failed"));
  EXPECT_EQ(Shown(0), QStringLiteral("part 1"));
  EXPECT_EQ(Stored(0), "part 1");
  EXPECT_EQ(OnSite(), "part 1");
}

// Two edits of the part: the first, held at the site, is refused; the
// second waits for that answer (one edit of a part on its way at a time)
// and the site takes it. The refusal does not undo the later title: the row
// ends with the title the site took, as does the store.
TEST_F(UploadingPartEditTest, ARefusalAnsweredBeforeALaterEditKeepsTheLaterTitle) {
  gate().Hold(kPartEdit);
  EditTitle(0, QStringLiteral("first"));
  EditTitle(0, QStringLiteral("second"));
  ASSERT_TRUE(testutil::WaitUntil([&] { return gate().Waiting(kPartEdit) == 1; }));
  QApplication::processEvents();
  ASSERT_EQ(site_->RequestsTo(kPartEdit).size(), 1u);
  EXPECT_EQ(site_->LastRequestTo(kPartEdit).Param("eptitle"), "first");
  state().InjectReply(kPartEdit, R"({"code":-500,"message":"busy"})");
  ASSERT_TRUE(gate().ReleaseWhere(kPartEdit, "eptitle", "first"));
  ASSERT_TRUE(testutil::WaitUntil([&] { return !Notice().isEmpty(); }));
  EXPECT_EQ(Shown(0), QStringLiteral("part 1"));
  EXPECT_EQ(Stored(0), "part 1");
  // The refusal sends the waiting edit.
  ASSERT_TRUE(testutil::WaitUntil([&] { return gate().ReleaseWhere(kPartEdit, "eptitle", "second"); }));
  ASSERT_TRUE(testutil::WaitUntil([&] { return Stored(0) == "second"; }));
  EXPECT_EQ(Shown(0), QStringLiteral("second"));
  EXPECT_EQ(OnSite(), "second");
  EXPECT_EQ(site_->RequestsTo(kPartEdit).size(), 2u);
}

}  // namespace
