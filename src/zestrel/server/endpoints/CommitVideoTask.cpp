#include "server/endpoints/CommitVideoTask.h"

#include <algorithm>
#include <set>
#include <vector>

#include <QString>

#include <nlohmann/json.hpp>

#include "foundation/GetJsonValue.h"
#include "foundation/JsonText.h"
#include "foundation/PresentationInfo.h"
#include "foundation/Profile.h"
#include "foundation/SecretMask.h"
#include "foundation/TaskResult.h"
#include "foundation/ugcInfo.h"
#include "platform/Logging.h"
#include "server/endpoints/GetUserUgcTask.h"
#include "server/endpoints/JsonFields.h"
#include "server/endpoints/ModifyVideoTask.h"
#include "server/transport/QuorApi.h"
#include "server/reports/ReportService.h"
#include "server/tasks/TaskMessages.h"

namespace {

// Archives per page of the look-up's search, as the list pages ask.
constexpr int kSearchPageSize = 12;

// Pages of one title's search the look-up goes through at most: a search
// that still reports more after them is taken for a broken one.
constexpr int kTitlePages = 20;

// Pages of the member's newest archives (12 a page) the look-up goes
// through when no archive of the sent titles holds a sent file.
constexpr int kNewestPages = 2;

// The site's code for a document that does not exist.
constexpr int kNotFound = -404;

// The parts of a "videos" list (a submission's or an archive view's), in
// list order.
std::vector<videoInfo> PartsOf(const nlohmann::json& list) {
  std::vector<videoInfo> parts;
  if (!list.is_array()) return parts;
  for (const nlohmann::json& element : list) {
    if (!element.is_object()) continue;
    videoInfo part;
    JsonFields::ReadPart(element, &part);
    parts.push_back(std::move(part));
  }
  return parts;
}

// Whether the archive of an archive view ("data") has the texts an edit
// with this record sends (the site keeps them as they were typed).
bool SameTexts(const nlohmann::json& data, const submitInfo& edit) {
  if (!data.is_object()) return false;
  std::string title, tags, content;
  int type_id = -1, copyright = -1, mission_id = -1, keywords_change = -1;
  JsonFields::ReadString(data, "title", &title);
  JsonFields::ReadString(data, "tag", &tags);
  JsonFields::ReadString(data, "content", &content);
  JsonFields::ReadInt(data, "typeid", &type_id);
  JsonFields::ReadInt(data, "copyright", &copyright);
  JsonFields::ReadInt(data, "mission_id", &mission_id);
  JsonFields::ReadInt(data, "keywords_change", &keywords_change);
  return title == edit.title && tags == edit.tags && content == edit.SentDescription() &&
         type_id == edit.type_id &&
         std::to_string(copyright) == edit.copyright && mission_id == edit.mission_id &&
         keywords_change == edit.keywords_change;
}

// The part of that server file name, or null.
const videoInfo* PartOf(const std::vector<videoInfo>& parts, const std::string& file_name) {
  for (const videoInfo& part : parts)
    if (part.upload.filename == file_name) return &part;
  return nullptr;
}

}  // namespace

CommitVideoTask::CommitVideoTask(HWND window, const submitInfo& info)
    : Task(window), info_(info) {}

std::optional<std::string> CommitVideoTask::UploadCover(const std::string& access_key,
                                                        submitInfo* info) {
  if (info->cover_path.empty()) {
    LOG(INFO) << "No Cover";
    return std::nullopt;
  }
  std::string reply = QuorApi().UploadCover(access_key, info->cover_path);
  LOG(INFO) << "Upload cover: " << TextForLog(reply);
  info->cover = GetJsonValue<std::string>(reply, "data");
  return reply;
}

CommitVideoTask::Found CommitVideoTask::LookUp(const std::string& access_key, qint64* aid) {
  // What the earlier commits sent, and what this one would: the record may
  // have changed since, or come from before the sent texts were kept.
  std::vector<std::string> titles = info_.sent_titles;
  if (std::find(titles.begin(), titles.end(), info_.title) == titles.end())
    titles.push_back(info_.title);
  std::set<std::string> files(info_.sent_files.begin(), info_.sent_files.end());
  for (const std::string& name :
       JsonFields::PartFileNames(nlohmann::json::parse(info_.videos, nullptr, false)))
    files.insert(name);
  if (files.empty()) {
    // No file was sent: no archive on the site can be told to be this one.
    LOG(INFO) << "commit outcome unknown, but no file of it to look for on the site";
    return Found::kNo;
  }
  std::set<qint64> viewed;
  for (const std::string& title : titles) {
    const Found found = LookUpTitle(access_key, title, files, &viewed, aid);
    if (found != Found::kNo) return found;
  }
  // The member may have retitled the archive on the site since: its files
  // stay, so the newest archives are looked through for them.
  LOG(INFO) << "no archive of those titles with these files on the site";
  return LookUpNewest(access_key, files, &viewed, aid);
}

