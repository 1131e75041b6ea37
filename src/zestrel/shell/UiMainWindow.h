// The client's one top-level window and the hub of its user interface: it
// owns the upload engine, holds the title bar, the navigation, the function
// bar and the pages (empty page, uploading page, submitted page), keeps an
// icon in the notification area, starts the first requests, receives the
// completion messages of most request tasks and answers the signals of the
// pages, the editor and the upload engine.
//
// While LoggedOutFlag is set no user is logged in: the window stays on the
// empty page and asks for a login first.
#pragma once

#include <QString>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QWidget>
#include <QtGlobal>

#include <map>
#include <utility>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/PartWithdrawal.h"
#include "foundation/ugcInfo.h"
#include "foundation/uploadInfo.h"
#include "foundation/videoInfo.h"
#include "platform/MessageReceiver.h"
#include "shell/ExitDecision.h"
#include "shell/RowRestore.h"
#include "shell/TasksInFlight.h"

class ArchiveStore;
class MonitorArchiveStateTask;
class QStackedLayout;
class QTimer;
class QVBoxLayout;
class Task;
class UiFunctionWidget;
class UiLoginDialog;
class UiNavigationWidget;
class UiNoVideoWidget;
class UiSystemTray;
class UiTitleBar;
class UiUploadedPanel;
class UiUploadingPanel;
class UiUploadingVideoWidget;
class VideoUploadManager;
struct TaskResult;
struct submitInfo;
struct updateInfo;

class UiMainWindow : public QWidget, public MessageReceiver {
  Q_OBJECT
 public:
  explicit UiMainWindow(QWidget* parent = nullptr);
  ~UiMainWindow() override;

  bool HandleWindowMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;
  void DropMessage(UINT message, WPARAM wparam, LPARAM lparam) override;

  // The number of stored parts whose upload has not finished.
  int CountUnfinishedUploads();
  // Extension, size and duplicate checks of a chosen file for the archive
  // (-1: a new archive); shows why a file is refused.
  bool CheckVideoFile(const QString& path, qint64 archive_id);
  // Whether a part of the list has the file's title and size (and says so).
  bool IsDuplicateVideo(const QString& path, const std::vector<videoInfo>& parts);
  // Rebuilds the uploading page and the engine's records from the database
  // of the user now logged in and starts the unfinished uploads. The first
  // kRowsAtOnce archives get their rows at once; the others follow in
  // slices of about kRestoreSliceMs between events, so that a long list
  // paints and answers at once instead of after the last row.
  void ReloadUploads();
  static constexpr int kRowsAtOnce = 3;
  static constexpr int kRestoreSliceMs = 16;
  // Stored archives whose rows are still to be built.
  int RowsToRestore() const { return static_cast<int>(row_restore_.Waiting().size()); }

  // A commit or part order of the archive is on its way: no other commit
  // path sends it again until its result has arrived.
  bool IsCommitInFlight(qint64 archive_id) const;
  // The archive is open in the editor: what finishes meanwhile is committed
  // (or ordered) when the editor closes.
  bool IsBeingEdited(qint64 archive_id) const;
  // The editors left open on local copies (the client ends, the member
  // logs out) go without sending their edit: each copy keeps it as owed.
  void NoteEditsOwed();
  // Part orders still sliding into place go now (the client ends, the
  // member logs out).
  void FinishSlidingOrders();
  // A request for the archive is on its way: the user's changes to it are
  // refused until its answer.
  bool IsHeld(qint64 archive_id) const;
  // The part's upload address has been asked for and not yet answered.
  bool IsAddressInFlight(qint64 part_id) const;
  // The save-and-quit path has begun.
  bool IsExiting() const { return exit_.Begun(); }

  UiTitleBar* TitleBar() const { return title_bar_; }
  UiNavigationWidget* Navigation() const { return navigation_; }
  UiFunctionWidget* FunctionBar() const { return function_bar_; }
  UiNoVideoWidget* EmptyPage() const { return empty_page_; }
  UiUploadingPanel* UploadingPanel() const { return uploading_panel_; }
  UiUploadedPanel* UploadedPanel() const { return uploaded_panel_; }
  UiSystemTray* Tray() const { return tray_; }
  UiLoginDialog* LoginDialog() const { return login_dialog_; }
  QWidget* CurrentPage() const;
  MonitorArchiveStateTask* StateMonitor() const { return state_monitor_.get(); }
  VideoUploadManager* UploadManager() const { return upload_manager_.get(); }
  int ArchivesLeft() const { return archives_left_; }

  // The file's name without folders and final extension.
  static QString GetFileTitle(const QString& path);
  // The file's size in bytes; 0 when it cannot be read.
  static qint64 QueryFileSize(const QString& path);
  // Percent of a part's upload, truncated; 0 for a file of size 0.
  static int UploadPercent(const uploadInfo& upload);

