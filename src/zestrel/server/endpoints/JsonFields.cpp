/*
 * Copies single members of a JSON dictionary into typed fields and leaves a field untouched when
 * its key is absent or of another type, so callers can preset defaults. ReadPart combines these
 * readers for one archive part. CappedSize bounds how much of a reply list the tasks walk, and
 * PartFileNames collects and sorts the parts' file names.
 */
#include "server/endpoints/JsonFields.h"

#include <algorithm>

#include "foundation/JsonText.h"
#include "platform/Logging.h"

void JsonFields::ReadString(const nlohmann::json& dict, const char* key, std::string* out) {
  auto it = dict.find(key);
  // find on a JSON value that is not an object returns end(), so a non-dictionary also leaves *out
  // as it was.
  if (it != dict.end() && it->is_string()) *out = it->get<std::string>();
}

void JsonFields::ReadString(const nlohmann::json& dict, const char* key, QString* out) {
  auto it = dict.find(key);
  if (it != dict.end() && it->is_string()) *out = QString::fromStdString(it->get<std::string>());
}

void JsonFields::ReadInt(const nlohmann::json& dict, const char* key, int* out) {
  auto it = dict.find(key);
  if (it != dict.end()) json_text::ToInt(*it, out);
}

void JsonFields::ReadInt64(const nlohmann::json& dict, const char* key, qint64* out) {
  auto it = dict.find(key);
  if (it != dict.end()) json_text::ToInt64(*it, out);
}

void JsonFields::ReadPart(const nlohmann::json& dict, videoInfo* part) {
  ReadString(dict, "eptitle", &part->eptitle);
  ReadString(dict, "description", &part->description);
  ReadInt(dict, "index_order", &part->index_order);
  ReadString(dict, "state", &part->state);
  ReadInt64(dict, "cid", &part->cid);
  ReadInt(dict, "duration", &part->duration);
  ReadString(dict, "ctime", &part->ctime);
  ReadString(dict, "mtime", &part->mtime);
  const auto size = dict.find("filesize");
  // Unlike the other fields, filesize is reset to 0 when it is missing or not an integer (1.5 or
  // "1024", for example), so a reused videoInfo never keeps an earlier size.
  part->upload.filesize =
      size != dict.end() && size->is_number_integer() ? size->get<qint64>() : 0;
  ReadString(dict, "filename", &part->upload.filename);
}

std::size_t JsonFields::CappedSize(const nlohmann::json& list, std::size_t max, const char* what) {
  // An object is counted by its number of members, and any other value gives 0.
  if (!list.is_array() && !list.is_object()) return 0;
  if (list.size() <= max) return list.size();
  LOG(WARNING) << what << ": " << list.size() << " in the reply, the first " << max
               << " are read";
  return max;
}

std::vector<std::string> JsonFields::PartFileNames(const nlohmann::json& parts) {
  std::vector<std::string> names;
  if (!parts.is_array()) return names;
  for (const nlohmann::json& part : parts) {
    if (!part.is_object()) continue;
    std::string name;
    ReadString(part, "filename", &name);
    // A part without "filename" adds an empty string, which sorts before every other name.
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}
