// The user of the state-machine test: picks one of the actions a user can
// take now (from the seed) and takes it the way the widgets are used: the
// buttons, the rows' menus (through the menu seam), the editors' own
// widgets, the message boxes' buttons, files through the file-chooser seam.
// Each action notes itself as a step and tells the checks what the user
// confirmed.
#pragma once

#include <QPointer>
#include <QString>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ExploreAction.h"

class ExploreChecks;
class ExploreWorld;
struct ExploreMember;
class QWidget;
class UiUploadVideoItem;
class UiUploadingVideoWidget;

class ExploreUser {
 public:
  ExploreUser(ExploreWorld& world, ExploreChecks& checks);

  // Takes one action; false when none could be taken.
  bool Act();
  // Logs in as the first member (the start of every run).
  void LogInFirst();

 private:
  std::vector<ExploreAction> Actions();

  // --- the uploading page ---
  bool NewArchive();
  bool AddPart();
  bool PauseOrStart();
  bool RetryPart();
  bool DeletePart();
  bool DeleteArchive();
  // Deletes an archive an earlier commit may have added to the site, and
  // kills the client while its withdrawal is held by the site (at its
  // deletion, or now and then at its look-up when the commit's outcome is
  // unknown).
  bool DeleteAddedThenKill();
  // With the withdrawal of the deleted archive's site archive waiting at
  // the site, gives that archive a file on the submitted page: the page is
  // to refuse it with a word.
  void GiveFileWhileWithdrawn(const struct ugcInfo& deleted);
  // With the withdrawal's look-up of the deleted archive's site archive (its
  // commit's outcome unknown) waiting at the site: gives that archive a
  // file on the submitted page (it goes into a local copy, and the found
  // archive stays on the site for it), or opens the file dialog there and
  // chooses a file only once the look-up found the archive (refused with a
  // word, the archive on its way out).
  void GiveFileWhileLookingUp(const struct ugcInfo& deleted);
  bool DragPart();
  // Tells the checks that the row's part order changed here.
  void NoteLocalOrder(UiUploadingVideoWidget* row);
  // Drags a part, and while the rows still slide (the list's animation
  // stepped on by hand) opens the menu of a row another may cover.
  bool ActOnSlidingRow();
  bool EditPart();
  // Retitles a part of a local copy whose add went out unanswered (the site
  // may hold its file under the title that add sent).
  bool RetitleUnanswered();
  // Retries a local copy's part whose add went unanswered at once, while
  // the site holds the edits of parts: the add finds the file there under
  // the lost add's title, and the part's own title, held, is to reach the
  // site before the copy leaves the page.
  void RetryWhilePartEditsHeld(UiUploadVideoItem* item);
  bool RetitlePart(UiUploadingVideoWidget* row, UiUploadVideoItem* item);
  bool EditFromCard();
  bool ReplacePart();
  // Now and then adds a second new file to the row (a local copy) at once.
  void AddSecondFileAtOnce(const ExploreMember& member, UiUploadingVideoWidget* row);
  void DeleteNewFileOfCopy(const ExploreMember& member, UiUploadingVideoWidget* row,
                           const std::string& note);
  bool SubmitRow();
  bool RetitleUnknown();
  // --- the archive editor ---
  // Opens the row's editor with its button; the editor shown then (null
  // when none).
  class UiEditArchive* OpenRowEditor(UiUploadingVideoWidget* row);
  bool OpenEditor();
  bool FillBase();
  bool TypeDetail();
  bool ApplyTemplate();
  bool SubmitEditor();
  bool CloseEditor();
  // --- the submitted page ---
  bool ShowSubmitted();
  bool ShowUploading();
  bool OpenSubmittedArchive();
  bool EditSubmittedArchive();
  // Goes on in the editor just opened on the submitted page: gives the archive a new title and cover there, adds a file to it
  // (into its local copy, paused at once), edits it there once more, then
  // opens and closes the copy's editor: the copy took the last edit, so its
  // own edit keeps the title and cover the user gave there.
  void EditThereThenCopy();
  // Types the title in the open editor of a site archive, chooses a new
  // picture as its cover and submits; whether the edit went.
  bool SubmitWithCover(class UiEditArchive* editor, const ExploreMember& member,
                       const QString& title);
  // Some stored part names the file at `path` (the client took it).
  static bool FileStored(const QString& path);
  bool AddPartToSubmitted();
  // The file given on the submitted page to the site's archive aid went
  // into a local archive that holds it, when one did before (`holders`;
  // `stored`: the stored archives then).
  void CheckGivenFileRoute(qint64 aid, const QString& path, const std::set<qint64>& holders,
                           const std::set<qint64>& stored);
  // Retitles a part of the archive shown (the `index`-th, -1: one picked).
  bool EditSubmittedPart(int index = -1);
  // Retitles a part of the archive shown twice while the site holds the
  // first edit (the second waits for its answer), logs out and in as the
  // other member, then the site answers the first edit; now and then the
  // client is left and started again after.
  bool RetitleTwiceThenSwitch();
  // Opens one of the member's archives on the submitted page, drags a part
  // of it to a new place and, while the rows still slide there (held
  // still), logs out; the other member logs in, and only then do the
  // slides end: the order is the first member's, to go with their key.
  bool DragSubmittedThenSwitch();
  // Deletes a part of the archive shown: the part of upload file name
  // `file` when not empty, else one picked. With `may_refuse`, the site
  // now and then refuses it.
  bool DeleteSubmittedPart(const std::string& file = std::string(), bool may_refuse = true);
  bool DragSubmittedPart();
  bool DeleteSubmittedArchive();
  // Gives a part of the archive shown a new file: the part of upload file
  // name `file` when not empty, else one picked.
  bool ReplaceSubmittedPart(const std::string& file = std::string());
  // Now and then, after the user deleted or replaced the part of `file` of
  // a stored archive whose earlier commit added a site archive that still
  // holds that file: the user gives that part a new file on the submitted
  // page (the stored archive no longer holds the part, so it is not taken:
  // the user is told).
  void GiveSitePartLocalLacks(qint64 archive_id, const std::string& file);
  // Opens, on the submitted page, an archive whose local copy has a request
  // on its way, and changes it there.
  bool HeldCopyOnSubmitted();
  // Opens one of the member's submitted archives on the submitted page and
  // changes it there (mostly adds or replaces a file: a local copy).
  bool ChangeSubmitted();
  // Opens at once the editor of the archive's local copy just made for a
  // file given on the submitted page (never confirmed for submission),
  // types a title there, lets the file go up, then closes the editor or
  // leaves it open at a leave, a logout or a kill: the copy sends its part
  // order, and no edit.
  // `ending`: how it ends (-1: one picked).
  void EditUnconfirmedCopy(const ExploreMember& member, qint64 aid, int ending = -1);
  // Gives a submitted part another file; now and then opens the editor of
  // the local copy made for it at once (EditUnconfirmedCopy).
  bool ReplaceThenEditCopy();
  // On the submitted page: opens one of the member's archives there, adds
  // a file to it (it goes into the archive's local copy) and at once,
  // while the file still goes up, reorders the archive's parts there or
  // deletes one; now and then the client is killed right after.
  bool AddThenChangeOnSubmitted();
  // The archives that can be changed so (none: the action is not taken).
  std::vector<qint64> ArchivesToAddThenChange() const;
  // On the submitted page: deletes a part of one of the member's archives
  // there while something of that archive waits. The site holds the
  // deletion while the archive's local copy has a paused file, which the
  // user then starts (the copy's part order is due while the deletion
  // waits), or while the user gives the archive a file (it has no local
  // record: the file is refused with a word); then the site answers,
  // refuses or still holds the deletion. Or a file given there has its
  // add's answer lost (the look at the site's archive after it refused),
  // and the user deletes it there (the copy, left with the site's parts,
  // owes its part order).
  bool DeleteWhileSomethingWaits();
  // The ways of it: the local copy's file waits; a file given meanwhile;
  // the copy's file of an unanswered add.
  void DeleteHeldThenStartCopyFile(qint64 aid);
  void DeleteHeldThenGiveFile(qint64 aid);
  void DeleteUnansweredThere(qint64 aid);
  // With a part deletion of the archive aid waiting at the site (held
  // there): the site answers it, refuses it, or keeps holding it
  // (`held_in_four` times in four).
  void AnswerHeldDeletion(qint64 aid, int held_in_four);
  // The archive's local copy waits for its paused file (part_id): the user
  // retitles the copy in its editor and reorders the archive's parts on the
  // submitted page while the site holds the order; the client is killed
  // then, and once started again the user starts the file.
  void ChangeWaitingCopyThenKill(qint64 aid, qint64 part_id);
  void ReorderHeld(qint64 aid, class UiUploadedVideoScrollWidget* list);
  // Opens, on the submitted page, an archive that a local archive's
  // earlier commit added (or may have: its outcome is unknown) and changes
  // it there; its next commit is to keep what the user did there.
  bool ChangeAddedArchive();
  // One of the member's site archives an earlier commit added, when the
  // submitted page can be worked on now (-1: none).
  qint64 PickAddedArchive();
  // Takes the change of the archive aid shown on the submitted page (false
  // when it could not be taken); one the page takes without a word while
  // a request of the archive's local copy is on its way is noted as wrong.
  bool ChangeOnSubmitted(qint64 aid, const std::function<bool()>& change);
  // Shows the archive's details on the submitted page; false (noted) when
  // it is not listed or its details do not come.
  bool OpenOnSubmitted(qint64 aid);
  // --- the session ---
  bool LogOut();
  bool LogIn();
  void LeaveWhileSliding();
  bool LeaveAndStart();
  bool LeaveThenStay();
  bool TimePasses();
  bool SwitchMember();
  bool Kill();
  // The site answers a held add or commit, and the client is killed right
  // after one of the database writes that answer makes it do.
  bool KillAmidAnswer();
  // The held requests whose answers the client writes in several steps.
  std::vector<std::string> WaitingAnswersWritten() const;
  // Kills the client (at the armed write when `at_write`, else `ms` later)
  // and starts it again.
  void KillAndStart(bool at_write, int ms);

