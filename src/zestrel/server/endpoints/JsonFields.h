// Reads members of one element of a reply list with the dictionary lookup
// rules the tasks share: a member that is missing or of another type leaves
// the field as it was.
#pragma once

#include <QString>
#include <QtGlobal>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "foundation/videoInfo.h"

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
  // One part of an archive's view ("videos"): its titles, order index,
  // state, video id, length, times and its file's server name and size.
  static void ReadPart(const nlohmann::json& dict, videoInfo* part);

  // How many elements of a reply list are read: all of them, or the first
  // `max` when the site sends more than a user can use (one WARNING line
  // names the list and both counts). Not a list: 0.
  static std::size_t CappedSize(const nlohmann::json& list, std::size_t max, const char* what);

  // The server file names ("filename") of a list of parts, sorted; an
  // element without one counts as an empty name. Not a list: none.
  static std::vector<std::string> PartFileNames(const nlohmann::json& parts);

  // The most elements of each reply list that are read.
  static constexpr std::size_t kMaxNotices = 20;
  static constexpr std::size_t kMaxPartitions = 100;  // and children of each
  static constexpr std::size_t kMaxMissions = 500;
  static constexpr std::size_t kMaxTemplates = 30;
  static constexpr std::size_t kMaxArchivesPerPage = 100;
};
