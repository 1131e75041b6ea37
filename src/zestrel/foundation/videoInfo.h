// One part of an archive: a row of the table archive_video.
#pragma once

#include <QMetaType>
#include <QtGlobal>

#include <string>
#include <vector>

#include "foundation/ArchiveStates.h"
#include "foundation/uploadInfo.h"

struct videoInfo {
  qint64 tree_id = -1;                 // local id of the owning archive
  std::string eptitle;                 // title of the part
  std::string description;             // description of the part
  std::string state = kVideoLocalState;  // event name of the part's state
  qint64 cid = -1;                     // server id of the part's video
  int duration = 0;
  int index_order = 1;                 // position in the archive, 1 = first
  std::string ctime;
  std::string mtime;
  uploadInfo upload;                   // upload.id is the part's local id
  // An add of this new part to its archive on the site left and no answer
  // said what became of it: the site may hold the file, so the next add
  // looks for it there first.
  bool add_outcome_unknown = false;
  // Server file names of files this part had in its archive on the site
  // before it was given another file, oldest first. Once the site has
  // added the part's file they are taken out of that archive, and only
  // then does the part order go, which names the files the site holds.
  std::vector<std::string> replaced_files;
  // The title an add of this new part gave its file in the site's archive,
  // kept while the site may hold it instead of the part's own (eptitle,
  // changed while the add's outcome was unknown): the part's title is then
  // sent to the site, and this is cleared once the site holds it. Empty
  // otherwise.
  std::string site_title;

  // Whether the site has this part: a part that came from the site, or a
  // new part once the site has added it; a part still local has the
  // local state.
  bool IsOnSite() const { return state != kVideoLocalState; }
};

Q_DECLARE_METATYPE(videoInfo)
