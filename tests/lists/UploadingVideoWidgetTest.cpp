// The archive row: what it shows of the archive, collapsing, drops and
// deletion.
#include <QImage>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include "ListsFixture.h"
#include <QAction>

#include "editor/UiEditArchive.h"
#include "editor/UiEditVideoDialog.h"
#include "foundation/EditorOpenFlag.h"
#include "foundation/Profile.h"
#include "lists/UiUploadVideoItem.h"
#include "lists/UiUploadVideoScrollWidget.h"
#include "lists/UiUploadingVideoWidget.h"
#include "widgets/UiConfirmDialog.h"
#include "widgets/UiMenu.h"

namespace lists_test {
namespace {

struct CompletenessCase {
  const char* name;
  bool title, type, tags, description;
  int copyright;
  const char* refer;
  bool cover;
  int percent;
};

class CompletenessTable : public ::testing::TestWithParam<CompletenessCase> {};

TEST_P(CompletenessTable, Percent) {
  const CompletenessCase& c = GetParam();
  ugcInfo info;
  if (c.title) info.title = "t";
  if (c.type) info.type_id = 17;
  if (c.tags) info.tag = {"a"};
  if (c.description) info.description = "d";
  info.copyright = c.copyright;
  info.refer = c.refer;
  if (c.cover) info.cover_path = "/covers/c.jpg";
  EXPECT_EQ(UiUploadingVideoWidget::Completeness(info), c.percent);
}

// The last argument names each instance after its case's name field, so a failure reports, for
// example, Cases/CompletenessTable.Percent/reprint_without_source.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompletenessTable,
    ::testing::Values(CompletenessCase{"nothing", false, false, false, false, 0, "", false, 0},
                      CompletenessCase{"title_only", true, false, false, false, 0, "", false, 15},
                      CompletenessCase{"type_only", false, true, false, false, 0, "", false, 15},
                      CompletenessCase{"tags_only", false, false, true, false, 0, "", false, 15},
                      CompletenessCase{"description_only", false, false, false, true, 0, "",
                                       false, 15},
                      CompletenessCase{"own_work", false, false, false, false, 1, "", false, 15},
                      CompletenessCase{"reprint_with_source", false, false, false, false, 2,
                                       "http://a", false, 15},
                      CompletenessCase{"reprint_without_source", false, false, false, false, 2,
                                       "", false, 0},
                      CompletenessCase{"kind_zero_with_source", false, false, false, false, 0,
                                       "http://a", false, 0},
                      CompletenessCase{"cover_only", false, false, false, false, 0, "", true,
                                       25},
                      CompletenessCase{"everything", true, true, true, true, 1, "", true, 100}),
    [](const auto& info) { return std::string(info.param.name); });

// Translates in the widget's own context, so the expected texts match whatever translation the
// widget itself shows.
QString Tr(const char* text) {
  return QCoreApplication::translate("UiUploadingVideoWidget", text);
}

// Fixture with one stored archive and its row; the row is parented to window_, which owns it.
class UploadingVideoWidgetTest : public ListsFixture {
 protected:
  void SetUp() override {
    ListsFixture::SetUp();
    archive_ = StoreArchive("archive");
    row_ = new UiUploadingVideoWidget(window_.get());
    row_->SetArchiveInfo(archive_);
  }

  // Adds parts P1 to P{count} with index orders 1 to count, each stored first so the row gets a
  // stored part.
  void AddParts(int count) {
    for (int i = 1; i <= count; ++i)
      row_->AddVideoItem(StorePart(archive_.id, "P" + std::to_string(i), i));
  }

