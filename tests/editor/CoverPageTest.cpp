// The cover page of the archive editor: choosing a picture, the reselect
// button, the rounded preview and saving the cut cover into the cover cache.
#include <QBitmap>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <memory>

#include "CoverTestSupport.h"
#include "SubmitReceiver.h"
#include "editor/UiAddPixWidget.h"
#include "editor/UiEditArchive.h"
#include "editor/UiEditDetailInfo.h"
#include "editor/UiEditCoverInfo.h"
#include "editor/UiPhotoShotDialog.h"
#include "editor/UiPixEditWidget.h"
#include "foundation/ArchiveStore.h"
#include "foundation/DBHelper.h"
#include "foundation/LoggedOutFlag.h"

namespace cover_test {
namespace {

// Stands for the editor window around the page.
using FakeEditor = QWidget;

// Puts the page into a plain 630 x 615 window shown as the editor. Tests that reach the database
// replace the store singletons. The destructor destroys them again and sets LoggedOutFlag back to
// true, so the next test starts logged out.
class CoverPageTest : public CoverFixture {
 protected:
  CoverPageTest() {
    editor_ = std::make_unique<FakeEditor>();
    editor_->resize(630, 615);
    auto* container = new QWidget(editor_.get());
    container->setGeometry(0, 0, 630, 615);
    page_ = new UiEditCoverInfo(container);
    // Shown so that isVisible reports the widgets' own state; under a hidden window it would
    // always be false.
    editor_->show();
  }
  ~CoverPageTest() override {
    CloseDialogs(editor_.get());
    if (database_) {
      Singleton<ArchiveStore>::Destroy();
      Singleton<DBHelper>::Destroy();
      LoggedOutFlag = true;
    }
  }

  // Logs in with the user's database behind the archive store.
  void LogInWithDatabase() {
    LogIn();
    LoggedOutFlag = false;
    // Destroying both singletons makes the next use build them anew after the login, with
    // LoggedOutFlag already cleared.
    Singleton<ArchiveStore>::Destroy();
    Singleton<DBHelper>::Destroy();
    database_ = true;
  }
  static ArchiveStore* store() { return ArchiveStore::GetInstance(); }

  UiPhotoShotDialog* Area() const { return page_->PictureArea(); }
  QStackedWidget* Stack() const { return Area()->PictureStack(); }
  // Cuts a cover out of a fresh picture, as if the user chose it.
  void CutCover(int width = 900, int height = 600) {
    const QString path = Picture(QStringLiteral("chosen.png"), width, height);
    // The chooser answers in place of the file dialog with the fresh picture's path.
    ScopedChooser chooser([&](QWidget*, const QString&, const QString&, const QString&) { return path; });
    Area()->AddPixWidget()->AddButton()->click();
    // Index 1 is the cutter; 0 holds the add button.
    ASSERT_EQ(Stack()->currentIndex(), 1);
  }

  // Blue on the left, green on the right, and far wider than the preview.
  static QImage Halves() {
    QImage halves(320, 50, QImage::Format_RGB32);
    halves.fill(Qt::green);
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 160; ++x) halves.setPixel(x, y, qRgb(0, 0, 255));
    return halves;
  }
  // Whether the 160 x 100 preview shows Halves() stretched over it.
  static bool ShowsHalves(const QImage& preview) {
    // Stretching 320 to 160 maps preview x 40 to source 80, which is blue, and x 120 to 240, which
    // is green; both points stay clear of the rounded corners.
    return preview.pixel(40, 90) == qRgb(0, 0, 255) && preview.pixel(120, 10) == qRgb(0, 255, 0);
  }

