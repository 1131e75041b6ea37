#include "foundation/submitInfo.h"

#include "foundation/Profile.h"
#include "foundation/TagText.h"
#include "foundation/ugcInfo.h"

submitInfo::submitInfo() : mid(Profile::GetInstance()->GetCurrentMid()) {}

submitInfo::submitInfo(const ugcInfo& archive, const std::string& videos_json) : submitInfo() {
  id = archive.id;
  aid = archive.aid;
  copyright = std::to_string(archive.copyright);
  cover_path = archive.cover_path;
  cover = archive.cover_url;
  title = archive.title;
  type_id = archive.type_id;
  // The record keeps the event of a self-made archive and the source of a
  // reprint when the user switches kind (switching back shows them again);
  // only the current kind's field is sent, so a former source is not glued
  // in front of a self-made archive's description and a reprint joins no
  // former event.
  mission_id = archive.copyright == 1 ? archive.mission_id : -1;
  refer = archive.copyright == 2 ? archive.refer : std::string();
  tags = tag_text::Join(archive.tag);
  keywords_change = 1;
  description = archive.description;
  videos = videos_json;
  added_aid = archive.added_aid;
  outcome_unknown = archive.commit_outcome_unknown;
  sent_titles = archive.sent_titles;
  sent_files = archive.sent_files;
}

std::string submitInfo::SentDescription() const {
  return refer.empty() ? description : refer + " " + description;
}
