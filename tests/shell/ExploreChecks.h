// What must hold after every step of the state-machine test, and the model
// of what the user confirmed that some of it is checked against:
//
// - the site holds each archive once (no upload file name in two of its
//   archives, nor twice in one), and every archive it holds that is not
//   submitted is known to the client (its aid or its files in its member's
//   store), has its submission on the way, or was deleted by the user;
// - every archive that left a member's store without the user deleting it
//   is on the site as the user left it (title, parts with their titles, in
//   their order), or the user was told it failed; nothing the user deleted
//   before the site had it is published unless they were told;
// - the uploading page lists exactly the stored archives and parts, and no
//   two of them belong to one archive of the site;
// - a file given on the submitted page is taken, or the user is told why
//   not;
// - every change the user confirmed on the submitted page (an edit, a part
//   edit, a new part order, a deletion) is on the site, or still on its
//   way, or still shown, or the user was told it failed; the details show
//   the title the site holds (or one still on its way);
// - a part not finished is stored paused exactly when the user paused it;
// - no member's database holds another member's rows, no window shows
//   another member's data (rows, templates, submitted list, title bar),
//   no change of a member's archive reaches the site with another
//   member's key, and a success card names what the site holds;
// - every file the site completed has the bytes of the user's file, and
//   a submitted archive names only completed files.
#pragma once

#include <QtGlobal>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class ExploreWorld;

class ExploreChecks {
 public:
  explicit ExploreChecks(ExploreWorld& world);

  // --- what the user confirmed, told by the steps ---
  void ArchiveDeleted(int mid, qint64 archive_id);
  // A local part deleted from its row (its upload file name when it had one).
  void PartDeleted(int mid, qint64 archive_id, qint64 part_id, const std::string& file_name,
                   bool on_site);
  // The user retitled a local part (of that upload file name), or changed
  // the part order of a local archive holding those files: a title or order
  // they set for the same parts on the submitted page is no longer what they
  // want (the local archive's next commit takes its own to the site).
  void LocalPartRetitled(const std::string& file_name);
  void LocalOrderChanged(const std::vector<std::string>& file_names);
  // The user retitled a part of a local copy (of that upload file name)
  // that the site had not taken yet: the copy leaves the page only once the
  // site's archive has that title for it.
  void CopyPartRetitled(int mid, qint64 archive_id, const std::string& file_name,
                        const std::string& title);
  // The user typed a new title for a stored archive: a title they set on
  // the submitted page for the site's archive it belongs to is no longer
  // what they want.
  void LocalTitleTyped(int mid, qint64 archive_id);
  // A file the user added to a stored archive (it may be up and the
  // archive committed before the step ends).
  void PartAdded(int mid, qint64 archive_id, const std::string& path);
  // The editor of a stored archive closed or submitted with this title.
  void TitleConfirmed(int mid, qint64 archive_id, const std::string& title);
  // An archive the user asked to submit.
  void SubmitConfirmed(int mid, qint64 archive_id);
  // A title the user typed in the editor of a local copy never confirmed
  // for submission: closing that editor sends no edit (nor does its restore
  // after a leave, a logout or a kill with it open), so no archive of the
  // site is to get the title unless the user submits the copy.
  void TitleTypedUnsent(int mid, qint64 archive_id, const std::string& title);
  // The user paused (or started) a part.
  void PartPaused(int mid, qint64 part_id, bool paused);
  // Changes sent to an archive on the site: its title (an edit), a part's
  // title, its parts' order (upload file names), a part's or its whole
  // deletion.
  void SiteEditConfirmed(int mid, qint64 aid, const std::string& title);
  void SitePartEditConfirmed(int mid, qint64 aid, const std::string& file_name,
                             const std::string& title);
  void SiteOrderConfirmed(int mid, qint64 aid, const std::vector<std::string>& files);
  void SitePartDeleteConfirmed(int mid, qint64 aid, const std::string& file_name);
  void SiteArchiveDeleteConfirmed(int mid, qint64 aid);
  // A file given to an archive on the submitted page: a new part, or a new
  // file for the part of `replaced_file` (empty for a new part). Wherever
  // the client keeps it meanwhile (the local archive the site's archive
  // belongs to, a new local copy), the site's archive is to hold it, and
  // no longer the replaced file.
  void SiteFileGiven(qint64 aid, const std::string& path, const std::string& replaced_file);
  // A file the user gave on the submitted page, and whether a part names it
  // now: one the client did not take is to be told of in the same step.
  void FileOffered(const std::string& path, bool taken);
  // A local part given another file.
  void PartReplaced(int mid, qint64 archive_id, qint64 part_id, const std::string& old_file_name,
                    bool old_on_site, const std::string& path);
  // The member changed the site's archive on the web (`removed`: the files
  // that left it; `owner_mid` and `title_before`: whose it is and its title
  // before the change): what the client shows of it may be old, and the
  // client is not to bring back what the member removed there.
  void WebChanged(qint64 aid, const std::vector<std::string>& removed, int owner_mid,
                  const std::string& title_before);
  // The client is about to be killed (before Killed).
  void Killing();
  // The client was killed and started again from its files: what it had
  // not saved is gone, and what it had sent may or may not have arrived.
  void Killed();
  // The client is about to leave the ordinary way (before Left).
  void Leaving();
  // The client left the ordinary way: the requests on their way were cut
  // (a withdrawal among them is taken up as it starts again).
  void Left();
  // The site refused a request, or is to refuse the next one to a path.
  void SiteRefused();
  // The site acted on a request (or broke it off) and its answer was lost
  // (the request's path when known).
  void AnswerLost(const std::string& path = std::string());
  // A commit of a stored archive started while the login's key was missing
  // and ended within the step: the user is to have been told it failed.
  void KeylessCommitEnded(int mid, qint64 archive_id);
  // What the user saw go wrong while taking a step (the row a menu acted
  // on was not the one clicked): reported by the next Check.
  void Saw(const std::string& wrong);
  // The site answers everything from now on: what waits only for answers
  // is to be done at the next check.
  void Ending() { ending_ = true; }

