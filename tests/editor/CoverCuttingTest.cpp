// The cover cutter: the picture checks, fitting into the 370 x 231 box, the
// 16:10 crop frame and the cut result.
#include <QLabel>

#include <gtest/gtest.h>

#include "CoverTestSupport.h"
#include "editor/CoverShotWidget.h"
#include "editor/CutDialog.h"
#include "editor/UiPhotoShotDialog.h"
#include "editor/UiPixEditWidget.h"
#include "support/HostilePictures.h"

namespace cover_test {
namespace {

// Each test gets a fresh picture area; cutter_ is taken from it and is not deleted separately, and
// any dialogs left open are closed before the area goes.
class CoverCuttingTest : public CoverFixture {
 protected:
  // cutter_ can be initialised from area_ because area_ is declared first, and so is built first.
  CoverCuttingTest() : area_(new UiPhotoShotDialog), cutter_(area_->PixEditWidget()) {}
  ~CoverCuttingTest() override {
    CloseDialogs(area_);
    delete area_;
  }
  CutDialog* Frame() const { return cutter_->Mask()->Frame(); }
  // A picture of that size loaded into the cutter.
  void Load(int width, int height) {
    // A failed ASSERT here ends only this helper, not the calling test.
    ASSERT_TRUE(cutter_->LoadPicture(
        Picture(QStringLiteral("p%1x%2.png").arg(width).arg(height), width, height)));
  }