  std::unique_ptr<FakeEditor> editor_;
  UiEditCoverInfo* page_ = nullptr;
  bool database_ = false;
};

// Showing the reselect button, 16 pixels high at y 268, moves the submit and last-step buttons
// down by 16, from 288 to 304; hiding it moves them back.
TEST_F(CoverPageTest, LaysOutTheEmptyPage) {
  EXPECT_EQ(Area()->geometry(), QRect(0, 27, 800, 233));
  EXPECT_EQ(page_->ReselectButton()->geometry(), QRect(0, 268, 80, 16));
  EXPECT_FALSE(page_->ReselectButton()->isVisible());
  EXPECT_EQ(page_->SubmitButton()->geometry(), QRect(0, 288, 118, 36));
  EXPECT_EQ(page_->LastStepButton()->geometry(), QRect(139, 288, 118, 36));
  EXPECT_EQ(Stack()->geometry(), QRect(0, 0, 370, 231));
  EXPECT_EQ(Stack()->currentIndex(), 0);
  EXPECT_EQ(Area()->PreviewLabel()->geometry(), QRect(390, 0, 160, 100));
  EXPECT_EQ(Area()->AddPixWidget()->AddButton()->size(), QSize(370, 231));
  EXPECT_TRUE(Area()->HintArea()->isVisible());

  page_->sltShowReselect();
  EXPECT_TRUE(page_->ReselectButton()->isVisible());
  EXPECT_EQ(page_->SubmitButton()->pos(), QPoint(0, 304));
  EXPECT_EQ(page_->LastStepButton()->pos(), QPoint(139, 304));
  page_->sltHideReselect();
  EXPECT_FALSE(page_->ReselectButton()->isVisible());
  EXPECT_EQ(page_->SubmitButton()->pos(), QPoint(0, 288));
  EXPECT_EQ(page_->LastStepButton()->pos(), QPoint(139, 288));
}

// In the archive editor one click on "submit archive" is one submission: an
// incomplete archive gets one refusal, not one per connection.
TEST_F(CoverPageTest, OneClickInTheEditorSubmitsOnce) {
  // An archive with only a title is incomplete, so submitting it must be refused.
  LogInWithDatabase();
  ugcInfo archive;
  archive.title = "only a title";
  store()->AddUgcInfo(archive);
  ASSERT_GE(archive.id, 0);
  SubmitReceiver main_window;
  // QPointer turns null if the editor is destroyed, and deleting a null pointer does nothing.
  QPointer<UiEditArchive> editor = new UiEditArchive(&main_window);
  editor->LoadArchiveById(archive.id);
  editor->ShowWithMask();
  editor->CoverPage()->SubmitButton()->click();
  // Exactly one refusal appears for the incomplete archive, and nothing reaches the receiver.
  EXPECT_EQ(editor->findChildren<UiConfirmDialog*>().size(), 1u);
  EXPECT_TRUE(main_window.ids.empty());
  editor->CoverPage()->LastStepButton()->click();
  EXPECT_EQ(editor->CurrentPage(), static_cast<QWidget*>(editor->DetailPage()));
  CloseDialogs(editor);
  delete editor.data();
}

TEST_F(CoverPageTest, CancellingTheAddButtonsDialogOffersReselect) {
  Spy close_templates(page_, &UiEditCoverInfo::sigCloseTemplateDlg);
  QString caption, dir, filter;
  QWidget* parent = nullptr;
  // Records what the dialog is opened with, and cancels it by returning an empty path.
  ScopedChooser chooser([&](QWidget* p, const QString& c, const QString& d, const QString& f) {
    parent = p;
    caption = c;
    dir = d;
    filter = f;
    return QString();
  });
  Area()->AddPixWidget()->AddButton()->click();
  // The dialog opens over the picture area, with no start folder and the three allowed suffixes.
  EXPECT_EQ(parent, Area());
  EXPECT_EQ(caption, QStringLiteral("select png"));
  EXPECT_TRUE(dir.isEmpty());
  EXPECT_EQ(filter, QStringLiteral("Self-defined fils(*.png *.jpg *.gif)"));
  // Cancelling still sends sigCloseTemplateDlg once and offers reselect, while the add button
  // stays.
  EXPECT_EQ(close_templates.count(), 1);
  EXPECT_TRUE(page_->ReselectButton()->isVisible());
  EXPECT_EQ(Stack()->currentIndex(), 0);
  EXPECT_TRUE(Area()->AddPixWidget()->isVisible());
  ASSERT_TRUE(WaitForReport("uploadtool_arc_edit_cover_click"));
  // The first click is reported as a cover click, never as a retry.
  EXPECT_EQ(ReportCount("uploadtool_arc_edit_cover_retry_click"), 0);
}

TEST_F(CoverPageTest, ReselectHidesWhileChoosingAndShowsTheNewCover) {
  page_->sltShowReselect();
  Spy close_templates(page_, &UiEditCoverInfo::sigCloseTemplateDlg);
  const QString path = Picture(QStringLiteral("chosen.png"), 1000, 500);
  bool hidden_while_open = false;
  ScopedChooser chooser([&](QWidget*, const QString&, const QString&, const QString&) {
    // Read while the chooser is open, so it tells whether the reselect button was hidden during
    // the choice.
    hidden_while_open = !page_->ReselectButton()->isVisible();
    return path;
  });
  page_->ReselectButton()->click();
  EXPECT_TRUE(hidden_while_open);
  EXPECT_EQ(Stack()->currentIndex(), 1);
  EXPECT_TRUE(page_->ReselectButton()->isVisible());
  EXPECT_EQ(page_->SubmitButton()->pos(), QPoint(0, 304));
  EXPECT_GE(close_templates.count(), 1);
  EXPECT_FALSE(Area()->GetResult().isNull());
  // A choice made through reselect reports a retry and no plain cover click.
  ASSERT_TRUE(WaitForReport("uploadtool_arc_edit_cover_retry_click"));
  EXPECT_EQ(ReportCount("uploadtool_arc_edit_cover_click"), 0);

  // Back to the empty state.
  Area()->Reset();
  // Reset returns the stack, the result, the reselect button and the button positions to the empty
  // page.
  EXPECT_EQ(Stack()->currentIndex(), 0);
  EXPECT_TRUE(Area()->GetResult().isNull());
  EXPECT_FALSE(page_->ReselectButton()->isVisible());
  EXPECT_EQ(page_->SubmitButton()->pos(), QPoint(0, 288));
}

TEST_F(CoverPageTest, ARefusedChoiceKeepsTheAddButtonAndOffersReselect) {
  // A .png name passes the suffix check, so the refusal comes from loading.
  const QString path = File(QStringLiteral("text.png"), "no picture");
  ScopedChooser chooser([&](QWidget*, const QString&, const QString&, const QString&) { return path; });
  Area()->AddPixWidget()->AddButton()->click();
  EXPECT_EQ(Stack()->currentIndex(), 0);
  EXPECT_TRUE(page_->ReselectButton()->isVisible());
  // The refusal dialog is found under the editor window.
  ASSERT_EQ(Dialogs(editor_.get()).size(), 1u);
  EXPECT_TRUE(Area()->GetResult().isNull());
}

TEST_F(CoverPageTest, PreviewIsStretchedWithRoundedCorners) {
  QPixmap red(300, 50);
  red.fill(Qt::red);
  QLabel label;
  label.setFixedSize(160, 100);
  // A 300 x 50 picture is stretched to 160 x 100. The corner pixels are transparent, while points
  // in the middles of the edges stay opaque red, so the rounding touches only the corners.
  UiPhotoShotDialog::SetPreview(&label, red);
  ASSERT_FALSE(label.pixmap(Qt::ReturnByValue).isNull());
  const QImage shown = label.pixmap(Qt::ReturnByValue).toImage();
  ASSERT_EQ(shown.size(), QSize(160, 100));
  for (QPoint corner : {QPoint(0, 0), QPoint(159, 0), QPoint(0, 99), QPoint(159, 99)})
    EXPECT_EQ(qAlpha(shown.pixel(corner)), 0) << corner.x() << "," << corner.y();
  for (QPoint inside : {QPoint(5, 5), QPoint(154, 94), QPoint(80, 0), QPoint(0, 50), QPoint(80, 50)}) {
    EXPECT_EQ(qAlpha(shown.pixel(inside)), 255) << inside.x() << "," << inside.y();
    EXPECT_EQ(qRed(shown.pixel(inside)), 255);
  }
  // A null picture leaves the label as it was.
  UiPhotoShotDialog::SetPreview(&label, QPixmap());
  EXPECT_EQ(label.pixmap(Qt::ReturnByValue).toImage(), shown);
}

TEST_F(CoverPageTest, SetInfoShowsTheStoredCoverOrTheDefault) {
  const QImage halves = Halves();
  const QString stored = files_.filePath(QStringLiteral("stored.png"));
  ASSERT_TRUE(halves.save(stored, "PNG"));
  struct Case {
    std::string path;
    bool shown;
  } const cases[] = {
      {stored.toStdString(), true},
      {"", false},
      {files_.filePath(QStringLiteral("gone.png")).toStdString(), false},
      {File(QStringLiteral("broken.png"), "not a picture").toStdString(), false},
      {files_.path().toStdString(), false},  // a folder
  };
  QLabel default_cover;
  default_cover.setFixedSize(160, 100);
  // The default cover goes through the same SetPreview, so the comparison below is pixel for
  // pixel.
  UiPhotoShotDialog::SetPreview(&default_cover, QPixmap(QStringLiteral(":/ID_COVER")));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Reselect starts opposite to the expected result, so the check shows that SetInfo sets it
    // either way.
    page_->sltHideReselect();
    if (!c.shown) page_->sltShowReselect();
    ugcInfo info;
    info.cover_path = c.path;
    page_->SetInfo(info);
    EXPECT_EQ(page_->ReselectButton()->isVisible(), c.shown);
    // A stored cover only fills the preview; the stack stays on the add button.
    EXPECT_EQ(Stack()->currentIndex(), 0);
    const QImage preview = Area()->PreviewLabel()->pixmap(Qt::ReturnByValue).toImage();
    EXPECT_EQ(preview.size(), QSize(160, 100));
    if (c.shown) {
      // Stretched over the whole preview, not cut to its proportions.
      EXPECT_TRUE(ShowsHalves(preview));
    } else {
      EXPECT_EQ(preview, default_cover.pixmap(Qt::ReturnByValue).toImage());
    }
  }
}

