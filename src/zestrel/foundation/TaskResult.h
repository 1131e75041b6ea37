// What a finished request task hands to the window it reports to. It lives
// on the task thread's stack while the synchronous message is handled: the
// borrowed pointers are valid only then, so a receiver copies what it keeps.
// Each message fills only the fields it is documented to carry.
#pragma once

#include <QtGlobal>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "foundation/PresentationInfo.h"
#include "foundation/missionInfo.h"
#include "foundation/partionInfo.h"
#include "foundation/templateInfo.h"
#include "foundation/videoInfo.h"

struct TaskResult {
  int code = 0;
  int page = 0;
  int page_count = 0;
  int expires = 0;
  int mid = 0;
  int total = 0;
  qint64 id = 0;
  std::string message;
  std::string aid_text;
  std::string upload_url;
  std::string file_name;
  std::string access_key;
  std::string user_name;
  // An archive's title; for an added part (1025), the title its file has in
  // the site's archive (empty: not known).
  std::string title;
  std::wstring face_path;
  // A commit (1026) or a part's add (1025) that may have reached the site
  // without the client learning of it (no reply, or one that said nothing
  // of the archive or the part); a part's deletion (1059) that no reply of
  // the site's answered (the site may still hold the file).
  bool outcome_unknown = false;
  // A commit (1026): the site no longer holds the archive an earlier commit
  // added, which this one was to go on with; nothing was added in its place.
  bool site_archive_gone = false;
  const std::vector<std::string>* notices = nullptr;        // borrowed
  const std::vector<std::string>* links = nullptr;          // borrowed
  const videoInfo* part = nullptr;                          // borrowed
  const std::vector<missionInfo>* missions = nullptr;       // borrowed
  const std::vector<partionInfo>* partitions = nullptr;     // borrowed
  std::vector<PresentationInfo> archives;
  std::vector<templateInfo> templates;
  const nlohmann::json* list = nullptr;  // borrowed: the list inside the parsed reply
  std::shared_ptr<nlohmann::json> data;  // owned: freed with the last copy of the record
};
