#include "server/endpoints/MonitorArchiveStateTask.h"

#include "foundation/ArchiveStates.h"
#include "foundation/GetJsonValue.h"
#include "foundation/Profile.h"
#include "platform/Logging.h"
#include "server/endpoints/JsonFields.h"
#include "server/transport/QuorApi.h"
#include "server/tasks/TaskMessages.h"

MonitorArchiveStateTask::MonitorArchiveStateTask(HWND window) : Task(window) {}

void MonitorArchiveStateTask::AddAid(qint64 aid) {
  LOG(INFO) << "add aid";
  const int mid = Profile::GetInstance()->GetCurrentMid();
  std::lock_guard<std::mutex> guard(lock_);
  aids_.push_back(Watched{aid, mid});
}

std::vector<qint64> MonitorArchiveStateTask::WatchedAids() {
  std::lock_guard<std::mutex> guard(lock_);
  std::vector<qint64> aids;
  aids.reserve(aids_.size());
  for (const Watched& watched : aids_) aids.push_back(watched.aid);
  return aids;
}

archiveStateInfo MonitorArchiveStateTask::ParseState(const std::string& reply) {
  archiveStateInfo info;
  if (GetJsonValue<int>(reply, "code") != 0) return info;
  std::unique_ptr<nlohmann::json> data = GetJsonValue<JsonDict>(reply, "data");
  if (!data) return info;
  JsonFields::ReadInt(*data, "state", &info.state);
  JsonFields::ReadString(*data, "title", &info.title);
  return info;
}

void MonitorArchiveStateTask::SetPollInterval(std::chrono::milliseconds interval) {
  interval_ms_ = interval.count();
}

void MonitorArchiveStateTask::PollNow() { wake_.Signal(); }

void MonitorArchiveStateTask::Quit() {
  quit_ = true;
  wake_.Signal();
}

bool MonitorArchiveStateTask::NextAid(std::size_t position, Watched* watched) {
  std::lock_guard<std::mutex> guard(lock_);
  if (position >= aids_.size()) return false;
  *watched = aids_[position];
  return true;
}

void MonitorArchiveStateTask::RemoveAid(std::size_t position) {
  std::lock_guard<std::mutex> guard(lock_);
  // Ids are only appended elsewhere, so the position still names this id.
  if (position < aids_.size()) aids_.erase(aids_.begin() + static_cast<std::ptrdiff_t>(position));
}

void MonitorArchiveStateTask::Pass() {
  Profile* profile = Profile::GetInstance();
  const int mid = profile->GetCurrentMid();
  const std::string access_key = profile->GetAccessKey();
  QuorApi api;
  std::size_t position = 0;
  Watched watched;
  while (!quit_ && NextAid(position, &watched)) {
    // Another member's archive (its committer logged out since) waits for
    // that member's next login: the site may show it to this member's key
    // too, but its decision is not this member's to hear.
    if (watched.mid != mid) {
      ++position;
      continue;
    }
    const archiveStateInfo info = ParseState(api.GetUgcInfo(watched.aid, access_key));
    const bool passed = info.state == 0;
    const bool failed = info.state != -14 && FailedStates.count(info.state) > 0;
    // A logout or another login while the request was on its way: the
    // decision is asked for again at the committer's next pass.
    if ((!passed && !failed) || profile->GetCurrentMid() != mid) {
      ++position;
      continue;
    }
    SendMessageW(window(), WM_TASK_MONITOR_ARCHIVE_STATE, reinterpret_cast<WPARAM>(&info.title),
                 passed ? 1 : 0);
    RemoveAid(position);
  }
}

void MonitorArchiveStateTask::Run() {
  while (!quit_) {
    Pass();
    ++passes_;
    if (quit_) break;
    wake_.TimedWait(std::chrono::milliseconds(interval_ms_.load()));
  }
}
