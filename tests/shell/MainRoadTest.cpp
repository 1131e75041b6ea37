// The main road of a new user, in-process against the stand-in site: log in
// through the dialog, choose a file, watch it upload, fill the editor through
// its widgets with a cover cut from a picture, submit, find the archive on
// the submitted page and see its review result pop up.
#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTextEdit>

#include <gtest/gtest.h>

#include "MainWindowEnv.h"
#include "editor/UiAddPixWidget.h"
#include "editor/UiEditArchive.h"
#include "editor/UiEditBaseInfo.h"
#include "editor/UiEditCoverInfo.h"
#include "editor/UiEditDetailInfo.h"
#include "editor/UiLabelInputLayout.h"
#include "editor/UiLabelWidget.h"
#include "editor/UiPartionDialog.h"
#include "editor/UiPartionListItem.h"
#include "editor/UiPhotoShotDialog.h"
#include "fakesite/FakeAccountRoutes.h"
#include "fakesite/FakeArchiveState.h"
#include "fakesite/FakeUploads.h"
#include "foundation/ArchiveStore.h"
#include "foundation/LoggedOutFlag.h"
#include "foundation/Profile.h"
#include "lists/UiFunctionWidget.h"
#include "lists/UiUploadedPanel.h"
#include "lists/UiUploadedVideoPreview.h"
#include "lists/UiUploadedWidget.h"
#include "lists/UiUploadingPanel.h"
#include "lists/UiUploadingVideoWidget.h"
#include "server/endpoints/MonitorArchiveStateTask.h"
#include "widgets/CustomLineEdit.h"
#include "widgets/FileChooser.h"
#include "widgets/UiExtendLineEdit.h"
#include "widgets/UiExtendTextEdit.h"
#include "shell/UiLoginDialog.h"
#include "shell/UiMainWindow.h"

namespace {

// Adds helpers to the shared main-window fixture that put a real video and picture on disk and
// drive widgets with synthetic mouse and key events, so the road passes through the same event
// handlers a user would.
class MainRoadTest : public MainWindowTest {
 protected:
  void TearDown() override {
    // Restores a chooser handler that returns an empty path, so the test's lambda, which captures
    // locals of the test body by reference, is not left behind. This runs before the base TearDown
    // destroys the window.
    FileChooser::SetHandlerForTesting(
        [](QWidget*, const QString&, const QString&, const QString&) { return QString(); });
    MainWindowTest::TearDown();
  }

  // A file of random bytes (not a multiple of a block) and its MD5.
  QString MakeRandomVideo(const QString& name, int size, std::string* md5) {
    // With size 0 the base helper only creates the directory and an empty file; the real bytes are
    // written below.
    const QString path = MakeVideo(name, 0);
    QByteArray bytes(size, '\0');
    // Each byte is i*7919 plus the 4 KiB block index, kept to the low 8 bits. For example, i=4097
    // gives (32444143+1)&0xff = 240. A lost, doubled or misplaced chunk therefore changes the
    // site's MD5.
    for (int i = 0; i < size; ++i) bytes[i] = static_cast<char>((static_cast<unsigned>(i) * 7919u + static_cast<unsigned>(i) / 4096u) & 0xffu);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    *md5 = QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toStdString();
    return path;
  }

  QString MakePicture() {
    // An orange picture with a purple rectangle, so a crop is not one flat colour and the
    // pixel-for-pixel comparisons below mean something.
    QImage picture(1280, 720, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.fillRect(picture.rect(), QColor(250, 160, 40));
    painter.fillRect(QRect(300, 150, 500, 300), QColor(120, 30, 140));
    // The painter must end before save, since it is still painting on the image.
    painter.end();
    const QString path = home_->Home() + QStringLiteral("/picture.png");
    EXPECT_TRUE(picture.save(path, "PNG"));
    return path;
  }

  // Sends only a press at (5,5) in widget coordinates, with no release.
  static void Press(QWidget* widget) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
  }

  static void TypeTag(UiLabelInputLayout* input, const QString& tag) {
    for (QChar c : tag) {
      // The key code is always Key_A; only the event text carries the character.
      QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString(c));
      QApplication::sendEvent(input, &key);
    }
    // Return ends the tag; the add request later expects the two tags as holiday,sea.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(input, &enter);
  }
};

