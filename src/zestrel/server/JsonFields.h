// Reads members of one element of a reply list with the dictionary lookup
// rules the tasks share: a member that is missing or of another type leaves
// the field as it was.
#pragma once

#include <QString>
#include <QtGlobal>

#include <nlohmann/json.hpp>

#include <string>

class JsonFields {
 public:
  // A JSON string member, copied as UTF-8 bytes.
  static void ReadString(const nlohmann::json& dict, const char* key, std::string* out);
  // A JSON string member, decoded as UTF-8.
  static void ReadString(const nlohmann::json& dict, const char* key, QString* out);
  // An integer member that fits an int (no fraction, in range).
  static void ReadInt(const nlohmann::json& dict, const char* key, int* out);
  // An integer member that fits 64 bits (server ids).
  static void ReadInt64(const nlohmann::json& dict, const char* key, qint64* out);
};