  UiPhotoShotDialog* area_;
  UiPixEditWidget* cutter_;
};

// Expected places, traced: 900 x 600 scales to 900 * 231 / 600 = 346.5, kept as 346 and centred at
// (370 - 346) / 2 = 12; its largest 16:10 frame is 346 x 216 at y (231 - 216) / 2 = 7. 1000 x 500
// is bound by width at 370 x 185, y 23, with a frame 185 * 1.6 = 296 wide at x 37. 160 x 231
// already fits and is only centred.
TEST_F(CoverCuttingTest, FitsThePictureAndPlacesTheFirstFrame) {
  struct Case {
    int width, height;
    QRect picture;
    QRect frame;
  } const cases[] = {
      {160, 231, QRect(105, 0, 160, 231), QRect(105, 65, 160, 100)},
      {900, 600, QRect(12, 0, 346, 231), QRect(12, 7, 346, 216)},
      {1000, 500, QRect(0, 23, 370, 185), QRect(37, 23, 296, 185)},
      {1920, 1080, QRect(0, 11, 370, 208), QRect(19, 11, 332, 208)},
      {800, 500, QRect(0, 0, 369, 231), QRect(0, 0, 369, 230)},
      {370, 231, QRect(0, 0, 370, 231), QRect(0, 0, 369, 231)},
  };
  EXPECT_TRUE(cutter_->GetResult().isNull());
  // Before any load there is no result, and the mask spans the whole 370 x 231 box.
  EXPECT_EQ(cutter_->Mask()->geometry(), QRect(0, 0, 370, 231));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    // Made before each load so that it counts only that load's updates.
    Spy updated(cutter_, &UiPixEditWidget::sigUpdateResult);
    Load(c.width, c.height);
    EXPECT_EQ(updated.count(), 1);
    EXPECT_EQ(Frame()->ImageRect(), c.picture);
    EXPECT_EQ(Frame()->geometry(), c.frame);
    EXPECT_EQ(cutter_->DisplayedPicture().size(), c.picture.size());
    EXPECT_EQ(cutter_->PictureLabel()->pixmap(Qt::ReturnByValue).size(), c.picture.size());
    EXPECT_EQ(cutter_->GetResult().size(), c.frame.size());
    // The cut rect is in picture coordinates: for 900 x 600, (12, 7) minus (12, 0) gives (0, 7).
    EXPECT_EQ(Frame()->GetCutRect(), c.frame.translated(-c.picture.topLeft()));
  }
  EXPECT_TRUE(Dialogs(area_).empty());
}

TEST_F(CoverCuttingTest, RefusesFilesInTheOrderOfTheChecks) {
  const char kType[] = "please upload .png .jpg or .gif picture";
  const char kSize[] = "the pic too big, please select another one smaller than 5MB";
  const char kLoad[] = "load pix failed, pls re-select";
  const char kShape[] = "the picture too long or too wide, pls re-select";
  QByteArray png;
  {
    const QString small = Picture(QStringLiteral("small.png"), 400, 300);
    png = testutil::ReadFile(small);
  }
  // Pads the real PNG with zero bytes up to the given size; exact.png shows the padded content
  // still loads.
  auto padded = [&](qint64 size) { return png + QByteArray(static_cast<int>(size - png.size()), '\0'); };
  struct Case {
    QString path;
    const char* refusal;  // null: accepted
  } const cases[] = {
      {Picture(QStringLiteral("upper.PNG"), 400, 300), nullptr},
      {Picture(QStringLiteral("photo.JpG"), 400, 300), nullptr},
      {Picture(QStringLiteral("photo.jpeg"), 400, 300), kType},
      {Picture(QStringLiteral("photo.bmp"), 400, 300), kType},
      {Picture(QStringLiteral("no_suffix"), 400, 300), kType},
      {File(QStringLiteral("exact.png"), padded(5242880)), nullptr},
      {File(QStringLiteral("over.png"), padded(5242881)), kSize},
      // Too big is told before the type of the content is looked at.
      {File(QStringLiteral("over_text.png"), QByteArray(5242881, 'x')), kSize},
      {File(QStringLiteral("text.png"), "not a picture at all"), kLoad},
      // A few hundred bytes that declare 60,000 x 60,000 pixels are too big
      // as well, before any of it is decoded.
      {File(QStringLiteral("huge.png"), testutil::PngDeclaring(60000, 60000)), kSize},
      {File(QStringLiteral("huge.jpg"), testutil::JpegDeclaring(60000, 60000)), kSize},
      {File(QStringLiteral("empty.png"), QByteArray()), kLoad},
      {files_.filePath(QStringLiteral("missing.png")), kLoad},
      {Picture(QStringLiteral("wide.png"), 370, 99), kShape},
      {Picture(QStringLiteral("tall.png"), 159, 231), kShape},
      {Picture(QStringLiteral("strip.png"), 2000, 300), "the picture is too wide"},
      {Picture(QStringLiteral("pole.png"), 400, 1000), "the picture is too long"},
  };
  int type_refusals = 0;
  int size_refusals = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    // A refusal keeps the picture and frame loaded before it.
    Load(900, 600);
    // Moving the frame off its first place shows that a refusal keeps the frame where the user
    // left it, not where a new load would put it.
    Hover(Frame(), 80, 50);
    Drag(Frame(), 80, 50, {QPoint(-5, -3)});
    const QRect frame = Frame()->geometry();
    const QImage result = cutter_->GetResult().toImage();

    Spy updated(cutter_, &UiPixEditWidget::sigUpdateResult);
    const bool accepted = cutter_->LoadPicture(c.path);
    const std::vector<UiConfirmDialog*> dialogs = Dialogs(area_);
    if (!c.refusal) {
      EXPECT_TRUE(accepted);
      EXPECT_TRUE(dialogs.empty());
      EXPECT_EQ(updated.count(), 1);
      continue;
    }
    EXPECT_FALSE(accepted);
    EXPECT_EQ(updated.count(), 0);
    EXPECT_EQ(Frame()->geometry(), frame);
    // The place of the 900 x 600 picture in the box.
    EXPECT_EQ(Frame()->ImageRect(), QRect(12, 0, 346, 231));
    EXPECT_EQ(cutter_->GetResult().toImage(), result);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0]->MessageLabel()->text(), QString::fromLatin1(c.refusal));
    EXPECT_TRUE(dialogs[0]->isVisible());
    // The type refusal covers the whole picture area, the others the cutter.
    EXPECT_EQ(dialogs[0]->parentWidget(), c.refusal == kType ? static_cast<QWidget*>(area_) : cutter_);
    // Comparing pointers is enough: the cases hold these very arrays.
    if (c.refusal == kType) ++type_refusals;
    if (c.refusal == kSize) ++size_refusals;
    // Each case must see only its own dialog.
    CloseDialogs(area_);
  }
  // Each counted refusal must have sent one report.
  EXPECT_TRUE(WaitForReport("uploadtool_pic_file_type_tip_show", type_refusals));
  EXPECT_TRUE(WaitForReport("uploadtool_pic_file_size_tip_show", size_refusals));
}

// Both byte sets are saved as huge.png, so the suffix check passes and the refusal comes from the
// declared size. Decoding 60000 x 60000 pixels at 4 bytes each would need 14.4 billion bytes, far
// over the 64 * 1024 KB allowed.
TEST_F(CoverCuttingTest, AHugeDeclaredPictureCostsNoMemory) {
  for (const QByteArray& bytes :
       {testutil::PngDeclaring(60000, 60000), testutil::JpegDeclaring(60000, 60000)}) {
    const QString path = File(QStringLiteral("huge.png"), bytes);
    testutil::PeakMemory memory;
    EXPECT_FALSE(cutter_->LoadPicture(path));
    EXPECT_LT(memory.RiseKb(), 64 * 1024);
    CloseDialogs(area_);
  }
}