 signals:
  void sigCloseEvent();
  void sigAddPartACK(qint64 archive_id, videoInfo part);
  void sigUpdatePartInfo(qint64 id, int percent, QString text, bool failed, QString remaining);
  void sigInitStat(qint64 id, int percent);
  void sigDelArchiveACK(qint64 archive_id);
  void sigLogin();
  void sigEditArchive(qint64 archive_id);
  void sigDelItem(qint64 part_id);
  void sigReload();
  void sigRefrashUploaded();
  void sigConformAutoSubmit();

 public slots:
  void sltSelectFile();
  void sltCreateNewArchive(QString filename);
  void sltAddPartToArchive(qint64 id, QString filename);
  void sltUpdateProgress(uploadInfo record, int percent, QString text, bool failed,
                         QString remaining);
  void sltAddPartFromUploaded(qint64 aid, QString filename);
  void sltLogin();
  void sltLoginSuccess();
  void sltLogout();
  void sltUpdate();
  void sltExit();
  void sltDoExit();
  void sltAbandonExit();
  void sltSavedToDB();
  void sltShowMain();
  void sltTrayToMain(QSystemTrayIcon::ActivationReason reason);
  void sltSwitchPanel(int index);
  void sltShowSetting();
  void sltShowAdvice();
  void sltDelArchive(qint64 archive_id, int rows_left);
  void sltStartItem(qint64 part_id);
  void sltPauseItem(qint64 part_id);
  void sltDeleteItem(qint64 part_id);
  void sltSubmit(qint64 archive_id);
  void sltSearchUpdatedFunction(QString keyword);
  void sltChangeVideo(QString path, qint64 part_id);
  void sltChangeVideoFromUploaded(QString path, videoInfo part);
  // The site took a change made on the submitted page to one of its
  // archives: a part's new title, a part deleted.
  void sltSitePartEdited(qint64 aid, videoInfo part);
  void sltSitePartDeleted(qint64 aid, QString file_name);
  // The site refused that deletion: the part comes back into the record.
  void sltSitePartKept(qint64 aid, QString file_name);
  // That deletion has its answer, whatever it was (`taken`: the site
  // deleted the file): the part order of a local copy that waited for it
  // goes, and so does that of a copy the part left, as after a part deleted
  // on the uploading page.
  void sltSitePartDeletionAnswered(qint64 aid, QString file_name, bool taken);
  void sltSiteOrderChanged(qint64 aid, QStringList file_names);
  void sltSubmit(ugcInfo archive);
  void sltStartAll();
  void sltPauseAll();
  void sltTaskNum(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildUi();
  void BuildTitleBar();
  void BuildBody();
  void ConnectEmptyPage();
  void StartFirstRequests();

  // Shows the empty page or the uploading page with "all start" and "all
  // pause" off or on.
  void ShowEmptyPage();
  void ShowUploadingPage();
  // Shows, restores and raises the window.
  void BringToFront();

  // `outcome_unknown`: the site may hold the file although no answer said
  // so; the part's next add looks for it there first.
  // `title_there`: the title the site's archive has for the added file
  // (empty: not known).
  void OnAddPartResult(int code, const std::string& message, qint64 part_id,
                       bool outcome_unknown, const std::string& title_there = {});
  // The answer to a part's own title sent after its add (SendOwedPartTitles).
  void OnPartTitleResult(qint64 part_id, const TaskResult* result);
  // `sent`: what the commit carried (its parts and title). A failed commit
  // keeps what it says of the site's archive for the next one; one whose
  // site archive is gone (`site_archive_gone`) commits again at once.
  void OnCommitResult(int code, qint64 archive_id, const std::string& message,
                      const std::string& aid_text, bool outcome_unknown,
                      bool site_archive_gone, const TasksInFlight::Mark& sent);
  void OnUploadInfoResult(qint64 part_id, const std::string& upload_url,
                          const std::string& file_name);
  void OnVideoIndexResult(int code, const std::string& message, qint64 archive_id);
  // Answer to the deletion on the site of a file the part had there before
  // it was given another one.
  void OnReplacedFileResult(qint64 part_id, const std::string& file_name,
                            const TaskResult* result);
  void OnModifyResult(int code, const std::string& message, const std::string& title);
  void OnRenewTokenResult(int code);
  void OnUpdateInfoResult(const updateInfo& info);
  void OnArchiveStateResult(const std::string& title, bool passed);

  using InFlightKind = TasksInFlight::Kind;
  // Starts the task and marks its archive (or part) until the completion
  // message; a commit, edit, part order or added part holds its archive.
  // A commit that looks its site archive up first holds every site archive
  // (TasksInFlight::Mark::looks_up).
  void StartMarked(const std::shared_ptr<Task>& task, qint64 id, InFlightKind kind,
                   std::string title = {}, bool looks_up = false);
  // Takes the task's mark (into `taken` when there is one).
  void TakeInFlight(LPARAM task, TasksInFlight::Mark* taken = nullptr);
  // Tells the rows and editors which archives are held now.
  void PublishHolds();
  // A commit or part order that succeeded for another member's archive:
  // the archive leaves that member's database, with its cover file.
  void ForgetOtherMembersArchive(const TasksInFlight::Mark& mark);
  // A commit that failed for another member's archive: what it says of the
  // site's archive goes into that member's database, for their next commit.
  void KeepOtherMembersCommitOutcome(const TasksInFlight::Mark& mark, const std::string& aid_text,
                                     bool outcome_unknown);
  // Commit of a never-committed archive; nothing while one is on its way.
  void CommitArchive(qint64 archive_id);
  // The part order of a local copy of a submitted archive; nothing while
  // one is on its way.
  void SendPartOrder(qint64 archive_id);
  // A part of a submitted archive given another file on the submitted page
  // while the archive has a local copy, or is the one an earlier commit of a
  // local archive added: that archive's part takes the file. False when
  // there is neither.
  bool ReplaceInLocalCopy(qint64 aid, const QString& path, const videoInfo& server_part);
  // The local archive whose earlier commit added the site's archive `aid`
  // (the aid kept, the archive not submitted from here; or the commit's
  // outcome unknown and one of the files it sent among `files_there`, the
  // site archive's), and its part of that server file name; -1 when there
  // is none.
  qint64 AddedArchiveOf(qint64 aid, const QStringList& files_there) const;
  // The local archive that took the edit (its texts as they were before in
  // `before`), or -1.
  qint64 TakeSiteArchiveEdit(const ugcInfo& sent, ugcInfo* before);
  // The site refused that edit: the archive's texts it changed, unless the
  // user has changed them since, are what they were before it.
  void UndoSiteArchiveEdit(qint64 archive_id, const ugcInfo& before, const ugcInfo& sent);
  // The local part holding the server file `file_name` of the site's
  // archive `aid`: in that archive (as above), else in its local copy.
  qint64 LocalPartOfSiteFile(qint64 aid, const std::string& file_name) const;
  // That archive's row, when it is built.
  UiUploadingVideoWidget* BuiltRowOf(qint64 archive_id) const;
  // The row on the uploading page the submitted page's archive `aid` (shown
  // in the details) belongs to: its local copy, or the local archive an
  // earlier commit added it for (see AddedArchiveOf); null when none.
  UiUploadingVideoWidget* RowOfSiteArchive(qint64 aid) const;
  // Edit of a local copy of a submitted archive (its part order follows
  // once the site has accepted it); nothing while one is on its way.
  void ModifyArchive(qint64 archive_id);
  // After a part of the archive left the store: the commit of an archive
  // confirmed for submission whose other files are all up, or the part
  // order of a local copy whose other files are all on the site.
  void AfterPartDeleted(qint64 archive_id);
  // A deleted part of a local copy whose add may have reached the site's
  // archive unanswered is taken out of it there; one whose add is still on
  // its way, once that add was acted on.
  void WithdrawUnansweredAdd(const videoInfo& part);
  // Deletes the file of a part the user deleted from the local copy of the
  // site's archive `aid`; the copy's part order waits for the answer.
  void TakeBackFile(qint64 aid, const std::string& file_name, qint64 part_id);
  // Takes back from the site the archive a kept withdrawal names, unless
  // that is on its way already.
  void StartWithdrawal(qint64 withdrawal, const submitInfo& submission);
  // Takes the file a kept part withdrawal names out of the site's archive,
  // unless that is on its way already; its answer ends the withdrawal and
  // lets the local copy of that archive send its part order.
  void StartPartWithdrawal(const PartWithdrawal& withdrawal);
  void OnPartWithdrawalResult(qint64 withdrawal_id, qint64 aid, const TaskResult* result);
  // Whether a file deleted from a copy of the site's archive `aid` may
  // still come into that archive or is being taken out of it: its part
  // order, which names the files the archive holds, waits.
  bool IsPartWithdrawalPending(qint64 aid);
  void EndKeptPageDeletion(qint64 aid, const std::string& file_name);
  // Whether a part deletion of the site's archive `aid` sent on the
  // submitted page (this login) still waits for its answer.
  bool IsPageDeletionPending(qint64 aid) const;
  // The part order of the local copies of the site's archive `aid`, as
  // after one of their parts was deleted.
  void OrderCopiesOf(qint64 aid);
  // After the site accepted that edit: the part order when every part has
  // finished.
  void OrderAfterEdit(qint64 archive_id);
  // The part order of a local copy once every part is up and none is being
  // added, and no editor of the archive is open.
  void OrderWhenPartsAreIn(qint64 archive_id);
  // Takes out of the local copy's archive on the site the files its parts
  // had there before they were given others, each once the site holds the
  // part's new file; whether any is still to go (the part order waits).
  bool TakeAwayReplacedFiles(qint64 archive_id);
  // Sends the title of each part of the local copy whose file the site's
  // archive holds under the title an add gave it (the user retitled the
  // part while that add's outcome was unknown); true while one is owed or
  // on its way: the part order waits for them.
  bool SendOwedPartTitles(qint64 archive_id);

  void ShowConfirm(const QString& text);
  void ShowNotice(int kind, const QString& title, const QString& text);
  void ShowExitWarning(bool unfinished_uploads);
  void StartUploadInfoTask(qint64 part_id);
  // Adds the uploaded part to the site's archive `aid`, looking there first
  // when an earlier add's outcome is unknown.
  void StartAddPartTask(qint64 aid, qint64 part_id);
  // One stored archive's row, its parts' rows, their engine records and
  // their uploads; a local copy's finished files go on into the site's
  // archive.
  void RestoreArchiveRow(qint64 archive_id);
  // Stores a local copy of a submitted archive with the given parts (new
  // ids written into both) and builds its row; null when it was not stored.
  UiUploadingVideoWidget* AddLocalCopy(ugcInfo& archive, std::vector<videoInfo>& parts);
  // Builds every row still waiting: for whatever needs the whole list (a
  // new row goes below the stored ones, a row count, a search by aid).
  void FinishRowRestore();
  void DropRowRestore();
  void AutoShutdown();

  QVBoxLayout* main_layout_ = nullptr;
  QStackedLayout* page_stack_ = nullptr;
  UiTitleBar* title_bar_ = nullptr;
  UiNavigationWidget* navigation_ = nullptr;
  UiFunctionWidget* function_bar_ = nullptr;
  UiNoVideoWidget* empty_page_ = nullptr;
  UiUploadingPanel* uploading_panel_ = nullptr;
  UiUploadedPanel* uploaded_panel_ = nullptr;
  UiSystemTray* tray_ = nullptr;
  UiLoginDialog* login_dialog_ = nullptr;
  int archives_left_ = 0;
  ArchiveStore* store_ = nullptr;
  std::shared_ptr<VideoUploadManager> upload_manager_;
  std::shared_ptr<MonitorArchiveStateTask> state_monitor_;

  // Commit, edit, part-order, address and add-part tasks on their way, with
  // the local archive or part each one is for; its member is the one whose
  // database the store last loaded.
  TasksInFlight in_flight_;
  // The member whose database the store last loaded: local ids are that
  // user's, and another user's ids name other archives.
  int store_mid_ = -1;
  // Parts whose failed adding to a submitted archive the user has been told of.
  std::set<qint64> add_part_failures_told_;
  // Parts deleted while their add to a site's archive was on its way, with
  // their kept withdrawal (that archive's aid and the file): taken out of it
  // again once the add is acted on.
  std::map<qint64, PartWithdrawal> deleted_while_added_;
  // Parts a deletion on the submitted page took out of their local record
  // while it is on its way, by site aid and server file name: put back
  // should the site refuse it.
  std::map<std::pair<qint64, std::string>, videoInfo> parts_deleted_there_;
  // Edits sent on the submitted page that a local archive took as they
  // went, by their task: that archive, its texts before and the edit.
  struct SiteEditTaken {
    qint64 archive_id = -1;
    ugcInfo before;
    ugcInfo sent;
  };
  std::map<const Task*, SiteEditTaken> site_edits_taken_;
  // The withdrawal kept on disk for each of those deletions (its row id),
  // until the site has answered it.
  std::map<std::pair<qint64, std::string>, qint64> page_deletions_kept_;
  // Part deletions sent on the submitted page and not yet answered, counted
  // by site aid, whether or not a local record held the part.
  std::map<qint64, int> page_deletions_;
  // Site aids whose local copy's part order waits for the answers of such
  // deletions (IsPageDeletionPending): held back meanwhile, or owed since
  // the site took a part out; sent once the last one is answered.
  std::set<qint64> orders_after_page_deletion_;
  // The latest account-info request (one per login or renewal): an earlier
  // one answering late may name the account of an earlier login.
  const Task* pending_user_info_ = nullptr;
  ExitDecision exit_;
  RowRestore row_restore_;
};
