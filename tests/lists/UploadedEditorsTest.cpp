// Opening the archive editor and the part editor from the details of a
// submitted archive.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include "PanelTestEnv.h"
#include "editor/UiEditArchive.h"
#include "editor/UiEditDetailInfo.h"
#include "editor/UiEditVideoDialog.h"
#include "editor/UiLabelInputLayout.h"
#include "editor/UiLabelWidget.h"
#include "foundation/ArchiveStore.h"
#include "foundation/EditorOpenFlag.h"
#include "lists/UiUploadedVideoInfoWidget.h"
#include "lists/UiUploadedVideoItem.h"
#include "lists/UiUploadedVideoScrollWidget.h"
#include "platform/Singleton.h"
#include "widgets/UiErrorLabel.h"
#include "widgets/UiExtendLineEdit.h"
#include "widgets/UiMenu.h"
#include "support/ChosenMenuEntry.h"

namespace {

class UploadedEditorsTest : public PanelTest {
 protected:
  void TearDown() override {
    UiMenu::SetExecHandlerForTesting([](UiMenu*, const QPoint&) { return nullptr; });
    // Editors and dialogs are closed while the window still exists, so they do not outlive it.
    for (UiEditArchive* editor : window_->findChildren<UiEditArchive*>()) editor->sltClose();
    for (UiEditVideoDialog* dialog : window_->findChildren<UiEditVideoDialog*>()) dialog->close();
    // No event loop runs in the test, so widgets queued by deleteLater during closing are
    // destroyed here, before the window goes.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    PanelTest::TearDown();
    // Destroying the store singleton gives the next test a fresh store.
    Singleton<ArchiveStore>::Destroy();
  }

  UiEditArchive* OpenEditor() const {
    const auto editors = window_->findChildren<UiEditArchive*>();
    // The last child found, or nullptr when no editor is open.
    return editors.isEmpty() ? nullptr : editors.last();
  }
};

TEST_F(UploadedEditorsTest, TheEditorGetsOnlyTheOpenedArchive) {
  FakeArchiveState::Archive reprint;
  reprint.owner_key = access_key_;
  reprint.title = "reprinted";
  reprint.copyright = 2;
  reprint.description = "elsewhere the text";
  reprint.mission_id = 0;
  reprint.type_id = 24;
  reprint.cover = "/pictures/covers/r.png";
  const qint64 a = state().AddArchive(reprint);
  FakeArchiveState::Archive own = reprint;
  own.title = "own work";
  own.copyright = 1;
  own.mission_id = 0;
  own.description = "mine";
  own.cover = "/pictures/covers/o.png";
  const qint64 b = state().AddArchive(own);

  // Opening a, returning, then opening b checks that the editor gets b alone, not what a left
  // behind.
  OpenArchive(a);
  panel_->sltReturn();
  OpenArchive(b);
  details()->EditButton()->click();
  UiEditArchive* editor = OpenEditor();
  ASSERT_NE(nullptr, editor);
  EXPECT_TRUE(EditorOpenFlag);
  const ugcInfo& record = editor->Archive();
  EXPECT_EQ(b, record.aid);
  EXPECT_EQ("own work", record.title);
  EXPECT_EQ(1, record.copyright);
  // The site's mission id 0 reaches the record as -1.
  EXPECT_EQ(-1, record.mission_id);
  EXPECT_TRUE(record.refer.empty());
  // The picture shown is not a cover the user chose: the edit keeps the
  // archive's cover address.
  EXPECT_TRUE(record.cover_path.empty());
  EXPECT_NE(std::string::npos, record.cover_url.find("/pictures/covers/o.png"));

  // One editor at a time.
  details()->EditButton()->click();
  // A second click on Edit while the editor is open adds no second editor.
  EXPECT_EQ(1, window_->findChildren<UiEditArchive*>().size());

  // Closing hands the record back to the details.
  editor->sltClose();
  EXPECT_FALSE(EditorOpenFlag);
  EXPECT_EQ("own work", details()->ArchiveInfo().title);
  EXPECT_TRUE(details()->ArchiveInfo().cover_path.empty());
}

TEST_F(UploadedEditorsTest, ThePartEditorSendsTheEditToTheSite) {
  // Item(1), the badge "P2" and the filename parts_file_2 show that the archive has parts.
  const qint64 aid = AddArchive("parts", 0, "", 2);
  OpenArchive(aid);
  UiUploadedVideoItem* row = parts()->Item(1);
  {
    // ChosenMenuEntry lives only inside this block, so only this menu takes the "edit" entry.
    ChosenMenuEntry chosen(QStringLiteral("edit"));
    // The point is 700 px right of and 20 px below the top-left of row 1, inside that row.
    parts()->sltMenuOpt(row->pos() + QPoint(700, 20));
  }
  const auto dialogs = window_->findChildren<UiEditVideoDialog*>();
  ASSERT_EQ(1, dialogs.size());
  UiEditVideoDialog* dialog = dialogs.first();
  EXPECT_EQ("P2", dialog->PartBadge()->text().toStdString());
  dialog->TitleEdit()->SetText(QStringLiteral("a better title"));
  dialog->SaveButton()->click();
  // The row's title changes at once on save, before the site answers.
  EXPECT_EQ("a better title", row->FullTitle().toStdString());
  ASSERT_TRUE(testutil::WaitUntil([&] {
    // WaitUntil polls until the edit request carries this part's filename.
    return site_->LastRequestTo("/api/archive/video/edit").Param("filename") == "parts_file_2";
  }));
  ASSERT_TRUE(testutil::WaitUntil([&] { return PartTitles()[1] == "a better title"; }));
  // The site records a request before it has acted on it.
  EXPECT_TRUE(testutil::WaitUntil(
      [&] { return state().Find(aid)->parts[1].eptitle == "a better title"; }));
}

}  // namespace

namespace {

// An archive whose view carries 2,000 tags opens in the editor with ten
// chips and the refusal of the others shown once.
TEST_F(UploadedEditorsTest, AnArchiveOfThousandsOfTagsOpensWithTen) {
  FakeArchiveState::Archive archive;
  archive.owner_key = access_key_;
  archive.title = "tagged";
  archive.copyright = 1;
  archive.type_id = 24;
  archive.tags.clear();
  // The tag string is "0,1,…,1999": a comma before every tag but the first.
  for (int i = 0; i < 2000; ++i) archive.tags += (i ? "," : "") + std::to_string(i);
  const qint64 aid = state().AddArchive(archive);
  OpenArchive(aid);
  // The details keep all 2,000 tags; only the editor applies the cap.
  EXPECT_EQ(2000u, details()->ArchiveInfo().tag.size());
  details()->EditButton()->click();
  UiEditArchive* editor = OpenEditor();
  ASSERT_NE(nullptr, editor);
  UiLabelWidget* box = editor->DetailPage()->TagBox();
  EXPECT_EQ(10, box->Input()->Items().size());
  // The first ten tags, "0" to "9", are kept, so the last chip reads "9".
  EXPECT_EQ(QStringLiteral("9"), box->Input()->Tags().back());
  EXPECT_FALSE(box->ErrorLine()->isHidden());
  EXPECT_EQ(QApplication::translate("UiLabelWidget", "the label is over 10"), box->ErrorLine()->text());
}

}  // namespace
