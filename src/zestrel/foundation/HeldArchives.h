// Local archives with a request to the site on its way: a commit, an edit,
// a part order, or a part being added to the archive on the site. Until the
// answer has come, the user's changes to such an archive (its editor, a part
// edit, a new part order, a file added, replaced or deleted, the archive
// deleted) are refused with a word of why: the request carries what the
// archive held when it left, and its answer may remove the archive.
// A held archive that is a local copy of an archive on the site, or whose
// earlier commit the site added (its aid kept), holds that archive too: the
// submitted page refuses its changes (edit, deletion, parts) likewise. So
// does the withdrawal of a deleted archive's site archive, until its answer.
// A commit that first looks for the site's archive an earlier commit of
// unknown outcome may have added holds every site archive until its answer:
// it may find any of them and bring it to the local archive.
// The main window keeps the set; the rows, lists and editors ask it.
// GUI thread only.
#pragma once

#include <QtGlobal>

#include <set>

class HeldArchives {
 public:
  // The held local archives, and the site aids of the archives they hold
  // (with every_site_aid, all of them).
  static void Set(std::set<qint64> archive_ids, std::set<qint64> site_aids = {},
                  bool every_site_aid = false);
  static bool Contains(qint64 archive_id);
  static bool ContainsSiteAid(qint64 aid);
};
