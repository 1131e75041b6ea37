#include "foundation/HeldArchives.h"

namespace {
std::set<qint64>& Held() {
  static std::set<qint64> held;
  return held;
}
}  // namespace

void HeldArchives::Set(std::set<qint64> archive_ids) { Held() = std::move(archive_ids); }

bool HeldArchives::Contains(qint64 archive_id) {
  return archive_id != -1 && Held().count(archive_id) != 0;
}
