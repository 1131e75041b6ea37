// One archive (a submission): a row of the table archive.
#pragma once

#include <QMetaType>
#include <QtGlobal>

#include <string>
#include <vector>

#include "foundation/ArchiveStates.h"

struct ugcInfo {
  qint64 id = -1;                    // row id in table archive; -1 = none
  int state = kLocalArchiveState;    // review state; local = never submitted
  std::string title;
  int type_id = -1;                  // partition (type) id
  int copyright = 0;                 // 1 own work, 2 reprint, 0 not chosen
  int mission_id = -1;               // event id
  std::string refer;                 // reprint source
  std::string cover_url;             // server address of the cover
  std::string cover_path;            // local cover picture
  std::vector<std::string> tag;      // stored joined with ","
  std::string description;
  int keywords_change = 1;
  std::string reject_reason;         // from the server only; never stored
  qint64 aid = -1;                   // server archive id; -1 until committed
  bool is_conform_autoSubmit = false;  // submit by itself once uploads finish
  // What is known of a commit that did not end in a submitted archive. Not
  // `aid`: the archive is still a local one, not a copy of a submitted one.
  // The site added the archive under this id but its submission did not go
  // through: the next commit submits it instead of adding another (-1: none).
  qint64 added_aid = -1;
  // A commit left and no answer said what became of it: the site may hold
  // the archive, so the next commit looks for it there before adding one.
  bool commit_outcome_unknown = false;
  // While the outcome is unknown or the aid is kept: what the commits that
  // may have reached the site sent, their titles and their parts' server
  // file names. The next commit looks for an archive of one of these titles
  // that holds one of these files (a server file name belongs to one
  // upload); of the site's archive it takes away only these files.
  std::vector<std::string> sent_titles;
  std::vector<std::string> sent_files;
  // A local copy of an archive on the site whose editor was left open (the
  // client ended or the member logged out): closing it would have sent the
  // edit, and the part order after it. The next restore sends them.
  bool edit_owed = false;

  // Whether an archive id names an archive on the site: the site numbers
  // its archives from 1; -1 (and 0) stand for none yet.
  static bool IsSiteAid(qint64 aid) { return aid > 0; }
  // Whether the site has this archive (it was committed).
  bool IsOnSite() const { return IsSiteAid(aid); }

  // Whether the archive may be submitted: confirmed for automatic submission,
  // titled, typed, tagged, described, and either own work or a reprint that
  // names its source.
  bool IsComplete() const;
};

Q_DECLARE_METATYPE(ugcInfo)
