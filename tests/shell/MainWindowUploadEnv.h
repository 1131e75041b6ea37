// The uploading side of the main window: stored archives and parts, the
// site's archives, and the steps the upload tests share.
#pragma once

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QString>

#include <SQLiteCpp/SQLiteCpp.h>

#include <optional>
#include <string>
#include <vector>

#include "MainWindowEnv.h"
#include "editor/UiEditArchive.h"
#include "editor/UiEditDetailInfo.h"
#include "fakesite/FakeAccountRoutes.h"
#include "fakesite/FakeArchiveState.h"
#include "fakesite/FakeReplyGate.h"
#include "fakesite/FakeUploads.h"
#include "foundation/ArchiveStore.h"
#include "foundation/DBHelper.h"
#include "foundation/LoggedOutFlag.h"
#include "foundation/Profile.h"
#include "lists/UiUploadedPanel.h"
#include "lists/UiUploadedVideoInfoWidget.h"
#include "lists/UiUploadedVideoScrollWidget.h"
#include "lists/UiUploadingPanel.h"
#include "lists/UiUploadingVideoWidget.h"
#include "platform/Singleton.h"
#include "shell/UiMainWindow.h"
#include "widgets/UiExtendLineEdit.h"
#include "widgets/UiTransparentInformDialog.h"

class MainWindowUploadEnv : public MainWindowTest {
 protected:
  // A left-button mouse event at `at` sent to `widget`, the button held but
  // at its release: a press, moves and a release make a drag.
  static void SendLeftMouse(QWidget* widget, QEvent::Type type, const QPoint& at) {
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
  }
  // A stored archive with the given parts (already in the database).
  qint64 StoreArchive(bool complete, qint64 aid = -1) {
    ugcInfo archive;
    archive.title = "stored archive";
    if (complete) archive = testutil::ConfirmedArchive(archive.title);
    archive.aid = aid;
    if (aid > 0) archive.state = 0;
    ArchiveStore::GetInstance()->AddUgcInfo(archive);
    return archive.id;
  }

  videoInfo StorePart(qint64 archive_id, const std::string& name, int index, bool finished,
                      bool paused = false, bool with_address = true, qint64 size = 1000,
                      qint64 offset = 0, bool local = true) {
    videoInfo part;
    part.tree_id = archive_id;
    part.eptitle = name;
    part.index_order = index;
    if (!local) part.state = "video_server";
    part.upload.filepath = MakeVideo(QString::fromStdString(name) + ".mp4", size).toStdWString();
    part.upload.filesize = size;
    part.upload.offset = offset;
    part.upload.finished = finished;
    part.upload.paused = paused;
    if (with_address) {
      part.upload.filename = name;
      part.upload.upload_url = FakeUploads::UrlFor(*site_, name);
    }
    ArchiveStore::GetInstance()->AddVideoInfo(part);
    return part;
  }

  // Logged in with an open database but without the window's restore.
  void OpenDatabase() {
    StoreAccount();
    LoggedOutFlag = false;
    ArchiveStore::GetInstance()->Reload();
  }

  // Another member with a key the site knows is current and logged in; the
  // store holds that member's (new) database, without the window's restore.
  void OpenOtherUsersDatabase() {
    constexpr int kOtherMid = 10002;
    ASSERT_TRUE(QDir().mkpath(home_->DataDir() + "/" + QString::number(kOtherMid)));
    Profile::GetInstance()->SetCurrentUser("other", kOtherMid,
                                           static_cast<int>(std::time(nullptr)) + 86400,
                                           FakeAccounts::IssueKey(*site_, kOtherMid), true);
    LoggedOutFlag = false;
    ArchiveStore::GetInstance()->Reload();
  }

  // An archive on the site that the demo user owns.
  qint64 SiteArchive(const std::vector<FakeArchiveState::Part>& parts = {}) {
    FakeArchiveState::Archive on_site;
    on_site.owner_key = access_key_;
    on_site.mid = FakeAccounts::kDemoMid;
    on_site.title = "on the site";
    on_site.parts = parts;
    return FakeArchiveState::Of(*site_).AddArchive(on_site);
  }

