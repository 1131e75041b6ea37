// The file row: what it shows for each upload state, its speed text, and
// its own retry timer.
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "ListsFixture.h"
#include "lists/PartProgressRouter.h"
#include "lists/UiUploadVideoItem.h"

namespace lists_test {
namespace {

// Zh passes an expected text through as UTF-8; Tr translates in the UiUploadVideoItem context, so
// the expectation matches whatever translation is loaded.
QString Zh(const char* text) { return QString::fromUtf8(text); }
QString Tr(const char* text) { return QCoreApplication::translate("UiUploadVideoItem", text); }

class UploadVideoItemTest : public ListsFixture {
 protected:
  void SetUp() override {
    ListsFixture::SetUp();
    archive_ = StoreArchive("archive");
    part_ = StorePart(archive_.id, "part one", 1);
    item_ = new UiUploadVideoItem(window_.get());
    item_->SetVideoInfo(part_);
  }

  // Writes both the part record and its upload state to the store, so the row sees the paused,
  // finished and state values on its next update.
  void SetPart(bool paused, bool finished, const std::string& state = kVideoLocalState) {
    videoInfo part = ArchiveStore::GetInstance()->GetVideoInfo(part_.upload.id);
    part.upload.paused = paused;
    part.upload.finished = finished;
    part.state = state;
    ArchiveStore::GetInstance()->UpdateVideoInfo(part_.upload.id, part);
    ArchiveStore::GetInstance()->SetUploadState(part_.upload.id, part.upload);
  }

  // Emits the window signal the rows listen to, addressed by the part's upload id.
  void Progress(int percent, const char* speed, bool failed, const char* remaining) {
    emit window_->sigUpdatePartInfo(part_.upload.id, percent, QString::fromUtf8(speed), failed,
                                    QString::fromUtf8(remaining));
  }

  void Fail() { Progress(10, "", true, ""); }