CommitVideoTask::Found CommitVideoTask::LookUpTitle(const std::string& access_key,
                                                    const std::string& title,
                                                    const std::set<std::string>& files,
                                                    std::set<qint64>* viewed, qint64* aid) {
  LOG(INFO) << "commit outcome unknown, looking on the site for " << TextForLog(title);
  // The archives the search listed so far: a page that lists none but
  // these is the search repeating itself.
  std::set<qint64> listed;
  for (int page = 1, pages = 1; page <= pages; ++page) {
    if (page > kTitlePages) {
      LOG(WARNING) << "look-up search does not end after " << kTitlePages
                   << " pages, the look-up failed";
      return Found::kUnknown;
    }
    Take(QuorApi().SearchUploadedVideo(title, access_key, kSearchPageSize, page));
    std::unique_ptr<nlohmann::json> list = GetJsonValue<JsonList>(reply_, "data.result.vlist");
    if (code_ != 0 || !list) {
      LOG(WARNING) << "look-up search failed, code " << code_;
      return Found::kUnknown;
    }
    pages = GetJsonValue<int>(reply_, "data.pagecount");
    std::vector<PresentationInfo> archives;
    GetUserUgcTask::AppendArchives(*list, "aid", "pubdate", &archives);
    if (archives.empty()) break;
    bool fresh = false;
    for (const PresentationInfo& candidate : archives)
      fresh = listed.insert(candidate.aid).second || fresh;
    if (!fresh) {
      LOG(WARNING) << "look-up search gives page " << page
                   << " with the archives it listed before, the look-up failed";
      return Found::kUnknown;
    }
    for (const PresentationInfo& candidate : archives) {
      if (candidate.title.toStdString() != title) continue;
      const Found found = HoldsAny(access_key, candidate.aid, files, viewed);
      if (found == Found::kYes) *aid = candidate.aid;
      if (found != Found::kNo) return found;
    }
  }
  return Found::kNo;
}

CommitVideoTask::Found CommitVideoTask::LookUpNewest(const std::string& access_key,
                                                     const std::set<std::string>& files,
                                                     std::set<qint64>* viewed, qint64* aid) {
  LOG(INFO) << "looking through the member's newest archives for these files";
  for (int page = 1, pages = 1; page <= pages && page <= kNewestPages; ++page) {
    Take(QuorApi().GetUserUgc(page, access_key));
    std::unique_ptr<nlohmann::json> list = GetJsonValue<JsonList>(reply_, "data.result");
    if (code_ != 0 || !list) {
      LOG(WARNING) << "look-up list of archives failed, code " << code_;
      return Found::kUnknown;
    }
    pages = GetJsonValue<int>(reply_, "data.pagenum");
    std::vector<PresentationInfo> archives;
    GetUserUgcTask::AppendArchives(*list, "id", "pubtime", &archives);
    if (archives.empty()) break;
    for (const PresentationInfo& candidate : archives) {
      const Found found = HoldsAny(access_key, candidate.aid, files, viewed);
      if (found == Found::kYes) *aid = candidate.aid;
      if (found != Found::kNo) return found;
    }
  }
  LOG(INFO) << "no archive among the newest holds these files";
  return Found::kNo;
}

CommitVideoTask::Found CommitVideoTask::HoldsAny(const std::string& access_key, qint64 candidate,
                                                 const std::set<std::string>& files,
                                                 std::set<qint64>* viewed) {
  if (!ugcInfo::IsSiteAid(candidate) || !viewed->insert(candidate).second) return Found::kNo;
  std::unique_ptr<nlohmann::json> parts;
  if (Take(QuorApi().GetUgcInfo(candidate, access_key)) == 0)
    parts = GetJsonValue<JsonList>(reply_, "data.videos");
  if (code_ == kNotFound) {
    // Listed, but gone since (or listed by a search that lags behind): it
    // is not the archive to go on with; the next may be.
    LOG(INFO) << "archive " << candidate << " is no longer on the site";
    return Found::kNo;
  }
  if (!parts) {
    LOG(WARNING) << "look-up view of archive " << candidate << " failed, code " << code_;
    return Found::kUnknown;
  }
  for (const std::string& name : JsonFields::PartFileNames(*parts)) {
    if (!files.count(name)) continue;
    LOG(INFO) << "archive " << candidate << " on the site holds the file " << name;
    return Found::kYes;
  }
  LOG(INFO) << "archive " << candidate << " on the site holds other files";
  return Found::kNo;
}

