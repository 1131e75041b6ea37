/*
 * Three function-local statics hold the state; Set replaces all three at once, so callers pass the
 * complete current sets.
 */
#include "foundation/HeldArchives.h"

namespace {
std::set<qint64>& Held() {
  static std::set<qint64> held;
  return held;
}
std::set<qint64>& HeldAids() {
  static std::set<qint64> held;
  return held;
}
bool& EveryAid() {
  static bool every = false;
  return every;
}
}  // namespace

void HeldArchives::Set(std::set<qint64> archive_ids, std::set<qint64> site_aids,
                       bool every_site_aid) {
  Held() = std::move(archive_ids);
  HeldAids() = std::move(site_aids);
  EveryAid() = every_site_aid;
}

bool HeldArchives::ContainsSiteAid(qint64 aid) {
  // An aid of zero or below is never held, even with every_site_aid.
  return aid > 0 && (EveryAid() || HeldAids().count(aid) != 0);
}

bool HeldArchives::Contains(qint64 archive_id) {
  return archive_id != -1 && Held().count(archive_id) != 0;
}
