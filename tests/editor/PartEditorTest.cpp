// The part editor: where an edit goes (store or server), the title
// fallback, blocked saves, and its header.
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>

#include "EditorTestEnv.h"
#include "editor/UiEditVideoDialog.h"
#include "fakesite/FakeArchiveState.h"
#include "server/endpoints/EditPartInfoTask.h"
#include "server/tasks/TaskMessages.h"
#include "widgets/UiConfirmDialog.h"
#include "widgets/UiErrorLabel.h"
#include "widgets/UiExtendLineEdit.h"
#include "widgets/UiExtendTextEdit.h"

namespace {

using editor_test::EditorTest;

class PartEditorTest : public EditorTest {
 protected:
  void TearDown() override {
    host_.reset();
    EditorTest::TearDown();
  }

  // Opens the editor for a part as the part lists do and records its signals.
  UiEditVideoDialog* Open(qint64 aid, const videoInfo& part) {
    host_ = std::make_unique<QWidget>();
    auto* dialog = new UiEditVideoDialog(host_.get());
    dialog->SetHeader(aid, "archive title", QStringLiteral("P1"));
    dialog->SetVideoInfo(part.upload.id, part);
    QObject::connect(dialog, &UiEditVideoDialog::sigSetTitle,
                     [this](const QString& title) { titles_.push_back(title); });
    QObject::connect(dialog, &UiEditVideoDialog::sigEditVideo, [this](qint64 aid, const videoInfo& v) {
      edits_.push_back({aid, v});
      // What the submitted parts list does with it.
      auto task = std::make_shared<EditPartInfoTask>(catcher_->MessageHandle(), aid, v);
      task->Init();
    });
    dialog->ShowWithMask();
    return dialog;
  }

  static void Type(UiEditVideoDialog* dialog, const QString& title, const QString& desc) {
    dialog->TitleEdit()->SetText(title);
    dialog->DescEdit()->Edit()->setPlainText(desc);
  }