  ugcInfo archive_;
  videoInfo part_;
  UiUploadVideoItem* item_ = nullptr;
};

TEST_F(UploadVideoItemTest, ShowsIndexAndTitle) {
  EXPECT_EQ(item_->IndexLabel()->text(), "P1");
  EXPECT_EQ(item_->TitleLabel()->text(), "part one");
  EXPECT_EQ(item_->size(), QSize(795, 46));
  item_->SetIndex(3);
  EXPECT_EQ(item_->IndexLabel()->text(), "P3");
  EXPECT_EQ(ArchiveStore::GetInstance()->GetVideoInfo(part_.upload.id).index_order, 3);
}

TEST_F(UploadVideoItemTest, TitleIsPlainTextAndElided) {
  item_->SetTitle("<b>bold</b> & " + QString(80, QChar(0x6587)));
  EXPECT_EQ(item_->TitleLabel()->textFormat(), Qt::PlainText);
  EXPECT_TRUE(item_->TitleLabel()->text().startsWith("<b>bold</b> & "));
  EXPECT_TRUE(item_->TitleLabel()->text().endsWith(QChar(0x2026)));
  // Title() keeps the whole text, 14 characters of markup prefix plus 80, while only the label is
  // elided.
  EXPECT_EQ(item_->Title().size(), 14 + 80);
}

struct ProgressCase {
  const char* name;
  bool paused;
  int percent;
  bool failed;
  const char* status;  // empty: the status label is hidden
  const char* time;    // empty: the time label is hidden
  bool failure_shown;
};

class UploadVideoItemProgress : public UploadVideoItemTest,
                                public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(UploadVideoItemProgress, ShowsTheState) {
  const ProgressCase& c = GetParam();
  SetPart(c.paused, false);
  Progress(c.percent, "2MB/S", c.failed, "-00:01:23");
  EXPECT_EQ(item_->ProgressBar()->value(), c.percent);
  // At 100 percent the status is always the translated finished text, whatever the case gives.
  const QString status = c.percent == 100 ? Tr("upload finished") : Zh(c.status);
  // isVisibleTo(item_) judges visibility relative to the row, since the row itself is never shown.
  EXPECT_EQ(item_->StatusLabel()->isVisibleTo(item_), !status.isEmpty());
  if (!status.isEmpty()) { EXPECT_EQ(item_->StatusLabel()->text(), status); }
  EXPECT_EQ(item_->TimeLabel()->isVisibleTo(item_), *c.time != 0);
  if (*c.time) { EXPECT_EQ(item_->TimeLabel()->text(), Zh(c.time)); }
  // The failure label, waiting label and retry button show and hide together.
  EXPECT_EQ(item_->FailedLabel()->isVisibleTo(item_), c.failure_shown);
  EXPECT_EQ(item_->WaitingLabel()->isVisibleTo(item_), c.failure_shown);
  EXPECT_EQ(item_->RetryButton()->isVisibleTo(item_), c.failure_shown);
}

INSTANTIATE_TEST_SUITE_P(
    States, UploadVideoItemProgress,
    ::testing::Values(
        ProgressCase{"running", false, 45, false, "已完成45%， 2MB/S", "-00:01:23", false},
        ProgressCase{"paused", true, 45, false, "已完成45%， 暂停中...", "", false},
        ProgressCase{"failed", false, 45, true, "", "", true},
        ProgressCase{"finished", false, 100, false, "", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The shown speed is sampled: the first update's value stays through updates 2 to 5, and the sixth
// update brings in 7MB/S, which the seventh keeps.
TEST_F(UploadVideoItemTest, SpeedTextChangesEveryFifthUpdate) {
  const char* speeds[] = {"2MB/S", "3MB/S", "4MB/S", "5MB/S", "6MB/S", "7MB/S", "8MB/S"};
  const char* shown[] = {"2MB/S", "2MB/S", "2MB/S", "2MB/S", "2MB/S", "7MB/S", "7MB/S"};
  for (int i = 0; i < 7; ++i) {
    Progress(45, speeds[i], false, "-00:01:23");
    EXPECT_EQ(item_->StatusLabel()->text(), Zh("已完成45%， ") + shown[i]) << i;
  }
}

TEST_F(UploadVideoItemTest, IgnoresOtherParts) {
  // An id 100 past this part's belongs to no row here.
  emit window_->sigUpdatePartInfo(part_.upload.id + 100, 50, "1MB/S", false, "-00:00:10");
  emit window_->sigInitStat(part_.upload.id + 100, 50);
  EXPECT_EQ(item_->ProgressBar()->value(), 0);
  EXPECT_FALSE(item_->StatusLabel()->isVisibleTo(item_));
}

// Once the part is known to the server, no progress, status or failure shows and no retry timer is
// made.
TEST_F(UploadVideoItemTest, PartKnownToTheServerShowsNoProgress) {
  SetPart(false, false, "video_submitted");
  Progress(30, "1MB/S", false, "-00:00:10");
  EXPECT_FALSE(item_->ProgressBar()->isVisibleTo(item_));
  EXPECT_FALSE(item_->StatusLabel()->isVisibleTo(item_));
  emit window_->sigInitStat(part_.upload.id, 30);
  EXPECT_FALSE(item_->ProgressBar()->isVisibleTo(item_));
  Fail();
  EXPECT_FALSE(item_->FailedLabel()->isVisibleTo(item_));
  EXPECT_EQ(item_->RetryTimer(), nullptr);
}

// The time label stays hidden in all four cases; a paused and finished part leaves the status text
// untouched.
TEST_F(UploadVideoItemTest, InitialDisplay) {
  struct Case {
    bool paused, finished;
    const char* status;  // null: unchanged
  } cases[] = {{false, false, "已完成20%， 正在建立连接..."},
               {false, true, nullptr},
               {true, false, "已完成20%， 暂停中..."},
               {true, true, nullptr}};
  for (const Case& c : cases) {
    item_->StatusLabel()->setText("before");
    SetPart(c.paused, c.finished);
    emit window_->sigInitStat(part_.upload.id, 20);
    EXPECT_EQ(item_->ProgressBar()->value(), 20);
    EXPECT_FALSE(item_->TimeLabel()->isVisibleTo(item_));
    if (c.status) { EXPECT_EQ(item_->StatusLabel()->text(), Zh(c.status)); }
    if (!c.paused && c.finished) { EXPECT_EQ(item_->StatusLabel()->text(), Tr("upload finished")); }
    if (c.paused && c.finished) { EXPECT_EQ(item_->StatusLabel()->text(), "before"); }
  }
}

TEST_F(UploadVideoItemTest, RetriesOnAGrowingIntervalThenGivesUp) {
  // The interval starts at kFirstRetryMs, 30000 ms, and doubles on each failure: the twelfth is
  // 30000 * 2^11 = 61440000.
  int expected = UiUploadVideoItem::kFirstRetryMs;
  for (int failure = 1; failure <= 12; ++failure) {
    Fail();
    ASSERT_NE(item_->RetryTimer(), nullptr);
    EXPECT_TRUE(item_->RetryTimer()->isActive()) << failure;
    EXPECT_EQ(item_->RetryTimer()->interval(), expected) << failure;
    expected *= 2;
  }
  EXPECT_EQ(item_->RetryTimer()->interval(), 61440000);
  // From the thirteenth failure on the timer stays stopped and the interval stays at kLastRetryMs.
  Fail();  // the thirteenth
  EXPECT_FALSE(item_->RetryTimer()->isActive());
  EXPECT_EQ(item_->RetryInterval(), UiUploadVideoItem::kLastRetryMs);
  Fail();
  EXPECT_FALSE(item_->RetryTimer()->isActive());
}

TEST_F(UploadVideoItemTest, TimerAsksTheWindowToContinueTheFile) {
  Fail();
  // Invoking the timer's timeout signal directly runs the retry without waiting; the row then asks
  // the window to start this part, as the retry button does.
  ASSERT_TRUE(QMetaObject::invokeMethod(item_->RetryTimer(), "timeout"));
  ASSERT_EQ(window_->started.size(), 1u);
  EXPECT_EQ(window_->started[0], part_.upload.id);
  item_->RetryButton()->click();
  EXPECT_EQ(window_->started.size(), 2u);
}

TEST_F(UploadVideoItemTest, SuccessResetsTheInterval) {
  Fail();
  Fail();
  // Two failures give 60000; a progress update without failure stops the timer and hides the
  // failure, and the next failure starts again from 30000.
  EXPECT_EQ(item_->RetryTimer()->interval(), 60000);
  Progress(12, "1MB/S", false, "-00:00:10");
  EXPECT_FALSE(item_->RetryTimer()->isActive());
  EXPECT_FALSE(item_->FailedLabel()->isVisibleTo(item_));
  Fail();
  EXPECT_EQ(item_->RetryTimer()->interval(), 30000);
  EXPECT_TRUE(item_->RetryTimer()->isActive());
}

// A finished file whose adding to the site archive failed retries; once
// the site has it, the row retries no more and shows no failure.
TEST_F(UploadVideoItemTest, PartTheSiteAddedAfterAFailureRetriesNoMore) {
  SetPart(false, true);
  // A finished part reporting failure still retries until the store marks it added to the site.
  Progress(100, "", true, "");
  ASSERT_TRUE(item_->RetryTimer()->isActive());
  SetPart(false, true, kVideoAddedState);
  Progress(100, "", false, "");
  EXPECT_FALSE(item_->RetryTimer()->isActive());
  EXPECT_FALSE(item_->FailedLabel()->isVisibleTo(item_));
}

TEST_F(UploadVideoItemTest, DeletedRowLeavesNoTimer) {
  Fail();
  // QPointer turns null when the QTimer is destroyed, so this checks that closing the row and
  // flushing destroys its timer.
  QPointer<QTimer> timer = item_->RetryTimer();
  ASSERT_TRUE(timer);
  item_->close();
  Flush();
  EXPECT_TRUE(timer.isNull());
}

TEST_F(UploadVideoItemTest, PinnedRowStaysHighlighted) {
  item_->SetPinned(true);
  // While pinned, a Leave event does not drop the highlight; unpinning does.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(item_, &leave);
  EXPECT_TRUE(item_->IsHovered());
  item_->SetPinned(false);
  EXPECT_FALSE(item_->IsHovered());
}

// The window's per-part signals reach the rows of that part and no other,
// follow a row that is given another part, and forget a row that is gone.
TEST_F(UploadVideoItemTest, ProgressReachesOnlyTheRowsOfItsPart) {
  const videoInfo other = StorePart(archive_.id, "part two", 2);
  auto* other_item = new UiUploadVideoItem(window_.get());
  other_item->SetVideoInfo(other);
  auto* same_item = new UiUploadVideoItem(window_.get());
  same_item->SetVideoInfo(part_);
  // One router per window: For returns the same object every time and counts all three rows.
  auto* router = PartProgressRouter::For(window_.get());
  ASSERT_NE(router, nullptr);
  EXPECT_EQ(PartProgressRouter::For(window_.get()), router);  // one per window
  EXPECT_EQ(router->RowCount(), 3);

  emit window_->sigInitStat(part_.upload.id, 40);
  EXPECT_EQ(item_->ProgressBar()->value(), 40);
  EXPECT_EQ(same_item->ProgressBar()->value(), 40);
  EXPECT_EQ(other_item->ProgressBar()->value(), 0);
  Progress(100, "", false, "");
  EXPECT_EQ(item_->ProgressBar()->value(), 100);
  EXPECT_EQ(item_->StatusLabel()->text(), Tr("upload finished"));
  EXPECT_EQ(other_item->ProgressBar()->value(), 0);
  EXPECT_TRUE(other_item->StatusLabel()->text().isEmpty());

  // Given the other part, the row follows that part only.
  same_item->SetVideoInfo(other);
  // After SetVideoInfo(other) the row no longer takes this part's updates and keeps 100.
  emit window_->sigInitStat(part_.upload.id, 7);
  EXPECT_EQ(same_item->ProgressBar()->value(), 100);
  emit window_->sigInitStat(other.upload.id, 60);
  EXPECT_EQ(same_item->ProgressBar()->value(), 60);
  EXPECT_EQ(other_item->ProgressBar()->value(), 60);

  item_->close();
  delete other_item;
  Flush();
  // Closing item_ and deleting other_item removes both from the router, so only same_item remains,
  // and this part's signal reaches no row.
  EXPECT_EQ(router->RowCount(), 1);
  emit window_->sigInitStat(part_.upload.id, 80);  // nobody left for it
  emit window_->sigUpdatePartInfo(other.upload.id, 90, QString(), false, QString());
  EXPECT_EQ(same_item->ProgressBar()->value(), 90);
}

}  // namespace
}  // namespace lists_test