// An archive on the site (opened from its details, or the local copy made
// when a part is added to it) has no cover file of its own but the site's
// cover address: the page shows that cover as the tiles cached it, and
// keeps cover_path empty, so the edit uploads no cover.
TEST_F(CoverPageTest, AnArchiveOnTheSiteShowsItsCachedCoverAndUploadsNone) {
  LogIn();
  // Cached covers are matched by the last part of the address: abc.jpg is found and
  // not-fetched.jpg is absent, while transparent.gif is cached yet still not shown.
  const QString cache = Profile::GetInstance()->GetCoverCacheDir();
  ASSERT_FALSE(cache.isEmpty());
  const QImage halves = Halves();
  // PNG data under a .jpg name is still shown.
  ASSERT_TRUE(halves.save(cache + QStringLiteral("/abc.jpg"), "PNG"));
  ASSERT_TRUE(halves.save(cache + QStringLiteral("/transparent.gif"), "PNG"));
  struct Case {
    const char* cover_url;
    bool shown;
  } const cases[] = {
      {"http://img.example.com/bfs/archive/abc.jpg", true},
      {"http://img.example.com/bfs/archive/not-fetched.jpg", false},
      {"http://img.example.com/transparent.gif", false},  // the site's "no cover"
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cover_url);
    ugcInfo info;
    info.aid = 990003;
    info.cover_url = c.cover_url;
    page_->SetInfo(info);
    EXPECT_EQ(page_->ReselectButton()->isVisible(), c.shown);
    const QImage preview = Area()->PreviewLabel()->pixmap(Qt::ReturnByValue).toImage();
    if (c.shown) {
      EXPECT_TRUE(ShowsHalves(preview));
    }
    page_->SaveCover(info);  // nothing was cut
    EXPECT_TRUE(info.cover_path.empty());
    // cover_url is handed on unchanged.
    EXPECT_EQ(info.cover_url, c.cover_url);
  }
}

