/*
 * Builds a commit's parameters from a local archive record, and converts the part a later look-up
 * of the site's archive needs into JSON text and back. Both converting paths run the default
 * constructor first, so mid starts as the profile's current member. FromLookUpRecord does not
 * throw on bad text: each member that is missing or of the wrong type keeps its default.
 */
#include "foundation/submitInfo.h"

#include <nlohmann/json.hpp>

#include "foundation/Profile.h"
#include "foundation/TagText.h"
#include "foundation/ugcInfo.h"

submitInfo::submitInfo() : mid(Profile::GetInstance()->GetCurrentMid()) {}

submitInfo::submitInfo(const ugcInfo& archive, const std::string& videos_json) : submitInfo() {
  id = archive.id;
  aid = archive.aid;
  // The kind is held as decimal text, e.g. 2 becomes "2".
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
  // Tags are joined without blanks, e.g. {"a", "b"} gives "a,b".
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
  // E.g. refer "src" and description "text" give "src text"; an empty description still gets the
  // blank after the source.
  return refer.empty() ? description : refer + " " + description;
}

std::string submitInfo::LookUpRecord() const {
  nlohmann::json record = {{"id", id},
                           {"mid", mid},
                           {"title", title},
                           {"videos", videos},
                           {"added_aid", added_aid},
                           {"outcome_unknown", outcome_unknown},
                           {"sent_titles", sent_titles},
                           {"sent_files", sent_files}};
  // The replace handler keeps dump from throwing on bytes that are not valid UTF-8, which become
  // replacement characters instead. An indent of -1 gives compact text.
  return record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

submitInfo submitInfo::FromLookUpRecord(const std::string& text) {
  submitInfo info;
  // Parsing with exceptions off turns malformed text into a discarded value, which is not an
  // object, so info keeps every default.
  const nlohmann::json record = nlohmann::json::parse(text, nullptr, false);
  if (!record.is_object()) return info;
  // Only integer JSON numbers count, so "id": 3.5 or "id": "3" gives the fallback.
  auto number = [&record](const char* key, qint64 fallback) {
    auto it = record.find(key);
    return it != record.end() && it->is_number_integer() ? it->get<qint64>() : fallback;
  };
  auto text_of = [&record](const char* key) {
    auto it = record.find(key);
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  auto texts_of = [&record](const char* key) {
    std::vector<std::string> texts;
    auto it = record.find(key);
    if (it == record.end() || !it->is_array()) return texts;
    // Entries that are not strings are skipped rather than kept as empty texts.
    for (const nlohmann::json& entry : *it)
      if (entry.is_string()) texts.push_back(entry.get<std::string>());
    return texts;
  };
  info.id = number("id", -1);
  // A missing mid falls back to the current member the default constructor took from the profile.
  info.mid = static_cast<int>(number("mid", info.mid));
  info.title = text_of("title");
  info.videos = text_of("videos");
  // An empty or missing videos text becomes "[]", the same empty parts list a default record
  // holds.
  if (info.videos.empty()) info.videos = "[]";
  info.added_aid = number("added_aid", -1);
  auto unknown = record.find("outcome_unknown");
  // Only a JSON true sets the flag; a missing or non-boolean member leaves the outcome known.
  info.outcome_unknown = unknown != record.end() && unknown->is_boolean() && unknown->get<bool>();
  info.sent_titles = texts_of("sent_titles");
  info.sent_files = texts_of("sent_files");
  return info;
}