  std::unique_ptr<QWidget> host_;
  std::vector<QString> titles_;
  std::vector<std::pair<qint64, videoInfo>> edits_;
};

// A part the site does not have yet is changed in the store: what its
// upload or its addition to the submitted archive sends.
TEST_F(PartEditorTest, LocalPartIsChangedInTheStore) {
  UseSite();
  struct Case {
    const char* name;
    qint64 archive_aid;
  } const cases[] = {
      {"part of a never-submitted archive", -1},
      {"new part in a submitted archive's local copy", 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    titles_.clear();
    ugcInfo archive;
    archive.aid = c.archive_aid;
    const qint64 part = AddPart(AddArchive(archive), "old", "f1");
    QPointer<UiEditVideoDialog> dialog = Open(c.archive_aid, store()->GetVideoInfo(part));
    EXPECT_EQ(dialog->TitleEdit()->Text(), QStringLiteral("old"));
    Type(dialog, QStringLiteral("new title"), QStringLiteral("new desc"));
    dialog->SaveButton()->click();
    EXPECT_EQ(store()->GetVideoInfo(part).eptitle, "new title");
    EXPECT_EQ(store()->GetVideoInfo(part).description, "new desc");
    EXPECT_TRUE(edits_.empty());
    ASSERT_EQ(titles_.size(), 1u);
    EXPECT_EQ(titles_[0], QStringLiteral("new title"));
    editor_test::FlushDeletes();
    EXPECT_TRUE(dialog.isNull());
  }
}

// While the editor is open the part's id may come to name another part
// (the part deleted, another user's store loaded): that part is left alone.
TEST_F(PartEditorTest, AnIdNamingAnotherPartByNowIsLeftAlone) {
  const qint64 archive = AddArchive(ugcInfo());
  const qint64 part = AddPart(archive, "old", "f1");
  QPointer<UiEditVideoDialog> dialog = Open(-1, store()->GetVideoInfo(part));
  const qint64 other_archive = AddArchive(ugcInfo());
  store()->ModifyVideoInfo(part, [&](videoInfo& v) {
    v.tree_id = other_archive;
    v.eptitle = "someone else's";
  });
  uploadInfo other_file = store()->GetVideoInfo(part).upload;
  other_file.filepath = L"/elsewhere/other.mp4";
  store()->SetUploadState(part, other_file);
  Type(dialog, QStringLiteral("new title"), QString());
  dialog->SaveButton()->click();
  EXPECT_EQ(store()->GetVideoInfo(part).eptitle, "someone else's");
  EXPECT_TRUE(titles_.empty());
  EXPECT_TRUE(edits_.empty());
  editor_test::FlushDeletes();
  EXPECT_TRUE(dialog.isNull());
}

// The part left the store while the editor was open (its archive was
// committed meanwhile): the user is told the edit was not kept.
TEST_F(PartEditorTest, APartGoneMeanwhileIsToldAsNotSaved) {
  const qint64 part = AddPart(AddArchive(ugcInfo()), "old", "f1");
  QPointer<UiEditVideoDialog> dialog = Open(-1, store()->GetVideoInfo(part));
  store()->DeleteVideoInfo(part);
  Type(dialog, QStringLiteral("new title"), QString());
  dialog->SaveButton()->click();
  EXPECT_TRUE(titles_.empty());
  EXPECT_TRUE(edits_.empty());
  QString told;
  for (UiConfirmDialog* notice : host_->findChildren<UiConfirmDialog*>())
    if (notice->isVisible()) told = notice->MessageLabel()->text();
  EXPECT_EQ(told, QStringLiteral("edit failed"));
  editor_test::FlushDeletes();
  EXPECT_TRUE(dialog.isNull());
}

TEST_F(PartEditorTest, EmptyTitleTakesThePartLabel) {
  const qint64 part = AddPart(AddArchive(ugcInfo()), "old", "f1");
  UiEditVideoDialog* dialog = Open(-1, store()->GetVideoInfo(part));
  Type(dialog, QString(), QString());
  dialog->SaveButton()->click();
  EXPECT_EQ(store()->GetVideoInfo(part).eptitle, "P1");
  EXPECT_EQ(store()->GetVideoInfo(part).description, "");
}

TEST_F(PartEditorTest, TooLongTextBlocksSavingButNotClosing) {
  const qint64 part = AddPart(AddArchive(ugcInfo()), "old", "f1");
  QPointer<UiEditVideoDialog> dialog = Open(-1, store()->GetVideoInfo(part));
  Type(dialog, QString(81, QLatin1Char('t')), QStringLiteral("d"));
  EXPECT_FALSE(dialog->TitleError()->isHidden());
  dialog->SaveButton()->click();
  editor_test::FlushDeletes();
  ASSERT_FALSE(dialog.isNull());
  EXPECT_TRUE(dialog->isVisible());

  Type(dialog, QString(80, QLatin1Char('t')), QString(251, QLatin1Char('d')));
  EXPECT_TRUE(dialog->TitleError()->isHidden());
  EXPECT_FALSE(dialog->DescError()->isHidden());
  dialog->CloseButton()->click();
  editor_test::FlushDeletes();
  EXPECT_TRUE(dialog.isNull());
  EXPECT_EQ(store()->GetVideoInfo(part).eptitle, "old");
  EXPECT_TRUE(titles_.empty());
}

TEST_F(PartEditorTest, CloseButtonSaves) {
  const qint64 part = AddPart(AddArchive(ugcInfo()), "old", "f1");
  UiEditVideoDialog* dialog = Open(-1, store()->GetVideoInfo(part));
  Type(dialog, QStringLiteral("closed"), QString());
  dialog->CloseButton()->click();
  EXPECT_EQ(store()->GetVideoInfo(part).eptitle, "closed");
}

// Parts the server has go to the server, also when they sit in the local
// copy of a submitted archive.
TEST_F(PartEditorTest, ServerPartsAreEditedOnTheServer) {
  UseSite();
  FakeArchiveState::Archive on_site;
  on_site.owner_key = kAccessKey;
  on_site.mid = kMid;
  on_site.title = "on the site";
  on_site.parts = {{"f1", "old", "old desc", 1, 11}};
  // An aid beyond the int range, as the site may hand out.
  SiteState().SetNextAid((qint64(1) << 40) + 9);
  const qint64 aid = SiteState().AddArchive(on_site);
  ASSERT_EQ(aid, (qint64(1) << 40) + 9);

  struct Case {
    const char* name;
    bool stored;
    const char* state;   // of the stored part
    qint64 archive_aid;  // of the stored archive
    qint64 header_aid;   // what the opener passes
  } const cases[] = {
      {"part of a submitted archive", false, "", -1, aid},
      {"server part in a local copy", true, "video_submitted", aid, -1},
      {"server part, archive without aid", true, "video_submitted", -1, aid},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    edits_.clear();
    const std::string title = "title " + std::to_string(++n);
    videoInfo part;
    part.eptitle = "old";
    part.upload.filename = "f1";
    qint64 stored_id = -1;
    if (c.stored) {
      ugcInfo copy;
      copy.aid = c.archive_aid;
      stored_id = AddPart(AddArchive(copy), "old", "f1");
      store()->ModifyVideoInfo(stored_id, [&](videoInfo& v) { v.state = c.state; });
      part = store()->GetVideoInfo(stored_id);
    }
    const std::size_t before = catcher_->messages.size();
    UiEditVideoDialog* dialog = Open(c.header_aid, part);
    Type(dialog, QString::fromStdString(title), QStringLiteral("desc ") + QString::number(n));
    dialog->SaveButton()->click();
    ASSERT_EQ(edits_.size(), 1u);
    EXPECT_EQ(edits_[0].first, aid);
    ASSERT_TRUE(testutil::WaitUntil([&] { return catcher_->messages.size() > before; }));
    EXPECT_EQ(catcher_->messages.back(), static_cast<UINT>(WM_TASK_EDIT_PART_INFO));
    EXPECT_EQ(catcher_->codes.back(), 0);
    const auto archive = SiteState().Find(aid);
    ASSERT_TRUE(archive.has_value());
    EXPECT_EQ(archive->parts[0].eptitle, title);
    EXPECT_EQ(archive->parts[0].description, "desc " + std::to_string(n));
    // The stored copy is not shown as saved: it keeps its text.
    if (c.stored) {
      EXPECT_EQ(store()->GetVideoInfo(stored_id).eptitle, "old");
    }
  }
}

TEST_F(PartEditorTest, BadgeFollowsTheArchiveTitleUpTo500Pixels) {
  host_ = std::make_unique<QWidget>();
  auto* dialog = new UiEditVideoDialog(host_.get());
  EXPECT_EQ(dialog->parentWidget(), host_.get());
  EXPECT_EQ(dialog->size(), QSize(630, 504));
  dialog->SetHeader(5, "short", QStringLiteral("P2"));
  const int short_right = dialog->ArchiveTitleLabel()->geometry().right();
  EXPECT_EQ(dialog->PartBadge()->x(), short_right + 7);
  EXPECT_EQ(dialog->PartBadge()->text(), QStringLiteral("P2"));
  dialog->SetHeader(5, std::string(300, 'w'), QStringLiteral("P2"));
  EXPECT_EQ(dialog->ArchiveTitleLabel()->width(), 500);
  EXPECT_EQ(dialog->PartBadge()->x(), 40 + 500 + 6);
  // Shortened on purpose in the label's 14 px font, not cut off.
  QLabel* title = dialog->ArchiveTitleLabel();
  EXPECT_TRUE(title->text().endsWith(QChar(0x2026)));
  EXPECT_LE(title->fontMetrics().horizontalAdvance(title->text()), 500);
  // Markup in a title is shown as typed.
  dialog->SetHeader(5, "<b>x</b>", QStringLiteral("P2"));
  EXPECT_EQ(dialog->ArchiveTitleLabel()->textFormat(), Qt::PlainText);
  delete dialog;
}

// The part editor opens over the middle of its window, where the mask lies,
// wherever that window stands (nothing else places it on a bare X server).
TEST_F(PartEditorTest, OpensOverTheMiddleOfItsWindow) {
  host_ = std::make_unique<QWidget>();
  host_->move(60, 40);
  host_->resize(700, 540);
  QPointer<UiEditVideoDialog> dialog = new UiEditVideoDialog(host_.get());
  dialog->ShowWithMask();
  EXPECT_EQ(dialog->pos(), QPoint(60 + (700 - 630) / 2, 40 + (540 - 504) / 2));
  dialog->close();
  editor_test::FlushDeletes();
  EXPECT_TRUE(dialog.isNull());
}

// An opener that sends no server edits (the uploading list for a local
// copy of a submitted archive): the edit is not shown as saved.
TEST_F(PartEditorTest, ServerPartWithoutASenderIsNotShownAsSaved) {
  ugcInfo copy;
  copy.aid = 55;
  const qint64 part = AddPart(AddArchive(copy), "old", "f1");
  store()->ModifyVideoInfo(part, [](videoInfo& v) { v.state = "video_online"; });
  host_ = std::make_unique<QWidget>();
  QPointer<UiEditVideoDialog> dialog = new UiEditVideoDialog(host_.get());
  dialog->SetHeader(55, "archive", QStringLiteral("P1"));
  dialog->SetVideoInfo(part, store()->GetVideoInfo(part));
  QObject::connect(dialog, &UiEditVideoDialog::sigSetTitle,
                   [this](const QString& title) { titles_.push_back(title); });
  dialog->ShowWithMask();
  Type(dialog, QStringLiteral("new"), QString());
  dialog->SaveButton()->click();
  EXPECT_TRUE(titles_.empty());
  EXPECT_EQ(store()->GetVideoInfo(part).eptitle, "old");
  editor_test::FlushDeletes();
  EXPECT_TRUE(dialog.isNull());
}

}  // namespace
