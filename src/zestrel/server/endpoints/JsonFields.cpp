#include "server/endpoints/JsonFields.h"

#include <algorithm>

#include "foundation/JsonText.h"
#include "platform/Logging.h"

void JsonFields::ReadString(const nlohmann::json& dict, const char* key, std::string* out) {
  auto it = dict.find(key);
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

std::size_t JsonFields::CappedSize(const nlohmann::json& list, std::size_t max, const char* what) {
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
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}