  // --- compound steps toward states single steps seldom meet together ---
  // The member's archives on the site with at least `parts` parts and no
  // request of a local archive of theirs on its way.
  std::vector<qint64> SubmittedAids(std::size_t parts) const;
  // Adds a file on the submitted page to one of the member's archives (its
  // local copy is made) while the site holds the adds of files; then the
  // site answers the first add while a second one still waits, or the
  // client is killed right after one of the first database writes of that
  // answer, or the site answers the copy's part order while its archive is
  // shown there (now and then holding the reload that follows: the details
  // are not to act on their texts meanwhile), or the site acts on the add
  // and loses its answer, and the user deletes the file or retitles its
  // part and retries it.
  // `lost_deleted_there`: it ends so, the user deleting the lost add's file
  // on the submitted page (DeleteLostAddThere).
  bool CopyAddsHeld(bool lost_deleted_there = false);
  void ReopenWhileOrderWaits(qint64 aid);
  // The add of a local copy's file went unanswered, the site holding the
  // file (`file`: its upload file name): the user deletes its part on the
  // submitted page, and the site refuses the deletion, keeping the file;
  // now and then the client is killed amid the writes that put the part
  // back in the copy.
  void DeleteLostAddThere(qint64 aid, const std::string& file);
  // The upload file name of the row's finished part whose add went out
  // unanswered (empty: none).
  static std::string LostAddFile(UiUploadingVideoWidget* row);
  // DeleteLostAddThere for a part of a copy whose add went out unanswered.
  bool DeleteUnansweredThere();
  // Gives a part of one of the member's archives another file on the
  // submitted page and opens at once the editor of the local copy made for
  // it (EditUnconfirmedCopy), the file going up and added meanwhile; mostly
  // closes the editor after, or deletes a file the site added amid a kill.
  bool ReplaceThenCopysEditor();
  // A local archive keeps the aid of the site's archive an earlier commit
  // added; that archive is gone from the site (deleted on the web), the
  // user commits it again while the site holds the add, the add is cut (a
  // kill, a leave), and the user commits it once more.
  bool RecommitGone();

