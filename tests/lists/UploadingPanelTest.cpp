// The uploading page and its list body: where the archive rows sit and how
// high the body is after any mix of changes, removals, drops and lookups.
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <functional>

#include "ListsFixture.h"
#include "lists/PartRowChain.h"
#include "lists/UiUploadVideoScrollWidget.h"
#include "lists/UiUploadWidget.h"
#include "lists/UiUploadingPanel.h"
#include "lists/UiUploadingVideoWidget.h"

namespace lists_test {
namespace {

class UploadingPanelTest : public ListsFixture {
 protected:
  void SetUp() override {
    ListsFixture::SetUp();
    panel_ = new UiUploadingPanel(window_.get());
    // The fixed 850 × 590 size fixes the row width of 813 and the body width of 846 checked below.
    panel_->setFixedSize(850, 590);
    body_ = panel_->Body();
    window_->show();
  }

  UiUploadingVideoWidget* AddArchive(const std::string& title, int files = 0) {
    ugcInfo info = StoreArchive(title);
    // The row is added empty; files then come one at a time.
    UiUploadingVideoWidget* row = panel_->AddArchiveWidget(info);
    for (int i = 1; i <= files; ++i) AddFile(row);
    return row;
  }

  void AddFile(UiUploadingVideoWidget* row) {
    const int count = row->FileList()->GetItemCount();
    // The new file is named and ordered after the current count, so the third file is f3 with
    // index 3.
    row->AddVideoItem(StorePart(row->GetArchiveId(), "f" + std::to_string(count + 1), count + 1));
  }

  // Tops and body height as laid out now.
  std::vector<int> Tops() const {
    std::vector<int> tops;
    for (UiUploadingVideoWidget* row : body_->Rows()) tops.push_back(row->y());
    return tops;
  }

  // Where a fresh layout puts rows of these heights: first at 18, each next
  // 20 px below the last pixel row of the one above; the body 16 + each
  // height + 20, at least 580.
  static std::pair<std::vector<int>, int> Fresh(const std::vector<int>& heights) {
    // Two rows of 192 give tops 18 and 18 + 191 + 20 = 229. The height is 16 + 212 + 212 = 440,
    // raised to 580.
    std::vector<int> tops;
    int top = 18, height = 16;
    for (int h : heights) {
      tops.push_back(top);
      top += h - 1 + 20;
      height += h + 20;
    }
    return {tops, std::max(580, height)};
  }

  void ExpectFreshLayout(const std::string& step) {
    std::vector<int> heights;
    for (UiUploadingVideoWidget* row : body_->Rows()) {
      const int files = row->FileList()->GetItemCount();
      // The height a row's state asks for.
      EXPECT_EQ(row->height(), 139 + (row->IsExpanded() ? 53 + 48 * files : 0)) << step;
      EXPECT_EQ(row->x(), 18) << step;
      heights.push_back(row->height());
    }
    const auto fresh = Fresh(heights);
    EXPECT_EQ(Tops(), fresh.first) << step;
    EXPECT_EQ(body_->height(), fresh.second) << step;
  }

