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
  mission_id = archive.mission_id;
  refer = archive.refer;
  tags = tag_text::Join(archive.tag);
  keywords_change = 1;
  description = archive.description;
  videos = videos_json;
}
