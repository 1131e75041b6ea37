/*
 * Rejects at the first missing requirement, then accepts own work, or a reprint that has a source.
 */
#include "foundation/ugcInfo.h"

bool ugcInfo::IsComplete() const {
  if (!is_conform_autoSubmit || title.empty() || type_id == -1 || tag.empty() ||
      description.empty()) {
    return false;
  }
  return copyright == 1 || (copyright == 2 && !refer.empty());
}