  // Edits, on the submitted page, an archive a local archive's earlier
  // commit added (its texts), then mostly commits that local archive: the
  // commit is to keep the edit.
  bool EditAddedThenCommit();
  // Commits a local archive whose earlier commit's outcome is unknown while
  // the site holds the search with which that commit first looks for the
  // site's archive; meanwhile the user changes that archive on the
  // submitted page (a part deleted or retitled, the parts reordered, the
  // archive edited). The commit, once it finds the archive, is not to undo
  // the change: the page refuses it with a word until the commit's answer.
  // (One of ChangeAddedArchive's ways, for the local archive row.)
  bool ChangeWhileLookingUp(UiUploadingVideoWidget* row, qint64 aid);
  // The local archives of the member whose earlier commit's outcome is
  // unknown, nothing of theirs on its way, with the site's archive that
  // commit added (holding a file it sent).
  std::vector<std::pair<UiUploadingVideoWidget*, qint64>> LookingCommits() const;

  // Deletes, on the submitted page, a part of an archive a local archive's
  // earlier commit added, the site holding the deletion; meanwhile the user
  // commits that local archive (its submission mostly refused, so that it
  // stays), whose commit takes the file out of the site's archive itself.
  // Then the page's deletion reaches a site that no longer holds the file:
  // the part is to stay out of the local archive.
  bool DeleteThereThenCommit();
  // Deletes the first part of one of the member's archives on the submitted
  // page, whose local record (its local copy, made now by a file given
  // there when it has none) loses it, and kills the client at once: the
  // numbers of the record's parts on disk keep the gap. Then the user adds
  // a file to that record on the uploading page and drags it up one place.
  bool GapThenAddAndDrag();
  // Opens the archive on the submitted page; one without a local record
  // first gets its local copy, made for a file given there (paused at
  // once). False when it is not shown at the end.
  bool OpenWithLocalRecord(qint64 aid);
  // Deletes a part of one of the member's archives on the submitted page,
  // whose local record loses it; the site breaks the transfer of the
  // deletion and of the taking back that goes on with it, so that the file
  // is kept for the next login. Then the member deletes the whole archive
  // there and logs out.
  bool WithdrawalKeptThenArchiveDeleted();