  ugcInfo archive_;
  UiUploadingVideoWidget* row_ = nullptr;
};

TEST_F(UploadingVideoWidgetTest, FreshArchiveShowsLinksToTheEditor) {
  // With no parts the row is 192 high, which is 139 + 53 + 0 * 48 by the heights of the collapse
  // test; 15% is the table's value for a title alone.
  EXPECT_EQ(row_->height(), 192);
  EXPECT_EQ(row_->TitleLabel()->text(), "archive");
  EXPECT_EQ(row_->PartitionValue()->text(), Tr("has not write"));
  EXPECT_EQ(row_->TagsValue()->text(), Tr("has not write"));
  // An empty field shows as a link to the editor, hence the pointing hand.
  EXPECT_EQ(row_->PartitionValue()->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(row_->CompletenessLabel()->text(), "15%");
}

// The local copy of an archive on the site (a part being added to it) shows
// the site's cover as the tiles cached it, and counts it as a cover (the
// site's "no cover" address is none).
TEST_F(UploadingVideoWidgetTest, ACopyOfAnArchiveOnTheSiteShowsItsCover) {
  // Writes two blue pictures into the cover cache: site.jpg, which the first case finds, and
  // transparent.gif; not-fetched.jpg has no file.
  const QString cache = Profile::GetInstance()->GetCoverCacheDir();
  ASSERT_FALSE(cache.isEmpty());
  QImage blue(320, 200, QImage::Format_RGB32);
  blue.fill(Qt::blue);
  ASSERT_TRUE(blue.save(cache + QStringLiteral("/site.jpg"), "PNG"));
  ASSERT_TRUE(blue.save(cache + QStringLiteral("/transparent.gif"), "PNG"));
  struct Case {
    const char* cover_url;
    bool picture;
    const char* completeness;
  } const cases[] = {
      {"http://img.example.com/bfs/site.jpg", true, "40%"},
      {"http://img.example.com/bfs/not-fetched.jpg", false, "40%"},
      // The site's "no cover" is no cover, even when a picture of that name
      // lies in the cache.
      {"http://img.example.com/transparent.gif", false, "15%"},
  };
  // Each case builds a fresh row for a copy with a nonzero aid, so no cover carries over between
  // cases; 40% is the title's 15 plus the cover's 25, and 15% is the title alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cover_url);
    ugcInfo copy = archive_;
    copy.aid = 990003;
    copy.cover_url = c.cover_url;
    auto* row = new UiUploadingVideoWidget(window_.get());
    row->SetArchiveInfo(copy);
    // A pixel at (80, 50) must be the blue fill, so a placeholder picture fails the picture check.
    const QImage shown = row->CoverLabel()->pixmap(Qt::ReturnByValue).toImage();
    EXPECT_EQ(!shown.isNull() && shown.pixel(80, 50) == qRgb(0, 0, 255), c.picture);
    EXPECT_EQ(row->CompletenessLabel()->text(), c.completeness);
  }
}

TEST_F(UploadingVideoWidgetTest, TextsFromUsersShowAsTheyAre) {
  // Markup and ampersands in user text, which the title label must show literally rather than as
  // rich text.
  archive_.title = "<b>A</b> & B";
  archive_.tag = {"x&y", "<i>z</i>", "w"};
  row_->SetArchiveInfo(archive_);
  EXPECT_EQ(row_->TitleLabel()->textFormat(), Qt::PlainText);
  EXPECT_EQ(row_->TitleLabel()->text(), "<b>A</b> & B");
  // A button would take a single '&' as a shortcut mark.
  EXPECT_EQ(row_->TagsValue()->text(), QString::fromUtf8("x&&y、<i>z</i>、w"));
  // Filled tags are not a link, so the cursor is the arrow; the tags must also sit to the right of
  // the partition value.
  EXPECT_EQ(row_->TagsValue()->cursor().shape(), Qt::ArrowCursor);
  EXPECT_GT(row_->TagsValue()->x(), row_->PartitionValue()->x() + row_->PartitionValue()->width());
}

TEST_F(UploadingVideoWidgetTest, LongTagsAreElided) {
  // Thirty tags joined far exceed the space, so the text must end in an ellipsis and stay within
  // 430 pixels.
  archive_.tag.assign(30, "tagtagtag");
  row_->SetArchiveInfo(archive_);
  EXPECT_TRUE(row_->TagsValue()->text().endsWith(QChar(0x2026)));
  EXPECT_LE(row_->TagsValue()->width(), 430);
}

// sltUpdateInfo rereads the archive from the store by id, not from the copy given to
// SetArchiveInfo; adding a description lifts 15% to 30%.
TEST_F(UploadingVideoWidgetTest, UpdateReadsTheStoredArchive) {
  ugcInfo changed = archive_;
  changed.title = "renamed";
  changed.description = "d";
  ArchiveStore::GetInstance()->UpdateUgcInfo(archive_.id, changed);
  row_->sltUpdateInfo();
  EXPECT_EQ(row_->TitleLabel()->text(), "renamed");
  EXPECT_EQ(row_->CompletenessLabel()->text(), "30%");
}

// Expanded, the row is 139 plus 53 plus 48 per part, so 3 parts give 139 + 53 + 144 = 336;
// collapsed, it is 139 and the count label replaces the hidden file list.
TEST_F(UploadingVideoWidgetTest, CollapseAndExpand) {
  AddParts(3);
  const int expanded = 139 + 53 + 3 * 48;
  EXPECT_EQ(row_->height(), expanded);
  row_->ExpandButton()->click();
  EXPECT_FALSE(row_->IsExpanded());
  EXPECT_EQ(row_->height(), 139);
  EXPECT_TRUE(row_->CountLabel()->isVisibleTo(row_));
  EXPECT_EQ(row_->CountLabel()->text(), QString::fromUtf8("3个视频"));
  EXPECT_FALSE(row_->FileList()->isVisibleTo(row_));
  row_->ExpandButton()->click();
  EXPECT_EQ(row_->height(), expanded);
  EXPECT_FALSE(row_->CountLabel()->isVisibleTo(row_));
}

// A part added while collapsed must not expand the row, though the count rises to 2; expanding
// then gives 139 + 53 + 96 = 288.
TEST_F(UploadingVideoWidgetTest, FileAddedWhileCollapsedKeepsTheHeight) {
  AddParts(1);
  row_->ExpandButton()->click();
  row_->AddVideoItem(StorePart(archive_.id, "dropped", 2));
  EXPECT_EQ(row_->height(), 139);
  EXPECT_EQ(row_->CountLabel()->text(), QString::fromUtf8("2个视频"));
  row_->ExpandButton()->click();
  EXPECT_EQ(row_->height(), 139 + 53 + 2 * 48);
}

// Only the first of two dropped files is added, to this archive; the border takes the highlight
// color on enter and returns to gray after the drop.
TEST_F(UploadingVideoWidgetTest, DropAddsTheFirstFileToThisArchive) {
  window_->show();
  auto data = Urls({QUrl::fromLocalFile("/videos/1.mp4"), QUrl::fromLocalFile("/videos/2.mp4")});
  EXPECT_TRUE(Enter(row_, data.get()));
  EXPECT_EQ(row_->BorderColor(), QColor(255, 112, 159));
  Drop(row_, data.get());
  ASSERT_EQ(window_->parts_added.size(), 1u);
  EXPECT_EQ(window_->parts_added[0], std::make_pair(archive_.id, QString("/videos/1.mp4")));
  EXPECT_EQ(row_->BorderColor(), QColor(221, 223, 228));
}

// A drag with no URLs is refused and leaves the border gray.
TEST_F(UploadingVideoWidgetTest, TextDragIsNotTaken) {
  auto text = PlainText("hello");
  EXPECT_FALSE(Enter(row_, text.get()));
  EXPECT_EQ(row_->BorderColor(), QColor(221, 223, 228));
}

// sigDelWidget must fire only after the dialog's sigOk, once, with the archive's store id; the
// dialog names the archive by its title.
TEST_F(UploadingVideoWidgetTest, DeleteAsksFirst) {
  int removals = 0;
  qint64 removed = 0;
  QObject::connect(row_, &UiUploadingVideoWidget::sigDelWidget, [&](qint64 id) {
    ++removals;
    removed = id;
  });
  row_->DeleteButton()->click();
  auto* dialog = row_->findChild<UiConfirmDialog*>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->DetailLabel()->text(), "archive");
  EXPECT_EQ(removals, 0);
  emit dialog->sigOk();
  EXPECT_EQ(removals, 1);
  EXPECT_EQ(removed, archive_.id);
}

}  // namespace
}  // namespace lists_test

