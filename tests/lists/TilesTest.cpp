// The submitted-archive tiles and their grid: state lines, layout, pager,
// and cover downloads into the cover cache.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>

#include <memory>
#include <vector>

#include "ListsTestEnv.h"
#include "foundation/ArchiveStates.h"
#include "foundation/Profile.h"
#include "lists/UiPicLabel.h"
#include "lists/UiUploadedVideoPreview.h"
#include "lists/UiUploadedWidget.h"
#include "widgets/UiButtonList.h"
#include "support/HostilePictures.h"

namespace {

// Every record gets the same fixed publish time, which the state-line test expects as the time
// label text for states 1 and 0; cover stays empty unless given.
PresentationInfo Record(qint64 aid, const QString& title, int state, const QString& cover = {}) {
  PresentationInfo info;
  info.aid = aid;
  info.title = title;
  info.state = state;
  info.cover = cover;
  info.pubtime = QStringLiteral("2026-12-01 10:00:00");
  return info;
}

QString StateText(int state) { return QString::fromStdWString(ArchiveStateText.at(state)); }

// QPixmap::cacheKey changes when a different pixmap is set, so comparing keys before and after
// tells whether the cover was replaced without comparing pixels.
qint64 CoverKey(UiUploadedVideoPreview* tile) {
  return tile->CoverLabel()->pixmap(Qt::ReturnByValue).cacheKey();
}

class TilesTest : public ListsSiteTest {
 protected:
  // The cover cache folder must be known because tests check files in it; the fixed 851x655 grid
  // size is what the tile positions and the pager's centred x are checked against.
  void SetUp() override {
    ListsSiteTest::SetUp();
    cache_ = Profile::GetInstance()->GetCoverCacheDir();
    ASSERT_FALSE(cache_.isEmpty());
    grid_ = std::make_unique<UiUploadedWidget>();
    grid_->setFixedSize(851, 655);
  }
  // The grid is destroyed before the base fixture tears down, so it goes while what ListsSiteTest
  // set up still exists.
  void TearDown() override {
    grid_.reset();
    ListsSiteTest::TearDown();
  }

  // rfind from position 0 matches only a prefix, so this counts every request whose path starts
  // with /pictures/.
  std::size_t PictureRequests() const {
    std::size_t n = 0;
    for (const FakeRequest& r : site_->Requests())
      if (r.path.rfind("/pictures/", 0) == 0) ++n;
    return n;
  }

  QString cache_;
  std::unique_ptr<UiUploadedWidget> grid_;
};

TEST_F(TilesTest, StateLineFollowsTheReviewState) {
  struct Case {
    int state;
    // Getter of the one label that must be visible for this state, or null when none of the three
    // may show, as for -100.
    QLabel* (UiUploadedVideoPreview::*shown)() const;
    QString text;
  } const cases[] = {
      {1, &UiUploadedVideoPreview::TimeLabel, QStringLiteral("2026-12-01 10:00:00")},
      {0, &UiUploadedVideoPreview::TimeLabel, QStringLiteral("2026-12-01 10:00:00")},
      {-2, &UiUploadedVideoPreview::FailedLabel, StateText(-2)},
      {-4, &UiUploadedVideoPreview::FailedLabel, StateText(-4)},
      {-1, &UiUploadedVideoPreview::ReviewLabel, StateText(-1)},
      {-30, &UiUploadedVideoPreview::ReviewLabel, StateText(-30)},
      {-100, nullptr, QString()},
  };
  UiUploadedVideoPreview* tile = grid_->Tile(0);
  for (const Case& c : cases) {
    // The tile showed another archive before: nothing of it may stay.
    tile->SetInfo(Record(1, QStringLiteral("before"), -2));
    tile->SetInfo(Record(2, QStringLiteral("<b>title</b>"), c.state));
    EXPECT_EQ(QStringLiteral("<b>title</b>"), tile->TitleLabel()->text());
    // Plain text keeps the markup literal instead of rendering it as bold.
    EXPECT_EQ(Qt::PlainText, tile->TitleLabel()->textFormat());
    for (auto label : {&UiUploadedVideoPreview::TimeLabel, &UiUploadedVideoPreview::FailedLabel,
                       &UiUploadedVideoPreview::ReviewLabel}) {
      // Comparing member pointers marks the single label that must show and every other as hidden;
      // with a null c.shown all three must be hidden.
      EXPECT_EQ(label == c.shown, !(tile->*label)()->isHidden()) << c.state;
    }
    if (c.shown) {
      EXPECT_EQ(c.text, (tile->*c.shown)()->text()) << c.state;
    }
  }
}

// A title takes the tile's two lines and ends in an ellipsis when longer,
// a long word broken inside; a short one stays as it is.
TEST_F(TilesTest, TitlesFitTheTilesTwoLines) {
  struct Case {
    QString title;
    bool shortened;
  } const cases[] = {
      {QStringLiteral("short"), false},
      {QString(60, QChar(0x957f)), true},
      {QString(80, QLatin1Char('w')), true},
      {QStringLiteral("a few words that take more than two lines of the tile in all"), true},
  };
  UiUploadedVideoPreview* tile = grid_->Tile(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title.toStdString());
    tile->SetInfo(Record(2, c.title, 1));
    QLabel* label = tile->TitleLabel();
    // The label holds at most two lines joined by '\n', each measured with the label's own font
    // against its width.
    const QStringList lines = label->text().split(QLatin1Char('\n'));
    EXPECT_LE(lines.size(), 2);
    for (const QString& line : lines)
      EXPECT_LE(label->fontMetrics().horizontalAdvance(line), label->width());
    EXPECT_EQ(label->text().endsWith(QChar(0x2026)), c.shortened);
    if (!c.shortened) { EXPECT_EQ(label->text(), c.title); }
  }
}