TEST_F(MainRoadTest, LoginUploadEditSubmitAndReview) {
  // Keeps the state monitor running for this test, because its last step needs a poll. Window()
  // reads this flag only when it first creates the window.
  quit_monitor_ = false;
  UiMainWindow* window = Window();
  window->show();
  // While the window lives, one task (its monitor) may remain, so this waits until at most one is
  // left.
  ASSERT_TRUE(WaitForTasks());  // the first requests: nobody is logged in yet
  EXPECT_TRUE(LoggedOutFlag);

  // Log in through the dialog.
  window->sltLogin();
  UiLoginDialog* login = window->LoginDialog();
  ASSERT_NE(login, nullptr);
  ASSERT_TRUE(login->isVisible());
  login->AccountEdit()->setText(QString::fromLatin1(FakeAccounts::kDemoName));
  login->PasswordEdit()->setText(QString::fromLatin1(FakeAccounts::kDemoPassword));
  login->LoginButton()->click();
  // Both the flag and the dialog change asynchronously after the click, so both are awaited.
  ASSERT_TRUE(testutil::WaitUntil([&] { return !LoggedOutFlag && !login->isVisible(); }));
  EXPECT_EQ(Profile::GetInstance()->GetCurrentMid(), FakeAccounts::kDemoMid);
  ASSERT_TRUE(WaitForTasks());

  // Choose a file: it is stored, listed and uploaded; the site's copy is the file.
  std::string file_md5;
  // 3*1048576+4321 = 3150049 bytes, not a whole number of MiB, so the upload ends on a partial
  // piece.
  const QString video = MakeRandomVideo(QStringLiteral("road trip.mp4"), 3 * 1048576 + 4321,
                                        &file_md5);
  const QString picture = MakePicture();
  FileChooser::SetHandlerForTesting(
      [&](QWidget*, const QString&, const QString&, const QString& filter) {
        // An mp4 filter gets the video; any other filter gets the picture, which the cover step
        // asks for later.
        return filter.contains(QLatin1String("*.mp4")) ? video : picture;
      });
  window->FunctionBar()->AddButton()->click();
  ArchiveStore* store = ArchiveStore::GetInstance();
  // Adding a file creates exactly one archive; its store key is the archive id used below.
  ASSERT_EQ(store->GetAllUgcInfo().size(), 1u);
  const qint64 archive_id = store->GetAllUgcInfo().begin()->first;
  EXPECT_EQ(window->CurrentPage(), reinterpret_cast<QWidget*>(window->UploadingPanel()));
  ASSERT_EQ(window->UploadingPanel()->GetArchiveCount(), 1);
  FakeUploads& uploads = FakeUploads::Of(*site_);
  // Waits first on the site for one complete file, then on the store for the part's finished mark,
  // since the two are set at different times.
  ASSERT_TRUE(testutil::WaitUntil([&] { return uploads.CompleteFiles() == 1; }));
  const qint64 part_id = store->GetVideosOfUgc(archive_id).at(0).upload.id;
  ASSERT_TRUE(testutil::WaitUntil([&] { return store->GetVideoInfo(part_id).upload.finished; }));
  const std::string site_name = store->GetVideoInfo(part_id).upload.filename;
  EXPECT_EQ(uploads.Md5(site_name), file_md5);
  // An upload alone must not add the archive.
  EXPECT_EQ(Count("/api/archive/add"), 0);  // nothing filled in yet
  // Drops the cards shown so far, so the notice checks below only see cards from the submit.
  CloseDialogs();

  // Open the editor from the row and fill its three steps.
  const auto rows = window->UploadingPanel()->findChildren<UiUploadingVideoWidget*>();
  ASSERT_EQ(rows.size(), 1);
  rows[0]->EditButton()->click();
  const auto editors = window->findChildren<UiEditArchive*>();
  ASSERT_EQ(editors.size(), 1);
  UiEditArchive* editor = editors[0];
  ASSERT_TRUE(editor->isVisible());

  UiEditBaseInfo* base = editor->BasePage();
  base->DiyRadio()->click();
  ASSERT_FALSE(base->PartionButtons().isEmpty());
  base->PartionButtons()[0]->click();
  ASSERT_NE(base->PartionPopup(), nullptr);
  ASSERT_FALSE(base->PartionPopup()->Items().isEmpty());
  // The id is read before the press, because the base page must then report it and the add request
  // must carry it as typeid.
  const int type_id = base->PartionPopup()->Items()[0]->Id();
  Press(base->PartionPopup()->Items()[0]);
  EXPECT_EQ(base->TypeId(), type_id);
  base->NextButton()->click();
  ASSERT_EQ(editor->CurrentPage(), editor->DetailPage());

  UiEditDetailInfo* detail = editor->DetailPage();
  EXPECT_EQ(detail->TitleEdit()->Text(), QStringLiteral("road trip"));
  TypeTag(detail->TagBox()->Input(), QStringLiteral("holiday"));
  TypeTag(detail->TagBox()->Input(), QStringLiteral("sea"));
  detail->DescEdit()->Edit()->setPlainText(QStringLiteral("a day at the sea"));
  detail->NextButton()->click();
  ASSERT_EQ(editor->CurrentPage(), editor->CoverPage());

  UiPhotoShotDialog* area = editor->CoverPage()->PictureArea();
  // The add button goes through the chooser handler, which returns the PNG; stack index 1 is where
  // the picture is shown for cutting.
  area->AddPixWidget()->AddButton()->click();
  ASSERT_EQ(area->PictureStack()->currentIndex(), 1);
  // Converted to RGB32 so it compares equal with decoded PNGs whatever their stored pixel format.
  const QImage cut = area->GetResult().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(cut.isNull());
  editor->CoverPage()->SubmitButton()->click();

  // The cover goes up, then the archive is added and submitted.
  ASSERT_TRUE(WaitForTasks());
  ASSERT_EQ(Count("/api/archive/cover"), 1);
  ASSERT_EQ(Count("/api/archive/add"), 1);
  ASSERT_EQ(Count("/api/archive/submit"), 1);
  const FakeRequest cover_request = site_->LastRequestTo("/api/archive/cover");
  const FakePart* cover = cover_request.Part("cover");
  ASSERT_NE(cover, nullptr);
  EXPECT_EQ(QImage::fromData(QByteArray::fromStdString(cover->content))
                .convertToFormat(QImage::Format_RGB32),
            cut);

  const FakeRequest add = site_->LastRequestTo("/api/archive/add");
  // Text fields reach the site percent-encoded, so spaces appear as %20.
  EXPECT_EQ(add.Param("title"), "road%20trip");
  EXPECT_EQ(add.Param("tags"), "holiday,sea");
  EXPECT_EQ(add.Param("description"), "a%20day%20at%20the%20sea");
  EXPECT_EQ(add.Param("typeid"), std::to_string(type_id));
  EXPECT_EQ(add.Param("copyright"), "1");
  EXPECT_EQ(add.Param("mid"), std::to_string(FakeAccounts::kDemoMid));
  // One part, with the site-side file name the upload produced and index 1.
  EXPECT_EQ(add.Param("videos"),
            R"([{"description":"","eptitle":"road%20trip","filename":")" + site_name +
                R"(","index":1}])");
  const std::vector<FakeArchiveState::Archive> on_site_all = FakeArchiveState::Of(*site_).All();
  ASSERT_EQ(on_site_all.size(), 1u);
  const qint64 aid = on_site_all[0].aid;
  EXPECT_EQ(site_->LastRequestTo("/api/archive/submit").Param("aid"), std::to_string(aid));
  const auto on_site = FakeArchiveState::Of(*site_).Find(aid);
  ASSERT_TRUE(on_site.has_value());
  EXPECT_TRUE(on_site->submitted);
  // The cover URL sent with the add is the one the site stored.
  EXPECT_EQ(on_site->cover, add.Param("cover"));
  // rfind from position 0 works as a starts-with check.
  EXPECT_EQ(on_site->cover.rfind("http://", 0), 0u);

  // The row has left the uploading page (and the archive the store); the
  // submitted page lists the archive.
  EXPECT_EQ(window->UploadingPanel()->GetArchiveCount(), 0);
  // A submitted archive is dropped from the local store.
  EXPECT_TRUE(store->GetAllUgcInfo().empty());
  EXPECT_EQ(window->CurrentPage(), reinterpret_cast<QWidget*>(window->UploadedPanel()));
  UiUploadedWidget* grid = window->UploadedPanel()->Grid();
  ASSERT_TRUE(testutil::WaitUntil([&] { return grid->GetItemCount() == 1; }));
  EXPECT_EQ(grid->Tile(0)->TitleLabel()->text(), QStringLiteral("road trip"));
  // Its cover is the one cut, fetched back from the site.
  const QString cached = grid->Tile(0)->CachedCoverPath();
  ASSERT_FALSE(cached.isEmpty());
  // The cover is fetched back asynchronously: its path is known first and the file appears later.
  ASSERT_TRUE(testutil::WaitUntil([&] { return QFile::exists(cached); }));
  EXPECT_EQ(QImage(cached).convertToFormat(QImage::Format_RGB32), cut);
  // Exactly one success card, because earlier cards were closed after the upload.
  EXPECT_EQ(NoticeTexts().filter(QStringLiteral("commit success")).size(), 1);

  // The site passes the review; the monitor's next pass pops the result up.
  EXPECT_EQ(window->StateMonitor()->WatchedAids(), std::vector<qint64>{aid});
  // Changes the site's state for this aid, then asks for a poll right away instead of waiting for
  // the monitor's own pass.
  FakeArchiveState::Of(*site_).SetState(aid, 0);
  window->StateMonitor()->PollNow();
  ASSERT_TRUE(testutil::WaitUntil([&] {
    // NoticeTexts joins each card's title and message with a bar.
    return NoticeTexts().contains(QStringLiteral("road trip|check success"));
  }));
  // The monitor lets the aid go once the window has taken the result.
  EXPECT_TRUE(testutil::WaitUntil([&] { return window->StateMonitor()->WatchedAids().empty(); }));
  // Ends the monitor so TearDown, which destroys the window and then waits for no live tasks, can
  // finish.
  window->StateMonitor()->Quit();
}

}  // namespace
