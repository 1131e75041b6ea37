/*
 * Each reader looks the key up once and writes *out only on a match, so callers preset their
 * defaults. Strings must be JSON strings; integers go through the json_text conversions.
 */
#include "server/JsonFields.h"

#include "foundation/JsonText.h"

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