TEST_F(TilesTest, AThirteenthArchiveIsDropped) {
  // AddVideo returns true even for the thirteenth record, yet only twelve are kept; the last kept
  // one, aid 111, sits at (645, 414).
  for (int i = 0; i < 13; ++i) EXPECT_TRUE(grid_->AddVideo(Record(100 + i, "t", 0)));
  EXPECT_EQ(12, grid_->GetItemCount());
  for (int i = 0; i < 12; ++i) EXPECT_FALSE(grid_->Tile(i)->isHidden());
  EXPECT_EQ(100 + 11, grid_->Tile(11)->Info().aid);
  EXPECT_EQ(QPoint(645, 414), grid_->Tile(11)->pos());
  // Clearing hides the tiles and resets their aid to -1 instead of deleting them, so Tile(0) stays
  // usable.
  grid_->ClearItems();
  EXPECT_EQ(0, grid_->GetItemCount());
  EXPECT_EQ(-1, grid_->Tile(0)->Info().aid);
  EXPECT_TRUE(grid_->Tile(0)->isHidden());
}

TEST_F(TilesTest, GridHeightAndPagerPlaceFollowTheTileCount) {
  struct Case {
    int tiles;
    int pages;
    int height;
    int pager_y;
  } const cases[] = {{9, 3, 655, 595}, {12, 2, 655, 595}, {8, 2, 580, 520}, {3, 4, 580, 520}};
  for (const Case& c : cases) {
    grid_->ClearItems();
    for (int i = 0; i < c.tiles; ++i) grid_->AddVideo(Record(i + 1, "t", 0));
    grid_->AdjustLayout();
    EXPECT_EQ(c.height, grid_->height()) << c.tiles;
    if (c.tiles > 8) {
      EXPECT_EQ(600, grid_->Pager()->y());
      EXPECT_FALSE(grid_->Pager()->isHidden());
    }
    grid_->sltChangeBtnNum(c.pages);
    EXPECT_EQ(c.pages, grid_->Pager()->PageCount());
    EXPECT_EQ(c.pager_y, grid_->Pager()->y()) << c.tiles;
    // The pager is centred in the 851-wide grid, so its x is half of 851 minus its width.
    EXPECT_EQ((851 - grid_->Pager()->width()) / 2, grid_->Pager()->x());
  }
  // One page hides the pager; zero pages hide it too, even right after show().
  grid_->sltChangeBtnNum(1);
  EXPECT_TRUE(grid_->Pager()->isHidden());
  EXPECT_EQ(1, grid_->Pager()->PageCount());
  grid_->Pager()->show();
  grid_->sltChangeBtnNum(0);
  EXPECT_TRUE(grid_->Pager()->isHidden());
}