namespace lists_test {
namespace {

// Counts the editors among the window's children, so tests can check that no second editor opens.
class EditorOpeningTest : public UploadingVideoWidgetTest {
 protected:
  int Editors() const { return window_->findChildren<UiEditArchive*>().size(); }
};

// Once an editor is open, a field link and a window request for the same archive both leave the
// count at one.
TEST_F(EditorOpeningTest, EditButtonOpensOneEditorForThisArchive) {
  row_->EditButton()->click();
  ASSERT_EQ(Editors(), 1);
  UiEditArchive* editor = window_->findChild<UiEditArchive*>();
  EXPECT_EQ(editor->ArchiveId(), archive_.id);
  EXPECT_TRUE(EditorOpenFlag);
  row_->PartitionValue()->click();  // the "has not write" link
  emit window_->sigEditArchive(archive_.id);
  EXPECT_EQ(Editors(), 1);
}

// A row answers only a request for its own archive id, so id + 1 opens nothing.
TEST_F(EditorOpeningTest, WindowRequestOpensOnlyTheNamedArchive) {
  emit window_->sigEditArchive(archive_.id + 1);
  EXPECT_EQ(Editors(), 0);
  emit window_->sigEditArchive(archive_.id);
  EXPECT_EQ(Editors(), 1);
}

// The row rereads the store when the editor emits sigUpdateInfo.
TEST_F(EditorOpeningTest, LinkOpensTheEditorAndTheRowFollowsItsChanges) {
  row_->TagsValue()->click();
  UiEditArchive* editor = window_->findChild<UiEditArchive*>();
  ASSERT_NE(editor, nullptr);
  ugcInfo changed = ArchiveStore::GetInstance()->GetUgcInfo(archive_.id);
  changed.title = "edited";
  changed.tag = {"one", "two"};
  ArchiveStore::GetInstance()->UpdateUgcInfo(archive_.id, changed);
  emit editor->sigUpdateInfo();
  EXPECT_EQ(row_->TitleLabel()->text(), "edited");
  EXPECT_EQ(row_->TagsValue()->text(), QString::fromUtf8("one、two"));
}

TEST_F(EditorOpeningTest, PartEditorRenamesItsRow) {
  AddParts(2);
  UiUploadVideoScrollWidget* list = row_->FileList();
  // Stands in for the menu's own loop: triggers the "edit" action as if the user chose it, and
  // returns it.
  UiMenu::SetExecHandlerForTesting([](UiMenu* menu, const QPoint&) -> QAction* {
    for (QAction* action : menu->actions()) {
      if (action->text() == "edit") {
        action->trigger();
        return action;
      }
    }
    return nullptr;
  });
  UiUploadVideoItem* second = list->Items()[1];
  emit list->customContextMenuRequested(second->geometry().center());
  // Back to a handler that chooses nothing, so no later menu picks an entry.
  UiMenu::SetExecHandlerForTesting([](UiMenu*, const QPoint&) { return nullptr; });
  UiEditVideoDialog* dialog = window_->findChild<UiEditVideoDialog*>();
  ASSERT_NE(dialog, nullptr);
  // The part badge P2 and the archive title show that the dialog opened for the second row.
  EXPECT_EQ(dialog->PartBadge()->text(), "P2");
  EXPECT_EQ(dialog->ArchiveTitleLabel()->text(), "archive");
  // Emitting sigSetTitle directly stands in for saving the dialog; the row's title must follow.
  emit dialog->sigSetTitle("renamed part");
  EXPECT_EQ(second->Title(), "renamed part");
}

}  // namespace
}  // namespace lists_test
