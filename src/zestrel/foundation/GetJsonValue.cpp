/*
 * Each getter parses the reply with ParseReply, walks the dotted path with Find and checks the
 * node's type; the int, bool and string getters copy the value out, while the list and object
 * getters go through TakeIf, which moves the node out of the local tree into a heap value the
 * caller owns.
 */
#include "foundation/GetJsonValue.h"

#include "foundation/JsonText.h"
#include "foundation/SecretMask.h"
#include "platform/Logging.h"

namespace {

// Parses the reply and logs as every getter does; null when the reply is
// not a JSON object.
nlohmann::json ParseReply(const std::string& json, const std::string& path) {
  nlohmann::json root = json_text::Parse(json);
  // Logged before the parse result is checked, so every call logs INFO.
  LOG(INFO) << "get " << path << " from json";
  if (root.is_discarded() || !root.is_object()) {
    LOG(ERROR) << "json error, " << TextForLog(json);
    // A null root fails Find's first object check, so each getter falls back to its default.
    return nlohmann::json();
  }
  return root;
}

// The value at the dotted path inside root, or null when a step is missing
// or not an object.
nlohmann::json* Find(nlohmann::json& root, const std::string& path) {
  nlohmann::json* node = &root;
  size_t start = 0;
  while (true) {
    if (!node->is_object()) return nullptr;
    // For "data.page" the first pass finds the dot at 4 and looks up "data"; the next starts at 5,
    // finds no dot and returns the node for "page".
    const size_t dot = path.find('.', start);
    const std::string name = path.substr(start, dot == std::string::npos ? std::string::npos
                                                                         : dot - start);
    auto it = node->find(name);
    if (it == node->end()) return nullptr;
    // The pointer is into root, so it is valid only while the caller's root lives.
    node = &*it;
    if (dot == std::string::npos) return node;
    start = dot + 1;
  }
}

std::unique_ptr<nlohmann::json> TakeIf(const std::string& json, const std::string& path,
                                       bool (nlohmann::json::*is_type)() const noexcept) {
  nlohmann::json root = ParseReply(json, path);
  nlohmann::json* node = Find(root, path);
  if (!node || !(node->*is_type)()) return nullptr;
  return std::make_unique<nlohmann::json>(std::move(*node));
}

}  // namespace

template <>
int GetJsonValue<int>(const std::string& json, const std::string& path) {
  nlohmann::json root = ParseReply(json, path);
  const nlohmann::json* node = Find(root, path);
  int value = kJsonIntMissing;
  // ToInt fails for 2.5 or 3000000000, giving -1000, which reads the same as a stored -1000.
  if (node && json_text::ToInt(*node, &value)) return value;
  return kJsonIntMissing;
}

template <>
bool GetJsonValue<bool>(const std::string& json, const std::string& path) {
  nlohmann::json root = ParseReply(json, path);
  const nlohmann::json* node = Find(root, path);
  // Only a JSON boolean counts: 1 or "true" give false.
  return node && node->is_boolean() ? node->get<bool>() : false;
}

template <>
std::string GetJsonValue<std::string>(const std::string& json, const std::string& path) {
  nlohmann::json root = ParseReply(json, path);
  const nlohmann::json* node = Find(root, path);
  return node && node->is_string() ? node->get<std::string>() : std::string();
}

template <>
std::unique_ptr<nlohmann::json> GetJsonValue<JsonList>(const std::string& json,
                                                       const std::string& path) {
  return TakeIf(json, path, &nlohmann::json::is_array);
}

template <>
std::unique_ptr<nlohmann::json> GetJsonValue<JsonDict>(const std::string& json,
                                                       const std::string& path) {
  return TakeIf(json, path, &nlohmann::json::is_object);
}