// The old cover is deleted only when its path, with .. resolved, lies inside the cover cache or a
// folder under it. A sibling folder whose name merely starts with the cache's name does not count.
TEST_F(CoverPageTest, SavingWritesANewCoverAndDropsTheOldOneOfTheCache) {
  LogInWithDatabase();
  const QString cache = Profile::GetInstance()->GetCoverCacheDir();
  ASSERT_FALSE(cache.isEmpty());
  const QString outside_dir = files_.filePath(QStringLiteral("elsewhere"));
  ASSERT_TRUE(QDir().mkpath(outside_dir));
  ASSERT_TRUE(QDir().mkpath(cache + QStringLiteral("/sub")));
  enum class Old { kKept, kDeleted };
  struct Case {
    const char* name;
    QString previous;  // written before the save when not empty
    Old old;
  } const cases[] = {
      {"no previous cover", QString(), Old::kKept},
      {"previous in the cache", cache + QStringLiteral("/100.png"), Old::kDeleted},
      {"previous in a cache subfolder", cache + QStringLiteral("/sub/101.png"), Old::kDeleted},
      {"previous outside the cache", outside_dir + QStringLiteral("/mine.png"), Old::kKept},
      {"previous reached through ..", cache + QStringLiteral("/../LocalCoverCache.png"), Old::kKept},
      {"previous in a look-alike folder", cache + QStringLiteral("X/102.png"), Old::kKept},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case cuts a fresh picture, so every save has a result to write.
    CutCover();
    ugcInfo info;
    if (!c.previous.isEmpty()) {
      ASSERT_TRUE(QDir().mkpath(QFileInfo(c.previous).absolutePath()));
      QFile old(c.previous);
      ASSERT_TRUE(old.open(QIODevice::WriteOnly));
      old.write("OLD");
      old.close();
      info.cover_path = c.previous.toStdString();
    }
    page_->SaveCover(info);
    const QString saved = QString::fromStdString(info.cover_path);
    ASSERT_NE(saved, c.previous);
    // The new cover goes into the cache folder itself, not into a subfolder.
    EXPECT_EQ(QFileInfo(saved).absolutePath(), cache);
    EXPECT_TRUE(saved.endsWith(QLatin1String(".png")));
    // Owner-only, like the covers the client downloads.
    EXPECT_EQ(QFileInfo(saved).permissions() & 0x0777,
              QFileDevice::ReadUser | QFileDevice::WriteUser);
    QImage written;
    ASSERT_TRUE(written.load(saved, "PNG"));
    // Compared in RGB32, so only the colours count, not the format the PNG was read in.
    EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32),
              Area()->GetResult().toImage().convertToFormat(QImage::Format_RGB32));
    if (!c.previous.isEmpty()) {
      // The old file goes with the store's next save, not before.
      EXPECT_TRUE(QFile::exists(c.previous));
      // Deletion waits for SaveAll, when the database names the new file.
      store()->SaveAll();
      EXPECT_EQ(QFile::exists(c.previous), c.old == Old::kKept);
    }
    // Removed so that the next case's checks see only its own file.
    QFile::remove(saved);
  }
}