int CommitVideoTask::CatchUp(const std::string& access_key, qint64 aid, bool* submitted,
                             bool* gone) {
  LOG(INFO) << "bringing archive " << aid << " on the site up to date";
  const auto take = [this](std::string reply) { return Take(std::move(reply)); };
  if (take(QuorApi().GetUgcInfo(aid, access_key)) != 0) {
    // The site no longer holds it (the user deleted it there).
    if (code_ == kNotFound) *gone = true;
    return code_;
  }
  const nlohmann::json view = nlohmann::json::parse(reply_, nullptr, false);
  const nlohmann::json* data = nullptr;
  if (view.is_object() && view.contains("data") && view["data"].is_object()) data = &view["data"];
  if (!data || !data->contains("videos") || !(*data)["videos"].is_array()) {
    LOG(WARNING) << "the view of archive " << aid << " lists no parts";
    return -1;
  }
  const auto submitted_field = data->find("submitted");
  *submitted = submitted_field != data->end() && submitted_field->is_boolean() &&
               submitted_field->get<bool>();
  const std::vector<videoInfo> site = PartsOf((*data)["videos"]);
  const std::vector<videoInfo> local =
      PartsOf(nlohmann::json::parse(info_.videos, nullptr, false));

  // First the parts the site lacks are added, and those whose texts changed
  // are edited in the place they have there; only then do the site's parts
  // the archive no longer has go. Should the client end in between, the
  // site's archive still holds a file the commits sent, by which the next
  // one finds it.
  bool added = false;
  std::vector<std::string> kept_in_local_order;
  for (std::size_t i = 0; i < local.size(); ++i) {
    videoInfo part = local[i];
    part.index_order = static_cast<int>(i) + 1;
    const videoInfo* there = PartOf(site, part.upload.filename);
    if (!there) {
      if (take(QuorApi().AddPart(access_key, aid, part)) != 0) return code_;
      added = true;
      continue;
    }
    kept_in_local_order.push_back(part.upload.filename);
    if (there->eptitle == part.eptitle && there->description == part.description) continue;
    if (take(QuorApi().EditPartInfo(aid, part.upload.filename, part.eptitle, part.description,
                                     access_key, there->index_order)) != 0)
      return code_;
  }
  // The others keep their order on the site. Of the site's parts the
  // record lacks, only those a commit of it sent go (the user removed them
  // since): a file put into the site's archive otherwise (on the submitted
  // page, by another client) is not this archive's to take away; it stays,
  // after the record's parts.
  const std::set<std::string> sent(info_.sent_files.begin(), info_.sent_files.end());
  std::vector<std::string> kept;
  std::vector<std::string> not_sent;
  for (const videoInfo& part : site) {
    if (PartOf(local, part.upload.filename)) {
      kept.push_back(part.upload.filename);
    } else if (!sent.count(part.upload.filename)) {
      LOG(INFO) << "the file " << part.upload.filename << " of archive " << aid
                << " was not sent from here, it stays";
      not_sent.push_back(part.upload.filename);
    } else if (take(QuorApi().DelPartion(aid, part.upload.filename, access_key)) != 0) {
      return code_;
    }
  }
  // The user's order, when the site's differs or a part was put in.
  if (added || kept != kept_in_local_order) {
    nlohmann::json orders = nlohmann::json::array();
    for (std::size_t i = 0; i < local.size(); ++i)
      orders.push_back({{"fn", local[i].upload.filename}, {"index", std::to_string(i + 1)}});
    for (std::size_t i = 0; i < not_sent.size(); ++i)
      orders.push_back({{"fn", not_sent[i]}, {"index", std::to_string(local.size() + i + 1)}});
    if (take(QuorApi().ModifyVideoIndex(aid, json_text::WriteCompact(orders), access_key)) != 0)
      return code_;
  }
  // Last the archive's own texts and cover. An edit without an event leaves
  // the site's as it is: an archive added in one is taken out by naming none.
  submitInfo edit = info_;
  edit.aid = aid;
  if (edit.mission_id == -1) edit.mission_id = 0;
  // Nothing to bring over (the same texts, no picture to send): an edit
  // would only send a public archive back to review.
  if (edit.cover_path.empty() && SameTexts(*data, edit)) {
    LOG(INFO) << "archive " << aid << " has these texts already";
    return 0;
  }
  return ModifyVideoTask::SendEdit(access_key, aid, &edit, take);
}

