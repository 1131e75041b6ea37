// The tasks the main window has started for a local archive or part whose
// completion message has not arrived yet: commits, edits, part orders,
// upload addresses, added parts and parts leaving the store. Each mark also
// names the member whose database the local id belongs to: after a logout
// and another login the same id names another user's archive, which a late
// answer must not touch, and questions about what is on its way are asked
// for the member whose database the store holds now.
#pragma once

#include <QtGlobal>

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

class Task;

class TasksInFlight {
 public:
  // kAddress and kAddPart are marked by part id; kStaleAddress is an
  // address asked for a file the part has been given another file since.
  // kSiteEdit is an edit sent from the submitted page, by the site's id;
  // kPartDeletion a part's removal from the store, by its archive's id;
  // kReplacedDeletion the deletion on the site of a file a part had there
  // before it was given another one, by the part's id; kWithdrawal the
  // taking back of a deleted archive's site archive, by the id of its
  // withdrawal row; kPartWithdrawal the taking out of the site's archive of
  // a file the user deleted from a local copy (its add unanswered, or
  // answered), by its part withdrawal row; kPartTitle the part's own title
  // sent to the site's archive that holds its file under the title an add
  // gave it, by the part's id.
  enum class Kind {
    kCommit, kEdit, kOrder, kAddress, kStaleAddress, kAddPart, kSiteEdit, kPartDeletion,
    kReplacedDeletion, kWithdrawal, kPartWithdrawal, kPartTitle
  };
  struct Mark {
    // The archive's id, the part's for kAddress, kAddPart, kReplacedDeletion
    // and kPartTitle, the aid for kSiteEdit.
    qint64 id = -1;
    Kind kind = Kind::kCommit;
    int mid = -1;  // whose database the id is of
    qint64 held = -1;  // the local archive the request holds until its answer, or -1
    // The site's archive the request holds until its answer, or -1: one a
    // withdrawal may delete whole, which no change on the submitted page may
    // race.
    qint64 held_aid = -1;
    std::string title;  // kCommit: the title the request carries
    // kCommit of an archive whose earlier commit's outcome is unknown: it
    // looks for the site's archive that commit may have added, which may be
    // any of the member's (found by its files, whatever its title), and
    // brings it to what the local archive held when the request left. Every
    // site archive of the member is held until its answer: a change on the
    // submitted page meanwhile would be undone.
    bool looks_up = false;
  };

  // The member whose database the store holds now.
  void SetMember(int mid) { mid_ = mid; }
  int Member() const { return mid_; }

  // Marks the task as on its way for the id of the current member.
  void Add(const Task* task, qint64 id, Kind kind);
  // The same, for a request that holds a local archive until its answer.
  void AddHolding(const Task* task, Mark mark);
  // The current member's archives that a request holds now.
  std::set<qint64> HeldArchives() const;
  // The current member's site archives that a request holds now (held_aid).
  std::set<qint64> HeldSiteAids() const;
  // Whether a request of the current member holds every site archive of
  // theirs now (looks_up).
  bool HoldsEverySiteAid() const;
  // The task's request holds that site archive from now on (held_aid).
  void HoldSiteAid(const Task* task, qint64 aid);
  // Whether a task of that kind is on its way for the current member's id.
  bool Has(qint64 id, Kind kind) const;
  // Removes the task's mark (into `taken` when there is one). False when the
  // task was started for the ids of a member other than the current one;
  // true for a task without a mark.
  bool Take(const Task* task, Mark* taken = nullptr);
  // The part has been given another file: an address still on its way for
  // it was asked for the old one.
  void MarkAddressStale(qint64 part_id);
  std::size_t Size() const { return marks_.size(); }

 private:
  std::map<const Task*, Mark> marks_;
  int mid_ = -1;
};