  UiUploadingPanel* panel_ = nullptr;
  UiUploadWidget* body_ = nullptr;
};

TEST_F(UploadingPanelTest, RowsStackFromTheTop) {
  // An empty expanded row is 139 + 53 = 192 high, so each top is 211 below the last. The body
  // stays at 580 until 16 + 3 × 212 = 652.
  const int tops[] = {18, 229, 440, 651};
  const int heights[] = {580, 580, 652, 864};
  for (int i = 0; i < 4; ++i) {
    UiUploadingVideoWidget* row = AddArchive("a" + std::to_string(i));
    EXPECT_EQ(row->geometry(), QRect(18, tops[i], 813, 192)) << i;
    EXPECT_EQ(body_->height(), heights[i]) << i;
  }
  EXPECT_EQ(panel_->GetArchiveCount(), 4);
  EXPECT_EQ(body_->width(), 846);
  EXPECT_EQ(panel_->ScrollArea()->width(), 846);
}

// Each sequence of changes ends where a fresh layout of the same rows is.
class GeometrySequences;
using Rows = std::vector<UiUploadingVideoWidget*>;
struct Sequence {
  const char* name;
  // run adds rows, changes them and checks along the way; the test adds the final check.
  std::function<void(GeometrySequences*, Rows&)> run;
};

class GeometrySequences : public UploadingPanelTest,
                          public ::testing::WithParamInterface<Sequence> {
 public:
  // Public wrappers let the case lambdas, which get only a GeometrySequences*, use the fixture's
  // protected helpers.
  UiUploadingVideoWidget* Add(const std::string& title, int files) {
    return AddArchive(title, files);
  }
  void File(UiUploadingVideoWidget* row) { AddFile(row); }
  void Toggle(UiUploadingVideoWidget* row) { row->ExpandButton()->click(); }
  void Remove(UiUploadingVideoWidget* row) {
    // The removal arrives as the window's acknowledgement, as it would from outside.
    emit window_->sigDelArchiveACK(row->GetArchiveId());
  }
  void RemoveFile(UiUploadingVideoWidget* row) {
    std::vector<qint64> ids;
    row->CollectVideoIds(ids);
    emit window_->sigDelItem(ids.front());
    // Finish ends the row-removal animation so the heights are settled before the next check.
    row->FileList()->Chain()->Finish();
  }
  void Check(const std::string& step) { ExpectFreshLayout(step); }
};

TEST_P(GeometrySequences, EndsAsAFreshLayout) {
  std::vector<UiUploadingVideoWidget*> rows;
  GetParam().run(this, rows);
  Check("end");
}

// The last case collapses two rows of 4 files (384 each) to 139 each. The sum 16 + 2 × 159 = 334
// is below the minimum, so the body stays at 580.
INSTANTIATE_TEST_SUITE_P(
    Orders, GeometrySequences,
    ::testing::Values(
        Sequence{"files_then_collapse_then_remove",
                 [](GeometrySequences* t, Rows& r) {
                   r = {t->Add("a", 2), t->Add("b", 1), t->Add("c", 3)};
                   t->Check("added");
                   t->Toggle(r[0]);
                   t->Check("collapsed");
                   t->Remove(r[1]);
                   t->Check("removed");
                   t->Toggle(r[0]);
                 }},
        Sequence{"collapse_drop_expand",
                 [](GeometrySequences* t, Rows& r) {
                   r = {t->Add("a", 1), t->Add("b", 1)};
                   t->Toggle(r[0]);
                   t->File(r[0]);  // a file dropped on the collapsed row
                   t->Check("dropped while collapsed");
                   t->Toggle(r[0]);
                   t->Check("expanded");
                   t->Toggle(r[1]);
                 }},
        Sequence{"remove_first_of_four_then_file_removals",
                 [](GeometrySequences* t, Rows& r) {
                   r = {t->Add("a", 1), t->Add("b", 2), t->Add("c", 0), t->Add("d", 1)};
                   t->Remove(r[0]);
                   t->Check("first removed");
                   t->RemoveFile(r[1]);
                   t->Check("file removed");
                   t->Toggle(r[3]);
                   t->Toggle(r[3]);
                   t->Remove(r[3]);
                 }},
        Sequence{"collapse_everything_below_the_minimum",
                 [](GeometrySequences* t, Rows& r) {
                   r = {t->Add("a", 4), t->Add("b", 4)};
                   t->Toggle(r[0]);
                   t->Toggle(r[1]);
                   t->Check("collapsed");
                   t->Remove(r[0]);
                   t->Remove(r[1]);
                   t->Add("c", 0);
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// The page shows its picture stretched over it, at the first paint and at
// every later one (the picture is read once), all of it or a part.
TEST_F(UploadingPanelTest, PaintsItsPictureEveryTime) {
  // The expected image is the resource drawn stretched over the whole panel rect.
  QImage expected(panel_->size(), QImage::Format_ARGB32_Premultiplied);
  expected.fill(Qt::transparent);
  {
    QPainter painter(&expected);
    painter.drawPixmap(panel_->rect(), QPixmap(QStringLiteral(":/ID_BG_ARCHIVE_LIST")));
  }
  // The resource must have loaded; otherwise both images could be empty and still compare equal.
  ASSERT_NE(qAlpha(expected.pixel(400, 300)), 0);  // the picture is there
  const QRect part(300, 200, 120, 80);
  for (const QRect& area : {panel_->rect(), panel_->rect(), part}) {
    QImage image(panel_->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The full rect is rendered twice, to check a paint after the first one, then a smaller
    // region. Only the area rendered is compared.
    panel_->render(&image, area.topLeft(), QRegion(area), QWidget::DrawWindowBackground);
    EXPECT_EQ(image.copy(area), expected.copy(area)) << area.width();
  }
}

TEST_F(UploadingPanelTest, RemovingTheOnlyRow) {
  UiUploadingVideoWidget* row = AddArchive("only", 5);
  const qint64 id = row->GetArchiveId();
  row->sltDelWidget();  // the user confirmed the deletion
  EXPECT_EQ(panel_->GetArchiveCount(), 0);
  EXPECT_EQ(body_->height(), 580);
  ASSERT_EQ(window_->deleted_archives.size(), 1u);
  // The second value is the count of rows left: 0 here, and 2 when nothing was removed.
  EXPECT_EQ(window_->deleted_archives[0], std::make_pair(id, 0));
}

TEST_F(UploadingPanelTest, UnknownIdRemovesNothingButIsReported) {
  AddArchive("a");
  AddArchive("b");
  emit window_->sigDelArchiveACK(987654);
  EXPECT_EQ(panel_->GetArchiveCount(), 2);
  ASSERT_EQ(window_->deleted_archives.size(), 1u);
  EXPECT_EQ(window_->deleted_archives[0], std::make_pair(qint64{987654}, 2));
}

TEST_F(UploadingPanelTest, ArchiveIdsCompareAsSixtyFourBits) {
  UiUploadingVideoWidget* row = AddArchive("big");
  // 2^32 + 7 has the same low 32 bits as 7, so the acknowledgement for 7 must not match this row.
  const qint64 big = (qint64{1} << 32) + 7;
  row->FileList()->SetArchiveId(big);
  emit window_->sigDelArchiveACK(7);
  EXPECT_EQ(panel_->GetArchiveCount(), 1);
  emit window_->sigDelArchiveACK(big);
  EXPECT_EQ(panel_->GetArchiveCount(), 0);
}

TEST_F(UploadingPanelTest, FindsARowByServerArchiveId) {
  AddArchive("a");
  UiUploadingVideoWidget* row = AddArchive("b");
  ugcInfo info = ArchiveStore::GetInstance()->GetUgcInfo(row->GetArchiveId());
  info.aid = 4242;
  // The aid is written to the store after the row exists, and the lookup still finds the row by
  // it.
  ArchiveStore::GetInstance()->UpdateUgcInfo(info.id, info);
  EXPECT_EQ(panel_->FindArchiveWidgetByAid(4242), row);
  EXPECT_EQ(panel_->FindArchiveWidgetByAid(4243), nullptr);
}

TEST_F(UploadingPanelTest, CollectsEveryFileIdInOrder) {
  UiUploadingVideoWidget* a = AddArchive("a", 2);
  UiUploadingVideoWidget* b = AddArchive("b", 1);
  // The expected ids are gathered per row in panel order: a's two files, then b's one.
  std::vector<qint64> expected;
  a->CollectVideoIds(expected);
  b->CollectVideoIds(expected);
  std::vector<qint64> ids;
  panel_->CollectVideoIds(ids);
  EXPECT_EQ(ids, expected);
  EXPECT_EQ(ids.size(), 3u);
}

TEST_F(UploadingPanelTest, ClearingClosesEveryRow) {
  AddArchive("a", 3);
  AddArchive("b", 2);
  AddArchive("c", 1);
  panel_->ClearArchiveWidgets();
  // Flush runs before the child check below.
  Flush();
  EXPECT_EQ(panel_->GetArchiveCount(), 0);
  EXPECT_EQ(body_->height(), 580);
  EXPECT_TRUE(body_->findChildren<UiUploadingVideoWidget*>().isEmpty());
}

TEST_F(UploadingPanelTest, AddedFileScrollsToTheBottom) {
  AddArchive("a", 2);
  UiUploadingVideoWidget* last = AddArchive("b", 2);
  // Scrolled to the top first, so the bottom position can only come from adding the file.
  panel_->ScrollArea()->verticalScrollBar()->setValue(0);
  AddFile(last);
  QScrollBar* bar = panel_->ScrollArea()->verticalScrollBar();
  EXPECT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(UploadingPanelTest, DropsOnTheBodyStartNewArchives) {
  auto data = Urls({QUrl::fromLocalFile("/videos/1.flv"), QUrl::fromLocalFile("/videos/2.mp4")});
  EXPECT_TRUE(Enter(body_, data.get()));
  Drop(body_, data.get());
  auto web = Urls({QUrl("http://example.com/v.mp4")});
  Drop(body_, web.get());
  // created has one entry per drop. The two-file drop gives its first local path, and the web
  // address gives an empty one.
  EXPECT_EQ(window_->created, (std::vector<QString>{"/videos/1.flv", ""}));
  auto text = PlainText("/videos/3.mp4");
  // Plain text is refused on enter, even when it reads like a path.
  EXPECT_FALSE(Enter(body_, text.get()));
}

}  // namespace
}  // namespace lists_test

namespace lists_test {
namespace {

TEST_F(UploadingPanelTest, ClosedRowsStopTheirAnimations) {
  UiUploadingVideoWidget* first = AddArchive("a", 3);
  UiUploadingVideoWidget* second = AddArchive("b", 3);
  PartRowChain* first_chain = first->FileList()->Chain();
  PartRowChain* second_chain = second->FileList()->Chain();
  std::vector<qint64> ids;
  panel_->CollectVideoIds(ids);
  // ids[0] is the first file of the first row and ids[3] the first file of the second, so both
  // rows start a removal animation.
  emit window_->sigDelItem(ids[0]);
  emit window_->sigDelItem(ids[3]);
  ASSERT_TRUE(first_chain->Animating());
  // Removing the first archive stops its chain mid-animation, and clearing stops the second.
  emit window_->sigDelArchiveACK(first->GetArchiveId());
  EXPECT_FALSE(first_chain->Animating());
  panel_->ClearArchiveWidgets();
  EXPECT_FALSE(second_chain->Animating());
  // The body returns to 580 without any tick, because no animation is left running.
  EXPECT_EQ(body_->height(), 580);
  Flush();
  EXPECT_TRUE(body_->findChildren<UiUploadingVideoWidget*>().isEmpty());
}

}  // namespace
}  // namespace lists_test