TEST_F(TilesTest, PagerChoiceAsksForThePageAndClicksOpenTheArchive) {
  std::vector<int> pages;
  QObject::connect(grid_.get(), &UiUploadedWidget::sigShowButtonList,
                   [&](int page) { pages.push_back(page); });
  std::vector<PresentationInfo> opened;
  QObject::connect(grid_.get(), &UiUploadedWidget::sigEditInfo,
                   [&](const PresentationInfo& info) { opened.push_back(info); });
  for (int i = 0; i < 12; ++i) grid_->AddVideo(Record(i + 1, "t", 0));
  grid_->AdjustLayout();
  // With three pages, Next from page 1 asks for page 2; tile 4 carries aid 5 because the records
  // were numbered i + 1.
  grid_->sltChangeBtnNum(3);
  grid_->Pager()->NextButton()->click();
  EXPECT_EQ(std::vector<int>{2}, pages);
  grid_->Tile(4)->click();
  ASSERT_EQ(1u, opened.size());
  EXPECT_EQ(5, opened[0].aid);
}

TEST_F(TilesTest, ARelativeCoverIsFetchedFromTheImageServerAndCached) {
  state().PutPicture("/pictures/covers/c1.png", PngBytes(Qt::red).toStdString());
  UiUploadedVideoPreview* tile = grid_->Tile(0);
  const qint64 before = CoverKey(tile);
  grid_->AddVideo(Record(7, "t", 0, QStringLiteral("/pictures/covers/c1.png")));
  // The download is asynchronous, so the test waits for the cover's cache key to change.
  ASSERT_TRUE(testutil::WaitUntil([&] { return CoverKey(tile) != before; }));
  // The cached copy is named by the file name alone, c1.png, directly in the cache folder.
  EXPECT_TRUE(QFile::exists(cache_ + "/c1.png"));
  EXPECT_EQ(1u, site_->RequestsTo("/pictures/covers/c1.png").size());
  EXPECT_EQ(QColor(Qt::red), tile->CoverLabel()->pixmap(Qt::ReturnByValue).toImage().pixelColor(80, 50));

  // Cached now: shown at once, nothing fetched.
  EXPECT_TRUE(WaitForTasks());
  grid_->ClearItems();
  grid_->AddVideo(Record(7, "t", 0, site_->HttpUrl("/pictures/covers/c1.png").c_str()));
  EXPECT_EQ(QColor(Qt::red), tile->CoverLabel()->pixmap(Qt::ReturnByValue).toImage().pixelColor(80, 50));
  testutil::PumpEvents();
  EXPECT_EQ(1u, PictureRequests());
}

TEST_F(TilesTest, AddressesThatNameNoFileFetchNothing) {
  // A bare name, a folder, an empty string and a parent reference each name no picture file, so
  // the cover must stay as it was and no request may go out.
  for (const char* cover : {"transparent.gif", "/pictures/", "", "/pictures/.."}) {
    grid_->ClearItems();
    const qint64 before = CoverKey(grid_->Tile(0));
    grid_->AddVideo(Record(7, "t", 0, QString::fromLatin1(cover)));
    EXPECT_EQ(before, CoverKey(grid_->Tile(0))) << cover;
  }
  EXPECT_TRUE(WaitForTasks());
  EXPECT_EQ(0u, PictureRequests());
}

TEST_F(TilesTest, AFailedDownloadClearsTheCoverAddress) {
  UiUploadedVideoPreview* tile = grid_->Tile(0);
  std::vector<PresentationInfo> opened;
  QObject::connect(grid_.get(), &UiUploadedWidget::sigEditInfo,
                   [&](const PresentationInfo& info) { opened.push_back(info); });
  grid_->AddVideo(Record(7, "t", 0, QStringLiteral("/pictures/missing.png")));
  // The failed fetch clears the record's cover address, so the click sends an empty cover and no
  // cache file is written.
  ASSERT_TRUE(testutil::WaitUntil([&] { return tile->Info().cover.isEmpty(); }));
  EXPECT_FALSE(QFile::exists(cache_ + "/missing.png"));
  tile->click();
  ASSERT_EQ(1u, opened.size());
  EXPECT_TRUE(opened[0].cover.isEmpty());
}