  // Empty when everything holds after the step, else what broke first
  // (leaving out what `known` says is a known fault); `check` gets the name
  // of the check that found it.
  std::string Check(const std::function<bool(const std::string&)>& known = nullptr,
                    std::string* check = nullptr);

 private:
  struct Part {
    qint64 id = -1;
    std::string file_name;
    std::string title;
    std::string path;
    int index = 0;
    bool on_site = false;
    bool paused = false;
    bool finished = false;
  };
  struct Archive {
    qint64 id = -1;
    qint64 aid = -1;
    std::string title;
    std::string tags;
    std::string description;
    std::vector<Part> parts;
    // An earlier commit may have reached the site: the next commit goes on
    // with the site's archive of this aid, or the one holding a sent file.
    qint64 added_aid = -1;
    bool outcome_unknown = false;
    std::vector<std::string> sent_files;
  };
  // What the model keeps of one local archive of a member.
  struct Known {
    Archive last_seen;
    std::string confirmed_title;  // empty: as stored
    int confirmed_step = 0;       // the user's last submit or close
    bool deleted = false;         // the user deleted it
    bool gone = false;            // left the store; already checked
    int seen_step = 0;            // first seen stored
  };
  using Key = std::pair<int, qint64>;  // member, local id

  // The member's archive of that local id as known, or as stored now when
  // not seen yet; end() when the member's store has none.
  std::map<Key, Known>::iterator KnownNow(int mid, qint64 archive_id);
  // Keeps the title the site's archive of that aid has now among those a
  // card may name (see page_titles_before_).
  void NoteSiteTitle(int mid, qint64 aid);
  // A change the user confirmed that the site must get.
  struct Expectation {
    int mid = -1;
    qint64 aid = -1;
    int step = 0;
    // The step the site was first seen to have it: from then on it stays,
    // unless the user asked for something else since (see Superseded).
    int reached = 0;
    std::string what;
    std::function<bool()> holds;    // the site has it (or it no longer applies)
    std::function<bool()> pending;  // on its way, or still shown as asked
    // For a part order: the files it names.
    std::vector<std::string> files;
  };
  // A file of a local part the user deleted, unless the site has it.
  void NoteDeletedFile(int mid, const std::string& file_name, bool on_site, bool of_copy = false);
  // Replaces the expectation of the same key.
  void Expect(const std::string& key, Expectation expectation);
  // Whether the user asked since for what may undo it on the site: a local
  // copy of the archive made or confirmed later, a change on the web; or
  // was told that something failed.
  bool Superseded(const Expectation& expectation) const;
  // Whether a request to the path with the parameter waits at the site.
  bool Waiting(const std::string& path, const std::string& key, const std::string& value) const;

  // The member's stored archives: the store for the member it holds, the
  // database file for the others.
  void SeeLocalArchives();
  std::map<qint64, Archive> ReadStore(int mid) const;
  std::map<qint64, Archive> ReadDatabase(int mid) const;
  // The withdrawals the member's database keeps for their next login.
  int KeptWithdrawals(int mid) const;

