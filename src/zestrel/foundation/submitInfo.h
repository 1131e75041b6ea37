// The parameters of one archive commit or edit request.
#pragma once

#include <QtGlobal>

#include <string>
#include <vector>

struct ugcInfo;

struct submitInfo {
  submitInfo();  // mid starts as the profile's current member id
  // The commit or edit of the archive with the given "videos" text; the
  // keywords always count as changed.
  submitInfo(const ugcInfo& archive, const std::string& videos_json);

  // The description as the site gets it: the reprint source, a blank and
  // the description, or the description alone without a source.
  std::string SentDescription() const;

  // What a look-up of the site's archive needs of it (id, title, videos and
  // what is known of earlier commits) as JSON text, kept for a withdrawal
  // that may be cut before its answer; and back. A damaged text gives a
  // record that may be on the site nowhere (added_aid -1, outcome known).
  std::string LookUpRecord() const;
  static submitInfo FromLookUpRecord(const std::string& text);

  qint64 id = -1;          // local archive id
  int mid = -1;            // member id
  qint64 aid = -1;         // server archive id (edits)
  std::string copyright;   // decimal text
  std::string cover_path;  // local cover picture to upload first
  std::string cover;       // cover address; sent only when not empty
  std::string title;
  int type_id = -1;        // partition id
  int mission_id = 0;      // sent only when not -1
  std::string refer;       // when set, the sent description is refer + " " + description
  std::string tags;        // joined with ","
  int keywords_change = 1;
  std::string description;
  std::string videos = "[]";  // the archive's parts as JSON
  // Commits: what is known of an earlier commit of the archive (ugcInfo).
  qint64 added_aid = -1;
  bool outcome_unknown = false;
  std::vector<std::string> sent_titles;
  std::vector<std::string> sent_files;
};