  // Adds a file on the submitted page to one of the member's archives
  // (its local copy is made), the site refuses the file's add, the user
  // opens the copy's editor and types a title; then leaves the client, or
  // logs out and in again, or deletes a part of the copy and the client is
  // killed: the copy is restored with what it owes (its edit, its order).
  bool CopyEditorLeftOpen();
  // A local copy whose part order the site refused waits for the user: the
  // user submits its editor again while the site holds part orders, and
  // the client leaves or is killed before the order's answer: the copy that
  // is restored must send its order again.
  bool ResendRefusedOrder();
  // The site is to refuse the next request to the path (an error code).
  void RefuseNext(const std::string& path);

  bool LogInAs(int member_index);
  // A row of the uploading page, mostly one whose archive has a request on
  // its way when there is one (null when there is no row).
  UiUploadingVideoWidget* PickRow();
  // Submits in the open editor (filling in what is missing first when
  // `fill`; with the title when not empty) and tells the checks. With
  // `may_lose_key`, the commit of a stored archive now and then starts
  // while the login's key is missing from the profile (put back once the
  // commit ended): nothing goes to the site, and the user is to be told.
  void SubmitIn(class UiEditArchive* editor, const struct ExploreMember& member, bool fill,
                const QString& title, bool may_lose_key = false);
  // A part of a row of the uploading page (null when there is none).
  UiUploadVideoItem* PickPart(UiUploadingVideoWidget** row);
  QPointer<UiUploadingVideoWidget> AddThereThenPause(qint64 aid, qint64* added_id);
  // Which of `count` rows is dragged onto which, and onto which half.
  struct Drag {
    int from = 0;
    int to = 0;
    bool lower = false;
  };
  Drag PickDrag(int count);
  // Answers the question the widget asks now (delete?): "ok" when sure,
  // after telling the checks (`confirmed`), else "cancel".
  void Answer(QWidget* asker, bool sure, const std::function<void()>& confirmed);

  ExploreWorld& world_;
  ExploreChecks& checks_;
  int typed_ = 0;
  std::string last_;  // the user's last action
  // The "on its way" notices shown in windows since left (a leave ends its
  // window and the notices in it).
  int notices_left_ = 0;
  // The last drag on the submitted page began while its rows still slid:
  // the list takes no press then, so neither the drag nor a word of why.
  bool drag_while_sliding_ = false;
};