  std::string CheckSiteArchives() const;
  std::string CheckLocalArchives();
  std::string CheckGone(int mid, const Known& known) const;
  // The local copy left the page with the titles the user gave its parts
  // there on the site (the records of it are dropped).
  std::string CheckCopyPartTitles(int mid, const Known& known);
  // The upload file names the site completed with the bytes of the local
  // file.
  std::vector<std::string> UploadsOf(const std::string& path) const;
  std::string CheckDeletedFiles() const;
  // Whether, in the step the user deleted the file, a failure that counts
  // was shown after the deletion.
  bool ToldInDeletionStep(const std::string& file,
                          const std::function<bool(const QString&)>& counts) const;
  // Whether a local archive of the member goes on, at its next commit, with
  // the site's archive aid, which holds the file.
  bool NextCommitGoesOnWith(int mid, qint64 aid, const std::string& file) const;
  std::string CheckRows() const;
  // The rows of the uploading page list their parts in their stored order.
  std::string CheckPartNumbers() const;
  std::string CheckMembers() const;
  // Every change of an archive the site got came with a key of the member
  // whose archive it is.
  std::string CheckKeys() const;
  std::string CheckWindowTexts() const;
  std::string CheckCards() const;
  std::string CheckFiles() const;
  std::string CheckExpectations();
  std::string CheckDetails() const;
  std::string CheckPaused() const;
  std::string CheckSettledCopies() const;
  // A failure was told to the member since the first `from` things were
  // shown (that `counts`, when given).
  bool FailureToldAfter(int mid, std::size_t from,
                        const std::function<bool(const QString&)>& counts = nullptr) const;
  std::string CheckEarlyOrders() const;
  // Notes the step for every local copy of the store whose files are not
  // all up and on the site.
  void NoteUnsettledCopies();
  // A local copy's part order on its way as the client ends is the one
  // that counts from then on: a failure told before it excuses nothing.
  void NoteOrdersCutShort();
  // The site's archives whose part order the site refused since the last
  // check for naming other files than they hold.
  void NoteRefusedOrders();
  std::set<long long> orders_refused_now_;
  std::map<long long, int> orders_refused_seen_;
  std::string CheckReplacedFiles() const;
  std::string CheckOfferedFiles();
  std::string CheckOneLocalArchive() const;
  // The site's archive a local archive belongs to: its aid, the one an
  // earlier commit added, or one holding a file a commit of unknown outcome
  // sent (-1: none).
  qint64 SiteAidOf(const Archive& local, int mid) const;
  // A part the user deleted on the submitted page, once the site's archive
  // lost it, is in no local copy of that archive (whose part order would
  // name it and be refused), nor in the local archive an earlier commit
  // added it for (whose next commit would add it again).
  std::string CheckPageDeletedParts() const;
  std::string CheckUnsentTitles() const;
  std::string CheckKeylessCommits();
  // A part the user deleted on the submitted page that its local record
  // (the archive's local copy, or the local archive an earlier commit added
  // it for) held: once the deletion is answered, while the site's archive
  // still holds its file, the record holds the part again; its answer lost
  // (the file still there), the client goes on taking the file out.
  std::string CheckPageDeletionsKept();
  // A deleted file kept to be taken out of a site's archive that the site
  // no longer has is not kept past the next login that sends it: the
  // archive holds nothing any more, and the user is not to be told at
  // every login that the part could not be deleted.
  std::string CheckGoneArchiveWithdrawals();
  // Per aid of a site's archive gone while a withdrawal of its member's
  // store named it: the count of logins when first seen so.
  std::map<qint64, int> withdrawals_of_gone_;
  // The client's count of logins at the last check, and the step it last
  // changed in.
  int logins_seen_ = 0;
  int login_step_ = 0;