// The frame is 160 x 100, so (159, 99) is its bottom-right pixel. Points up to 5 pixels from a
// corner on both axes show a diagonal grip, and (6, 6) already shows the move cursor. The middles
// of the sides give no edge grip.
TEST_F(CoverCuttingTest, CursorShowsTheGripNearEdgesAndCorners) {
  Load(900, 600);
  Frame()->setGeometry(100, 50, 160, 100);
  struct Case {
    int x, y;
    Qt::CursorShape shape;
  } const cases[] = {
      {0, 0, Qt::SizeFDiagCursor},     {5, 5, Qt::SizeFDiagCursor},
      {159, 99, Qt::SizeFDiagCursor},  {154, 94, Qt::SizeFDiagCursor},
      {159, 0, Qt::SizeBDiagCursor},   {0, 99, Qt::SizeBDiagCursor},
      {6, 6, Qt::SizeAllCursor},       {0, 50, Qt::SizeAllCursor},
      {80, 99, Qt::SizeAllCursor},     {80, 50, Qt::SizeAllCursor},
  };
  for (const Case& c : cases) {
    Hover(Frame(), c.x, c.y);
    EXPECT_EQ(Frame()->cursor().shape(), c.shape) << c.x << "," << c.y;
  }
}

// Every case starts from (100, 50, 160, 100), and the refused ones end there. Width 121 is allowed
// while 120 is refused, and grabbing a side alone does nothing.
TEST_F(CoverCuttingTest, CornerDragsResizeAt16To10WithinThePicture) {
  Load(370, 231);  // the picture fills the box at (0, 0)
  struct Case {
    const char* name;
    QPoint grip;  // in the frame, which starts at (100, 50, 160, 100)
    std::vector<QPoint> steps;
    QRect frame;
  } const cases[] = {
      {"bottom-right grows", {159, 99}, {{20, 0}}, QRect(QPoint(100, 50), QPoint(279, 161))},
      {"bottom-right in steps", {159, 99}, {{5, 0}, {10, 3}, {20, 0}},
       QRect(QPoint(100, 50), QPoint(279, 161))},
      {"top-left grows", {0, 0}, {{-20, -10}}, QRect(QPoint(80, 37), QPoint(259, 149))},
      {"top-right grows", {159, 0}, {{20, 0}}, QRect(QPoint(100, 37), QPoint(279, 149))},
      {"bottom-left grows", {0, 99}, {{-20, 0}}, QRect(QPoint(80, 50), QPoint(259, 161))},
      {"shrinks to 121 wide", {159, 99}, {{-39, 0}}, QRect(QPoint(100, 50), QPoint(220, 125))},
      {"120 wide is refused", {159, 99}, {{-40, 0}}, QRect(100, 50, 160, 100)},
      {"top corner too low is refused", {0, 0}, {{-5, 30}}, QRect(100, 50, 160, 100)},
      {"leaving the picture is refused", {0, 0}, {{-120, 0}}, QRect(100, 50, 160, 100)},
      {"beyond the bottom is refused", {159, 99}, {{200, 0}}, QRect(100, 50, 160, 100)},
      {"a side alone neither moves nor resizes", {0, 50}, {{30, 10}}, QRect(100, 50, 160, 100)},
      {"the middle moves", {80, 50}, {{30, 10}}, QRect(130, 60, 160, 100)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Frame()->setGeometry(100, 50, 160, 100);
    Spy updated(Frame(), &CutDialog::sigUpdateResult);
    Drag(Frame(), c.grip.x(), c.grip.y(), c.steps);
    EXPECT_EQ(Frame()->geometry(), c.frame);
    // One update per move step plus one more, even when every step was refused.
    EXPECT_EQ(updated.count(), static_cast<int>(c.steps.size()) + 1);
    EXPECT_EQ(cutter_->GetResult().size(), c.frame.size());
  }
}

// Reports arrive asynchronously: a marker added last is awaited, then events are pumped for a
// while, so a late third resize report would still be counted.
TEST_F(CoverCuttingTest, ACornerDragReportsOnceWhateverItsMoves) {
  Load(370, 231);
  Frame()->setGeometry(100, 50, 160, 100);
  // Refused moves count as well.
  Drag(Frame(), 159, 99, {{5, 0}, {-50, 0}, {10, 0}, {400, 0}, {15, 0}});
  ASSERT_TRUE(WaitForReport("uploadtool_arc_edit_cover_resize_click"));
  Drag(Frame(), 80, 50, {{1, 1}, {2, 2}});  // a move is no resize
  Drag(Frame(), 0, 0, {{-3, 0}, {-6, 0}});
  ASSERT_TRUE(WaitForReport("uploadtool_arc_edit_cover_resize_click", 2));
  ReportService::GetInstance()->AddRecord("cover_test_marker", "");
  ASSERT_TRUE(WaitForReport("cover_test_marker"));
  testutil::PumpEvents(std::chrono::milliseconds(100));
  EXPECT_EQ(ReportCount("uploadtool_arc_edit_cover_resize_click"), 2);
}

// The 160 x 100 frame lies inside a picture at (0, 11), 370 x 208, so its farthest place is (370 -
// 160, 11 + 208 - 100) = (210, 119). Each axis is clamped on its own, so the last drag changes
// only y.
TEST_F(CoverCuttingTest, MovingStopsFlushWithThePictureEdges) {
  Load(1920, 1080);  // placed at (0, 11), 370 x 208
  Frame()->setGeometry(100, 50, 160, 100);
  Drag(Frame(), 80, 50, {{500, 500}});
  EXPECT_EQ(Frame()->geometry(), QRect(210, 119, 160, 100));
  Drag(Frame(), 80, 50, {{500, 500}, {-500, -500}});
  EXPECT_EQ(Frame()->geometry(), QRect(0, 11, 160, 100));
  Drag(Frame(), 80, 50, {{-1, 3}});
  EXPECT_EQ(Frame()->geometry(), QRect(0, 14, 160, 100));
}

TEST_F(CoverCuttingTest, TheResultIsTheDisplayedPictureUnderTheFrame) {
  // Shown unscaled at (0, 23): the result is the file's own pixels.
  const QImage source = CodedImage(370, 185);
  ASSERT_TRUE(cutter_->LoadPicture(Picture(QStringLiteral("coded.png"), 370, 185)));
  // 185 * 1.6 = 296 wide, centred at x 37; a drag to the right stops at 370 - 296 = 74.
  ASSERT_EQ(Frame()->geometry(), QRect(37, 23, 296, 185));
  auto result = [&] { return cutter_->GetResult().toImage().convertToFormat(QImage::Format_RGB32); };
  EXPECT_EQ(result(), source.copy(37, 0, 296, 185));
  Drag(Frame(), 100, 100, {{500, 0}});
  ASSERT_EQ(Frame()->geometry(), QRect(74, 23, 296, 185));
  EXPECT_EQ(result(), source.copy(74, 0, 296, 185));
}

TEST_F(CoverCuttingTest, AFrameFlushRightCutsTheFullWidthOfA16To9Picture) {
  // Red grows from left to right across the picture.
  QImage gradient(1920, 1080, QImage::Format_RGB32);
  for (int x = 0; x < 1920; ++x) {
    const QRgb color = qRgb(x * 255 / 1919, 128, 0);
    for (int y = 0; y < 1080; ++y) gradient.setPixel(x, y, color);
  }
  const QString path = files_.filePath(QStringLiteral("wide.png"));
  ASSERT_TRUE(gradient.save(path, "PNG"));
  ASSERT_TRUE(cutter_->LoadPicture(path));
  Drag(Frame(), 100, 100, {{500, 0}});
  // 332 x 208 flush right: 370 - 332 = 38.
  ASSERT_EQ(Frame()->geometry(), QRect(38, 11, 332, 208));
  const QImage result = cutter_->GetResult().toImage();
  ASSERT_EQ(result.size(), QSize(332, 208));
  EXPECT_EQ(result, cutter_->DisplayedPicture().copy(38, 0, 332, 208).toImage());
  // A red of at least 250 needs x * 255 / 1919 >= 250, i.e. a source column of 1882 or later, so
  // the cut reaches the picture's right edge; alpha 255 shows there is no transparent padding.
  for (int y : {0, 100, 207}) {
    EXPECT_EQ(qAlpha(result.pixel(331, y)), 255) << y;
    EXPECT_GE(qRed(result.pixel(331, y)), 250) << y;
  }
}

}  // namespace
}  // namespace cover_test