// save_cover does what the editor does, and stored_cover reloads the database as the next start
// would. At each step the test checks that the file the database names exists.
TEST_F(CoverPageTest, AStoredArchiveNamesAnExistingCoverWhetherOrNotTheStoreSavedBeforeACrash) {
  LogInWithDatabase();
  const QString old_cover = Profile::GetInstance()->GetCoverCacheDir() + QStringLiteral("/100.png");
  ASSERT_TRUE(CodedImage(40, 25).save(old_cover, "PNG"));
  ugcInfo archive;
  archive.title = "with a cover";
  archive.cover_path = old_cover.toStdString();
  store()->AddUgcInfo(archive);
  ASSERT_GE(archive.id, 0);
  // What the editor does when it collects its pages.
  auto save_cover = [&] {
    ugcInfo edited = store()->GetUgcInfo(archive.id);
    page_->SaveCover(edited);
    store()->ModifyUgcInfo(archive.id,
                           [&](ugcInfo& stored) { stored.cover_path = edited.cover_path; });
    return edited.cover_path;
  };
  auto stored_cover = [&] {
    // Reload reads only what SaveAll wrote, so an unsaved change is not seen.
    store()->Reload();  // what the next start reads
    return store()->GetUgcInfo(archive.id).cover_path;
  };
  CutCover();

  // A crash before the store's save: the database still names the old file.
  const std::string lost = save_cover();
  ASSERT_NE(lost, archive.cover_path);
  EXPECT_EQ(stored_cover(), archive.cover_path);
  // The old file is still there for the database to name.
  EXPECT_TRUE(QFile::exists(old_cover));

  // The save names the new file; only then the old one goes.
  const std::string saved = save_cover();
  EXPECT_TRUE(QFile::exists(old_cover));
  store()->SaveAll();
  EXPECT_FALSE(QFile::exists(old_cover));
  // After SaveAll the reload names the new file, which exists.
  EXPECT_EQ(stored_cover(), saved);
  EXPECT_TRUE(QFile::exists(QString::fromStdString(saved)));
}