void CommitVideoTask::Run() {
  const std::string access_key = Profile::GetInstance()->GetAccessKey();
  if (access_key.empty()) {
    LOG(INFO) << "access_key empty in commit video";
    // Nothing went to the site: a failure the user is told of, and what
    // the earlier commits left known of the site's archive stays so.
    TaskResult result;
    result.code = -1;
    result.id = info_.id;
    if (ugcInfo::IsSiteAid(info_.added_aid)) result.aid_text = std::to_string(info_.added_aid);
    result.outcome_unknown = info_.outcome_unknown;
    Notify(WM_TASK_COMMIT_VIDEO, reinterpret_cast<WPARAM>(&result));
    return;
  }

  int cover_code = 0;
  int commit_code = -1;
  int submit_code = -1;
  std::string aid_text;
  bool outcome_unknown = false;
  Found found = Found::kNo;
  qint64 aid = -1;
  if (ugcInfo::IsSiteAid(info_.added_aid)) {
    aid = info_.added_aid;
    LOG(INFO) << "archive " << aid << " was added before, it is gone on with";
    found = Found::kYes;
  } else if (info_.outcome_unknown) {
    found = LookUp(access_key, &aid);
  }

  bool submitted = false;
  bool gone = false;
  if (found == Found::kYes) {
    aid_text = std::to_string(aid);
    commit_code = CatchUp(access_key, aid, &submitted, &gone);
    if (gone) {
      // Not added anew here: the record still names that archive, and
      // should this add's answer not come, the next commit would add
      // another. The receiver forgets the archive, on disk too, and then
      // commits again, as a commit that records what it sends.
      LOG(INFO) << "archive " << aid << " is no longer on the site, it is to be added anew";
      aid_text.clear();
    }
  }
  if (found == Found::kUnknown) {
    // Adding now could put the archive on the site twice.
    outcome_unknown = true;
  } else if (found == Found::kNo) {
    if (std::optional<std::string> reply = UploadCover(access_key, &info_))
      cover_code = Take(*reply);
    if (cover_code == 0) {
      reply_ = QuorApi().CommitVideo(access_key, info_);
      LOG(INFO) << "Add archive: " << TextForLog(reply_);
      ParseError();
      commit_code = code_;
      aid_text = GetJsonValue<std::string>(reply_, "data.aid");
      LOG(INFO) << "new aid: " << TextForLog(aid_text) << " with videos: " << info_.videos;
      // A success that names no archive the site can be asked about (no
      // aid, not a number, 0) may still have added one: nothing is
      // submitted, and the next commit looks for it first.
      if (commit_code == 0 &&
          !ugcInfo::IsSiteAid(QString::fromStdString(aid_text).toLongLong())) {
        LOG(WARNING) << "the add answered no usable aid, its outcome is unknown";
        aid_text.clear();
      }
      // Only a reply of the site's that refuses, or that names the aid,
      // says what became of the archive.
      outcome_unknown = aid_text.empty() && (commit_code == 0 || AnswerLost());
    }
  }

  if (commit_code == 0 && submitted) {
    LOG(INFO) << "archive " << aid_text << " is submitted already";
    submit_code = 0;
  } else if (commit_code == 0 && !aid_text.empty()) {
    reply_ = QuorApi().SubmitVideo(access_key, aid_text);
    LOG(INFO) << "Submit archive: " << TextForLog(reply_);
    ParseError();
    submit_code = code_;
  }

  const int code = submit_code | commit_code | cover_code;
  if (code == 0) ReportService::GetInstance()->AddRecord("uploadtool_pop_arc_finish_show", "");
  if (window() == 0) return;

  ReportService::GetInstance()->AddRecord("uploadtool_arc_submit_success", "AVID:" + aid_text);
  TaskResult result;
  result.code = code;
  result.message = message_;
  result.id = info_.id;
  result.aid_text = aid_text;
  result.outcome_unknown = outcome_unknown;
  result.site_archive_gone = gone;
  Notify(WM_TASK_COMMIT_VIDEO, reinterpret_cast<WPARAM>(&result));
}
