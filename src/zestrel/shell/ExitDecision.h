// Leaving the client: whether a warning comes first (uploads that have not
// finished, archives never committed), and the state of the save-and-quit
// path once it has begun (it runs once; the computer may be turned off
// after the save).
#pragma once

#include <QtGlobal>

#include <functional>
#include <vector>

class ArchiveStore;
struct ProfileViewData;

class ExitDecision {
 public:
  enum class Warning { kNone, kUnfinishedUploads, kUncommittedArchives };

  // The number of stored parts whose upload has not finished.
  static int CountUnfinishedUploads(ArchiveStore& store);
  // The warning to show before leaving, as the reminders of the settings
  // ask. part_ids are the parts on the uploading page; waiting_archives the
  // archives whose rows are still to come, whose parts are read from the
  // store (building their rows would start uploads only for the exit to
  // stop them). Each reminder that applies is reported, whether or not the
  // settings show it.
  static Warning Decide(ArchiveStore& store, std::vector<qint64> part_ids,
                        const std::vector<qint64>& waiting_archives,
                        const ProfileViewData& settings,
                        const std::function<void(const char*)>& report);

  // Begins the save-and-quit path; false when it has begun already.
  bool Begin();
  bool Begun() const { return begun_; }
  // The computer is turned off once the save is done.
  void PowerOffAfterSave() { power_off_ = true; }
  // Whether to turn the computer off now; asked once.
  bool TakePowerOff();

 private:
  bool begun_ = false;
  bool power_off_ = false;
};