  // The submitted page shows archive 321 with one part, which it returns.
  static videoInfo ShowSiteArchive(UiMainWindow* window) {
    ugcInfo& shown = window->UploadedPanel()->GetShownUgcInfo();
    shown.aid = 321;
    shown.state = 0;
    shown.title = "on the site";
    videoInfo server_part;
    server_part.eptitle = "P1 on the site";
    server_part.index_order = 1;
    server_part.state = "video_server";
    server_part.upload.filename = "site_file";
    window->UploadedPanel()->Details()->PartList()->AddVideoItem(server_part);
    return server_part;
  }

  // Submits the stored archive with the site's answer to `held` kept until
  // the test opens it; returns once that request is at the site.
  void SubmitHeld(qint64 archive, const char* held) {
    FakeReplyGate& gate = FakeReplyGate::Of(*site_);
    gate.Hold(held);
    Window()->sltSubmit(archive);
    ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting(held) == 1; }));
  }

  // An edit of the site's archive sent from the submitted page with that
  // title, held at the site.
  void SiteEditHeld(qint64 aid, const std::string& title) {
    FakeReplyGate& gate = FakeReplyGate::Of(*site_);
    gate.Hold("/api/archive/edit");
    ugcInfo edited;
    edited.aid = aid;
    edited.state = 0;
    edited.title = title;
    edited.type_id = 24;
    edited.tag = {"one"};
    edited.copyright = 1;
    Window()->sltSubmit(edited);
    ASSERT_TRUE(testutil::WaitUntil([&] { return gate.Waiting("/api/archive/edit") == 1; }));
  }

  // How an earlier commit of the archive ended.
  enum class Earlier { kNone, kAddRefused, kSubmitRefused, kAddLost, kClientLeft };
  static const char* NameOf(Earlier earlier) {
    switch (earlier) {
      case Earlier::kNone: return "never sent";
      case Earlier::kAddRefused: return "add refused";
      case Earlier::kSubmitRefused: return "submit refused";
      case Earlier::kAddLost: return "add answer lost";
      case Earlier::kClientLeft: return "client left";
    }
    return "";
  }

  // Commits the archive and ends that commit as `earlier` says; returns once
  // it is over (for kClientLeft: the client left while the add was on its
  // way, the site added the archive, and the client started again).
  void CommitEndingAs(qint64 archive, Earlier earlier) {
    FakeArchiveState& site = FakeArchiveState::Of(*site_);
    switch (earlier) {
      case Earlier::kNone:
        return;
      case Earlier::kAddRefused:
        site.InjectReply("/api/archive/add", R"({"code":21001,"message":"no"})");
        break;
      case Earlier::kSubmitRefused:
        site.InjectReply("/api/archive/submit", R"({"code":21050,"message":"later"})");
        break;
      case Earlier::kAddLost:
        site.DropReply("/api/archive/add");
        break;
      case Earlier::kClientLeft:
        SubmitHeld(archive, "/api/archive/add");
        DestroyWindow();
        FakeReplyGate::Of(*site_).Open("/api/archive/add");
        ASSERT_TRUE(WaitForTasks());
        Restart();
        return;
    }
    Window()->sltSubmit(archive);
    ASSERT_TRUE(WaitForTasks());
  }

  // The local id of the archive's part with that server file name, or -1.
  static qint64 PartNamed(qint64 archive, const std::string& name) {
    for (const videoInfo& part : ArchiveStore::GetInstance()->GetVideosOfUgc(archive))
      if (part.upload.filename == name) return part.upload.id;
    return -1;
  }

  // Opens the editor of the stored archive and types a title into it.
  UiEditArchive* OpenEditorAndType(qint64 archive, const QString& title) {
    emit Window()->sigEditArchive(archive);
    UiEditArchive* editor = Window()->findChild<UiEditArchive*>();
    if (editor) editor->DetailPage()->TitleEdit()->SetText(title);
    return editor;
  }

  // The window's restore of what the store holds, every row built.
  void Restore() {
    ArchiveStore::GetInstance()->SaveAll();
    Window()->ReloadUploads();
    ASSERT_TRUE(testutil::WaitUntil([&] { return Window()->RowsToRestore() == 0; }));
  }

  // How often the site's archive holds the file; -1 without that archive.
  int SiteParts(qint64 aid, const std::string& filename) {
    const std::optional<FakeArchiveState::Archive> found = FakeArchiveState::Of(*site_).Find(aid);
    if (!found) return -1;
    int count = 0;
    for (const FakeArchiveState::Part& part : found->parts)
      if (part.filename == filename) ++count;
    return count;
  }

  UiUploadingVideoWidget* RowOf(qint64 archive) {
    for (auto* row : Window()->UploadingPanel()->findChildren<UiUploadingVideoWidget*>())
      if (row->GetArchiveId() == archive) return row;
    return nullptr;
  }

  bool ToastShown(const QString& text) {
    for (auto* toast : Window()->findChildren<UiTransparentInformDialog*>())
      if (toast->TextLabel()->text() == text) return true;
    return false;
  }

  int DatabaseCount(const char* table) {
    SQLite::Database db((home_->DataDir() + "/" + QString::number(10001) + "/ugc_info.db")
                            .toStdString(),
                        SQLite::OPEN_READONLY);
    return db.execAndGet(std::string("SELECT COUNT(*) FROM ") + table).getInt();
  }

  // From now on the database notes each update of a row of `table` as the
  // SQL expression `what` of its new values has it: every state on disk a
  // client killed between two writes would come back to.
  void LogRowWrites(const std::string& table, const std::string& what) {
    SQLite::Database db((home_->DataDir() + "/10001/ugc_info.db").toStdString(),
                        SQLite::OPEN_READWRITE);
    db.exec("CREATE TABLE IF NOT EXISTS test_write_log(n INTEGER PRIMARY KEY AUTOINCREMENT, "
            "row INTEGER, what TEXT);");
    db.exec("CREATE TRIGGER test_log_" + table + " AFTER UPDATE ON " + table +
            " BEGIN INSERT INTO test_write_log(row, what) VALUES (NEW.id, " + what + "); END;");
  }

  // What LogRowWrites noted of that row, in the order of the writes.
  std::vector<std::string> RowWrites(qint64 row) {
    SQLite::Database db((home_->DataDir() + "/10001/ugc_info.db").toStdString(),
                        SQLite::OPEN_READONLY);
    SQLite::Statement query(db, "SELECT what FROM test_write_log WHERE row = ? ORDER BY n;");
    query.bind(1, static_cast<int64_t>(row));
    std::vector<std::string> writes;
    while (query.executeStep()) writes.push_back(query.getColumn(0).getString());
    return writes;
  }

  // The client ends and starts again: a new window, the store and the
  // database read afresh, the demo user logged in by itself.
  void Restart() {
    DestroyWindow();
    ASSERT_TRUE(WaitForTasks());
    Singleton<ArchiveStore>::Destroy();
    Singleton<DBHelper>::Destroy();
    LoggedOutFlag = true;
    LogIn();
    ASSERT_TRUE(WaitForTasks());
  }

  // The site's archives of the stored archive's title, and whether each
  // is submitted.
  std::vector<bool> OnSite() const {
    std::vector<bool> submitted;
    for (const auto& a : FakeArchiveState::Of(*site_).Titled("stored archive"))
      submitted.push_back(a.submitted);
    return submitted;
  }

  // The stored archive, complete, with one uploaded part, on the uploading
  // page of a logged-in window. The site's archives belong to members, so
  // that a login with a new key still owns them.
  qint64 ReadyArchive() {
    FakeSite* site = site_.get();
    FakeArchiveState::Of(*site_).SetOwnerOf([site](const std::string& key) {
      return "mid:" + std::to_string(FakeAccounts::MidForKey(*site, key));
    });
    LogIn();
    EXPECT_TRUE(WaitForTasks());
    const qint64 archive = StoreArchive(true);
    StorePart(archive, "clip", 1, true);
    Window()->ReloadUploads();
    EXPECT_TRUE(testutil::WaitUntil([&] { return Window()->RowsToRestore() == 0; }));
    return archive;
  }

  // Submits it again and checks that the site then holds it once,
  // submitted, and that it has left the uploading side.
  void SubmitAgainGoesOnWithTheOneOnTheSite(qint64 archive) {
    CloseDialogs();
    Window()->sltSubmit(archive);
    ASSERT_TRUE(WaitForTasks());
    EXPECT_EQ(Count("/api/archive/add"), 1);
    EXPECT_EQ(OnSite(), std::vector<bool>{true});
    EXPECT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(archive).id, -1);
    EXPECT_EQ(NoticeTexts().filter(QStringLiteral("commit success")).size(), 1);
  }
};
