// Reads one value at a dotted path ("data.page") out of a JSON reply text.
// Each call parses the whole text, logs INFO "get <path> from json", and
// logs ERROR "json error, <text>" when the text is not a JSON object. The
// value's default comes back when the text does not parse, is not an object,
// lacks the path or holds another type there:
//
//   GetJsonValue<int>          -1000 (a number with a fraction is no int)
//   GetJsonValue<bool>         false
//   GetJsonValue<std::string>  empty text (a number is no string)
//   GetJsonValue<JsonList>     null; else the array, owned by the caller
//   GetJsonValue<JsonDict>     null; else the object, owned by the caller
//
// A member name that itself holds "." cannot be reached.
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

// Selectors for the list and object getters.
struct JsonList {};
struct JsonDict {};

template <typename T>
struct JsonValueResult {
  using type = T;
};
template <>
struct JsonValueResult<JsonList> {
  using type = std::unique_ptr<nlohmann::json>;
};
template <>
struct JsonValueResult<JsonDict> {
  using type = std::unique_ptr<nlohmann::json>;
};

// The integer getter's "missing" value.
inline constexpr int kJsonIntMissing = -1000;

template <typename T>
typename JsonValueResult<T>::type GetJsonValue(const std::string& json, const std::string& path);

template <>
int GetJsonValue<int>(const std::string& json, const std::string& path);
template <>
bool GetJsonValue<bool>(const std::string& json, const std::string& path);
template <>
std::string GetJsonValue<std::string>(const std::string& json, const std::string& path);
template <>
std::unique_ptr<nlohmann::json> GetJsonValue<JsonList>(const std::string& json,
                                                       const std::string& path);
template <>
std::unique_ptr<nlohmann::json> GetJsonValue<JsonDict>(const std::string& json,
                                                       const std::string& path);