TEST_F(TilesTest, ALateCoverAnswerLeavesARefilledTileAlone) {
  // Archive A's cover is slow and then fails; meanwhile the tile shows B.
  gate().Hold("/pictures/slow.png");
  UiUploadedVideoPreview* tile = grid_->Tile(0);
  grid_->AddVideo(Record(1, "A", 0, QStringLiteral("/pictures/slow.png")));
  ASSERT_TRUE(testutil::WaitUntil([&] { return gate().Waiting("/pictures/slow.png") == 1; }));

  {
    // B's cover is written straight into the cache, so it shows at once without a request.
    QFile file(cache_ + "/b.png");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(PngBytes(Qt::blue));
  }
  grid_->ClearItems();
  grid_->AddVideo(Record(2, "B", 0, QStringLiteral("/pictures/b.png")));
  const qint64 shown = CoverKey(tile);
  ASSERT_EQ(QColor(Qt::blue), tile->CoverLabel()->pixmap(Qt::ReturnByValue).toImage().pixelColor(80, 50));

  // Releasing A's answer only now must change neither B's pixmap nor its cover address.
  gate().Open("/pictures/slow.png");
  EXPECT_TRUE(WaitForTasks());
  testutil::PumpEvents();
  EXPECT_EQ(shown, CoverKey(tile));
  EXPECT_EQ(QStringLiteral("/pictures/b.png"), tile->Info().cover);
}

TEST_F(TilesTest, APictureThatDoesNotDecodeLeavesTheLabelAsItWas) {
  testutil::ScopedLogFile log;
  UiPicLabel label;
  label.resize(160, 100);
  label.LoadCover(QStringLiteral(":/ID_DEFAULT_VIDEO"));
  const qint64 before = label.pixmap(Qt::ReturnByValue).cacheKey();
  const QString broken = cache_ + "/broken.png";
  {
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
  }
  // An undecodable file keeps the previous pixmap and writes "img is null" to the log.
  label.LoadCover(broken);
  EXPECT_EQ(before, label.pixmap(Qt::ReturnByValue).cacheKey());
  EXPECT_TRUE(log.Contains("img is null"));
}

// What a hostile image server sends as a cover: pictures that declare
// 60,000 x 60,000 pixels in a few hundred bytes, and an SVG named .png
// that draws a local file.
TEST_F(TilesTest, HostileCoversShowThePlaceholderAndCostNoMemory) {
  // The secret file lives in the test home; the watch fails a case if any cover load opens it.
  const QString secret = home_->Home() + "/secret.png";
  ASSERT_TRUE(testutil::WriteFileBytes(secret, PngBytes(Qt::red)));
  UiPicLabel placeholder;
  placeholder.resize(160, 100);
  placeholder.LoadCover(QStringLiteral(":/ID_DEFAULT_VIDEO"));
  const QImage expected = placeholder.pixmap(Qt::ReturnByValue).toImage();
  int n = 0;
  for (const testutil::HostilePicture& c : testutil::HostilePictures(secret)) {
    // Each picture gets its own path, so cached copies from earlier cases cannot answer later
    // ones.
    const std::string path = "/pictures/hostile" + std::to_string(++n) + ".png";
    state().PutPicture(path, c.bytes.toStdString());
    testutil::ScopedLogFile log;
    testutil::FileOpenWatch watch(secret);
    ASSERT_TRUE(watch.Armed());
    testutil::PeakMemory memory;
    grid_->ClearItems();
    UiUploadedVideoPreview* tile = grid_->Tile(0);
    // A tile that showed a cover before must not keep it either.
    tile->CoverLabel()->LoadCover(QStringLiteral(":/ID_ICON_REVIEW"));
    grid_->AddVideo(Record(7, "t", 0, QString::fromStdString(path)));
    ASSERT_TRUE(testutil::WaitUntil([&] { return log.Contains("picture refused"); })) << c.name;
    EXPECT_TRUE(WaitForTasks());
    testutil::PumpEvents();
    EXPECT_EQ(expected, tile->CoverLabel()->pixmap(Qt::ReturnByValue).toImage()) << c.name;
    // RiseKb is in kilobytes: the peak may rise by less than 64 * 1024 KB, that is 64 MB.
    EXPECT_LT(memory.RiseKb(), 64 * 1024) << c.name;
    EXPECT_FALSE(watch.Opened()) << c.name;

    // Cached now: the same again at once, from the file.
    grid_->ClearItems();
    tile->CoverLabel()->LoadCover(QStringLiteral(":/ID_ICON_REVIEW"));
    grid_->AddVideo(Record(7, "t", 0, QString::fromStdString(path)));
    EXPECT_EQ(expected, tile->CoverLabel()->pixmap(Qt::ReturnByValue).toImage()) << c.name;
    EXPECT_FALSE(watch.Opened()) << c.name;
  }
}

}  // namespace