// When SaveCover picks the very name the previous cover already has, it writes over that file
// instead of deleting it as the old cover.
TEST_F(CoverPageTest, ASaveInTheSameSecondOverwritesAndKeepsTheFile) {
  LogIn();
  CutCover();
  ugcInfo info;
  QString path;
  // The clock may turn between the two looks at it; then try again.
  for (int attempt = 0; attempt < 5; ++attempt) {
    path = Profile::GetInstance()->GetNewCoverPath();
    info.cover_path = path.toStdString();
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
    old.write("OLD");
    old.close();
    page_->SaveCover(info);
    // Same name: the case under test has come about.
    if (info.cover_path == path.toStdString()) break;
    QFile::remove(path);
    // Different names: remove both files and try again, up to five times in all.
    QFile::remove(QString::fromStdString(info.cover_path));
  }
  ASSERT_EQ(info.cover_path, path.toStdString());
  QImage written;
  ASSERT_TRUE(written.load(path, "PNG"));
  // The file holds the cut picture, not the three bytes written before it.
  EXPECT_EQ(written.size(), Area()->GetResult().size());
}

// The cases share one page, so from the second case on the page holds a cut picture.
TEST_F(CoverPageTest, NothingChangesWhenTheCoverCannotBeSaved) {
  const QString previous = File(QStringLiteral("previous.png"), "OLD");
  struct Case {
    const char* name;
    bool cut;
    bool logged_in;
    bool cache_is_a_file;
  } const cases[] = {
      {"no picture cut", false, true, false},
      {"nobody logged in", true, false, false},
      {"cache folder unwritable", true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.cut) CutCover();
    if (c.logged_in) {
      LogIn();
    } else {
      // Leaves no user logged in.
      Profile::GetInstance()->ClearCurrentMid();
    }
    QString cache;
    if (c.cache_is_a_file) {
      cache = home_.DataDir() + QStringLiteral("/77/LocalCoverCache");
      QDir(cache).removeRecursively();
      // The user's folder may not exist yet: nothing above needed it.
      ASSERT_TRUE(QDir().mkpath(QFileInfo(cache).path()));
      // A plain file stands where the cache folder should be, so the folder cannot be made.
      QFile blocker(cache);
      ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    ugcInfo info;
    info.cover_path = previous.toStdString();
    const ugcInfo before = info;
    page_->SaveCover(info);
    EXPECT_EQ(info.cover_path, before.cover_path);
    // The previous file keeps its bytes.
    EXPECT_EQ(testutil::ReadFile(previous), QByteArray("OLD"));
    // Removed so that later cases and tests can make the folder.
    if (c.cache_is_a_file) QFile::remove(cache);
  }
  // Without a cut picture a cover path naming a missing file stays too.
  ugcInfo missing;
  missing.cover_path = "/no/such/cover.png";
  // A page made on its own, with nothing cut, and freed at the end of the statement.
  std::make_unique<UiEditCoverInfo>()->SaveCover(missing);
  EXPECT_EQ(missing.cover_path, "/no/such/cover.png");
}

}  // namespace
}  // namespace cover_test

