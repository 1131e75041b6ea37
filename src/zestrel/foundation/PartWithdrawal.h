// A file the user deleted from a local copy of a submitted archive while its
// add to that archive on the site was on its way or of unknown outcome: the
// site may hold it, or come to, and it is taken out of that archive again.
// Kept in the database until that is done, so that a client that ends first
// takes it up at the member's next login.
#pragma once

#include <QtGlobal>

#include <string>

struct PartWithdrawal {
  qint64 id = -1;       // the row's id
  qint64 aid = -1;      // the site's archive
  std::string file_name;  // the file's server name
  qint64 part_id = -1;  // the local part the file was deleted from
};