  ExploreWorld& world_;
  std::map<Key, Known> known_;
  // Upload file names of local parts the user deleted before the site had
  // them, with the member and step.
  std::map<std::string, std::pair<int, int>> deleted_files_;
  // Per such file, how many things the user had been shown when it was
  // deleted: a failure told later in the same step tells of it.
  std::map<std::string, std::size_t> deleted_told_from_;
  std::map<std::string, Expectation> expectations_;
  // Per member and part, whether the user left it paused.
  std::map<Key, bool> paused_;
  // Per aid, the titles of the user's edits not yet answered, with the
  // step of the latest.
  std::map<qint64, std::pair<std::set<std::string>, int>> edits_;
  // Archives the member changed on the web, and those of them whose
  // details may still show them as before (until the details show
  // another).
  std::map<qint64, int> web_changed_;  // with the step of the last change
  mutable std::set<qint64> web_stale_;
  // Archives never submitted whose withdrawal the user was told failed.
  mutable std::set<qint64> told_undeleted_;
  // Files the member removed from the site's archives on the web.
  std::set<std::string> web_removed_;
  // Local copies whose part order the client's end cut short: how many
  // things had been shown by then.
  std::map<Key, std::size_t> order_cut_at_;
  // Local copies a part of which the user deleted last: how many things
  // had been shown by then.
  std::map<Key, std::size_t> copy_part_deleted_at_;
  // Per member, the titles their archives had on the site before a change
  // on the web (a retitle, a deletion).
  std::set<std::pair<int, std::string>> web_titles_before_;
  // Per aid, the step of the last change the user sent from the submitted
  // page.
  std::map<qint64, int> page_changed_;
  // Per aid, the files given on the submitted page (local paths), and the
  // upload file names they replaced there.
  std::map<qint64, std::set<std::string>> page_given_;
  std::map<qint64, std::set<std::string>> page_replaced_;
  // Per aid and upload file name, the parts the user deleted on the
  // submitted page: the member and the step.
  std::map<std::pair<qint64, std::string>, std::pair<int, int>> page_deleted_;
  // The keyless commits of the step: member, local id, step.
  struct Keyless {
    int mid = -1;
    qint64 archive_id = -1;
    int step = 0;
  };
  std::vector<Keyless> keyless_;
  // Per aid and upload file name, a part deleted on the submitted page
  // that a local record held then: the member, the record and the step.
  struct PageDeletion {
    int mid = -1;
    qint64 record = -1;
    int step = 0;
    int logins = 0;  // the client's count of logins then
  };
  std::map<std::pair<qint64, std::string>, PageDeletion> page_deletions_;
  // A local record's part order as the user left it (upload file names, by
  // stored number) when a part of it was deleted on the submitted page, its
  // numbers all different: a refused deletion puts the part back in its
  // place, the order and the numbers as they were. Per member and record,
  // the order and the step; checked once the record's rows lie still.
  std::map<Key, std::pair<std::vector<std::string>, int>> orders_before_page_deletion_;
  // The order to compare with once the part is back (see above).
  std::map<Key, std::pair<std::vector<std::string>, int>> kept_part_orders_;
  // The last step the user changed a part order (on either page).
  int order_changed_step_ = 0;
  // The record's parts by stored number (empty when two share a number).
  static std::vector<std::string> DistinctOrder(const std::vector<Part>& parts);
  // A part back in its local record after a refused deletion on the
  // submitted page left the record's order as it was.
  std::string CheckKeptPartOrders();
  // The last step the answer of a part's deletion was lost.
  int lost_deletion_step_ = 0;
  int last_kill_step_ = 0;
  int refused_step_ = 0;  // the last step the site refused (or was to)
  int lost_step_ = 0;     // the last step an answer was lost (or was to be)
  int last_leave_step_ = 0;
  // The last step a refusal or a lost answer the site was made to give
  // later (at the next request to a path) was still to come, or came.
  int spoiled_step_ = 0;
  bool spoil_armed_ = false;
  void NoteArmedSpoils();
  // Taken by Leaving: the orders still sliding then, and the refusals of
  // part orders the site had in store.
  std::vector<std::string> sliding_at_leave_;
  std::size_t order_refusals_at_leave_ = 0;
  std::string seen_wrong_;
  // Per member and part, the file the user gave it last.
  std::map<Key, std::string> replaced_;
  bool ending_ = false;
  // Per member and local copy, the last step it waited for a file (up or
  // added to the site).
  std::map<Key, int> unsettled_step_;
  // Per member and local copy owing the site its edit, the step it was
  // first seen owing it, or the site last took an edit of its archive (a
  // copy still owing then was told that edit's answer was lost); and the
  // count of those edits the site took.
  std::map<Key, int> owed_step_;
  std::map<Key, int> edits_taken_;
  // Per upload file name, a local copy's part the user retitled before the
  // site took it (see CopyPartRetitled).
  struct CopyTitle {
    int mid = -1;
    qint64 archive_id = -1;
    std::string title;
    int step = 0;
    std::size_t shown = 0;  // how many things had been shown by then
  };
  std::map<std::string, CopyTitle> copy_titles_;
  // Files given on the submitted page in this step that no part took.
  std::vector<std::string> not_taken_;
  // Titles typed in editors of local copies never confirmed for
  // submission, with the member and copy.
  std::map<std::string, Key> unsent_titles_;
  // Per member and title given in an edit on the submitted page, the step
  // of that edit.
  std::map<std::pair<int, std::string>, int> page_titles_;
  // Titles archives had when the user retitled them on the submitted page,
  // or when a local record of theirs (a local copy, a committed local
  // archive) was made or confirmed: that record's cards may name them.
  std::set<std::pair<int, std::string>> page_titles_before_;
};
