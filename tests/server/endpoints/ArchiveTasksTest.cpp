// The archive query and change tasks against the stand-in site, through the
// message registry.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "server/ArchiveTaskEnv.h"
#include "server/endpoints/AddPartToExistAvTask.h"
#include "server/endpoints/CommitVideoTask.h"
#include "server/endpoints/DelPartionTask.h"
#include "server/endpoints/DelVideoTask.h"
#include "server/endpoints/EditPartInfoTask.h"
#include "server/endpoints/GetMissionListTask.h"
#include "server/endpoints/GetPartionTask.h"
#include "server/endpoints/GetUgcInfoTask.h"
#include "server/endpoints/GetUserTemplateTask.h"
#include "server/endpoints/GetUserUgcTask.h"
#include "server/endpoints/GetVideoStatTask.h"
#include "server/endpoints/GetVideoUploadInfoTask.h"
#include "server/endpoints/JsonFields.h"
#include "server/endpoints/ModifyVideoIndexTask.h"
#include "server/endpoints/ModifyVideoTask.h"
#include "server/endpoints/SearchUploadedVideoTask.h"
#include "server/tasks/TaskMessages.h"

namespace {

// How a task answers a failure: WPARAM 0, or a result with a code.
enum class Answer { kZero, kResult };

// One row per archive task, so each test below can loop over every task in the same way: how to
// build the task for a window, which message it posts back, how it answers with no access key, and
// which API path takes injected replies.
struct TaskCase {
  const char* name;
  // Builds the task for the given window handle without starting it; RunCase and Start call Init.
  std::function<std::shared_ptr<Task>(HWND)> make;
  // The window message number the task posts back. Answered compares it with the caught message
  // whatever the answer kind is.
  UINT message;
  // Without an access key.
  Answer no_key;
  // The archive API path the task calls (for injected replies), and what a
  // reply that lacks "data" gives.
  const char* path;
  // Used for a reply that lacks "data" and also for a transfer failure:
  // TransferFailureGivesTheTransferCodeOrTheFailureAnswer reads this field, since both leave the
  // task with no data.
  Answer no_data;
};

// Builds a fresh list on each call. The fixed arguments (aid 5, part 1, page 1, file "f1") serve
// only tests where no request is made, the server is broken or the reply is injected, so none of
// these tests needs an archive 5 on the site.
std::vector<TaskCase> AllTasks() {
  return {
      {"missions", [](HWND w) { return std::make_shared<GetMissionListTask>(w); },
       WM_TASK_GET_MISSION_LIST, Answer::kZero, "/api/archive/missionlist", Answer::kZero},
      {"partitions", [](HWND w) { return std::make_shared<GetPartionTask>(w); },
       WM_TASK_GET_PARTION, Answer::kZero, "/api/archive/typelist", Answer::kZero},
      {"templates", [](HWND w) { return std::make_shared<GetUserTemplateTask>(w); },
       WM_TASK_GET_USER_TEMPLATE, Answer::kZero, "/api/atp/all", Answer::kResult},
      {"user archives", [](HWND w) { return std::make_shared<GetUserUgcTask>(w, 1); },
       WM_TASK_GET_USER_UGC, Answer::kResult, "/api/archive/all", Answer::kResult},
      {"search", [](HWND w) { return std::make_shared<SearchUploadedVideoTask>("x", 12, 1, w); },
       WM_TASK_SEARCH_UPLOADED_VIDEO, Answer::kResult, "/api/search/adminSubVideo",
       Answer::kResult},
      {"archive view", [](HWND w) { return std::make_shared<GetUgcInfoTask>(w, 5); },
       WM_TASK_GET_UGC_INFO, Answer::kZero, "/api/archive/view", Answer::kResult},
      {"statistics", [](HWND w) { return std::make_shared<GetVideoStatTask>(w, 5); },
       WM_TASK_GET_VIDEO_STAT, Answer::kZero, "/archive_stat/stat", Answer::kResult},
      {"commit", [](HWND w) { return std::make_shared<CommitVideoTask>(w, SampleSubmit()); },
       WM_TASK_COMMIT_VIDEO, Answer::kResult, "/api/archive/add", Answer::kResult},
      {"edit", [](HWND w) { return std::make_shared<ModifyVideoTask>(w, 5, SampleSubmit()); },
       WM_TASK_MODIFY_VIDEO, Answer::kResult, "/api/archive/edit", Answer::kResult},
      {"add part", [](HWND w) { return std::make_shared<AddPartToExistAvTask>(w, 5, 1); },
       WM_TASK_ADD_PART_TO_EXIST_AV, Answer::kResult, "/api/archive/video/add", Answer::kResult},
      {"edit part",
       [](HWND w) { return std::make_shared<EditPartInfoTask>(w, 5, SamplePart("f1")); },
       WM_TASK_EDIT_PART_INFO, Answer::kResult, "/api/archive/video/edit", Answer::kResult},
      {"delete part", [](HWND w) { return std::make_shared<DelPartionTask>(w, 5, "f1"); },
       WM_TASK_DEL_PARTION, Answer::kResult, "/api/archive/video/del", Answer::kResult},
      {"delete archive", [](HWND w) { return std::make_shared<DelVideoTask>(w, 5); },
       WM_TASK_DEL_VIDEO, Answer::kResult, "/api/archive/del", Answer::kResult},
      {"reorder",
       [](HWND w) {
         // The order list is JSON text, and its index is a string ("1"), not a number.
         return std::make_shared<ModifyVideoIndexTask>(w, 5, R"([{"fn":"f1","index":"1"}])");
       },
       WM_TASK_MODIFY_VIDEO_INDEX, Answer::kResult, "/api/archive/updateIndex", Answer::kResult},
  };
}

// Starts the task and returns it; RunCase drops the returned pointer and waits for the answer
// through the catcher instead.
std::shared_ptr<Task> Start(std::shared_ptr<Task> task) {
  task->Init();
  return task;
}

}  // namespace

// Runs the table's tasks against the site and reads back the message the catcher caught. It also
// seeds site archives with numbered parts and keeps a temporary directory for cover pictures.
class ArchiveTasksTest : public ArchiveTaskTest {
 protected:
  // Checks the message number, and WPARAM 0 where that is the answer;
  // returns the result to check further (null when there is none).
  static const TaskResult* Answered(const TaskCase& c, const CaughtMessage& m, Answer expected) {
    // The message number must match in both answer kinds.
    EXPECT_EQ(c.message, m.message) << c.name;
    // For kZero, a failure is signalled by WPARAM 0 alone, so there is no result to inspect. Null
    // tells the caller's loop to skip the remaining checks.
    if (expected == Answer::kZero) {
      EXPECT_EQ(0u, m.wparam) << c.name;
      return nullptr;
    }
    // For kResult the message must carry a result. Returning null when it does not lets the loops
    // continue rather than dereference an empty result.
    EXPECT_TRUE(m.result) << c.name;
    return m.result ? &*m.result : nullptr;
  }

  // A local cover picture holding bytes; its path.
  std::string CoverFile(const QByteArray& bytes) {
    // The fixed name inside the fixture's temporary directory means a second call in one test
    // overwrites the first picture, and the file goes away with the fixture.
    const QString path = files_.path() + "/cover.png";
    EXPECT_TRUE(WriteTestFile(path, bytes));
    return path.toStdString();
  }

  // Counting the caught messages before the start makes the wait end on exactly one new message.
  // back() is then this task's answer, which is returned as a copy.
  CaughtMessage RunCase(const TaskCase& c) {
    const std::size_t before = catcher_->caught().size();
    Start(c.make(window()));
    EXPECT_TRUE(catcher_->WaitForCount(before + 1)) << c.name;
    return catcher_->caught().back();
  }

  // The archive is owned by the test's access key and uses type 24.
  qint64 AddServerArchive(const std::vector<std::string>& files) {
    FakeArchiveState::Archive a;
    a.owner_key = kAccessKey;
    a.title = "on the site";
    a.type_id = 24;
    // Parts are indexed from 1 in the order given. For example, {"f1","f2","f3"} gives the indexes
    // 1, 2 and 3, and the vector keeps that order, so parts[1] is always f2.
    int index = 1;
    for (const std::string& f : files) {
      FakeArchiveState::Part p;
      p.filename = f;
      p.eptitle = "part " + f;
      p.index = index++;
      a.parts.push_back(p);
    }
    return state().AddArchive(a);
  }

  // Holds the cover pictures written by CoverFile.
  QTemporaryDir files_;
};

// After LogOut no task may reach the archive API: every task answers in its table kind, and a
// kResult answer carries code -1.
TEST_F(ArchiveTasksTest, WithoutAccessKeyEveryTaskAnswersWithoutARequest) {
  LogOut();
  for (const TaskCase& c : AllTasks()) {
    const CaughtMessage m = RunCase(c);
    if (const TaskResult* r = Answered(c, m, c.no_key)) {
      EXPECT_EQ(-1, r->code) << c.name;
    }
  }
  // The upload address too.
  const CaughtMessage& m = RunTask<GetVideoUploadInfoTask>(window(), 9);
  // The upload address task has no result to give without a key, so it answers with WPARAM 0.
  EXPECT_EQ(WM_TASK_GET_VIDEO_UPLOAD_INFO, m.message);
  EXPECT_EQ(0u, m.wparam);
  // find returns 0 only when the path begins with the prefix, so each check asserts that no
  // recorded request starts with one of the three API prefixes. Requests to other paths are not
  // checked.
  for (const FakeRequest& r : site_->Requests()) {
    EXPECT_NE(0u, r.path.find("/api/")) << r.path;
    EXPECT_NE(0u, r.path.find("/archive_stat/")) << r.path;
    EXPECT_NE(0u, r.path.find("/get_vupload_url")) << r.path;
  }
}

TEST_F(ArchiveTasksTest, TransferFailureGivesTheTransferCodeOrTheFailureAnswer) {
  // Every task now meets a transfer failure, and each answers in its no_data kind.
  BreakArchiveServer();
  for (const TaskCase& c : AllTasks()) {
    const CaughtMessage m = RunCase(c);
    const TaskResult* r = Answered(c, m, c.no_data);
    if (!r) continue;
    // Connection refused is libcurl's code 7; the commit ORs in the -1 of
    // the submit it could not make.
    EXPECT_EQ(c.message == WM_TASK_COMMIT_VIDEO ? -1 : 7, r->code) << c.name;
    // A failed transfer leaves no list flag, no data and no archives.
    EXPECT_FALSE(m.had_list) << c.name;
    EXPECT_FALSE(r->data) << c.name;
    EXPECT_TRUE(r->archives.empty()) << c.name;
  }
  // With the server broken, unlike without a key, the upload address task still answers with a
  // result: it carries the local id 9 and an empty address.
  const CaughtMessage& m = RunTask<GetVideoUploadInfoTask>(window(), 9);
  ASSERT_TRUE(m.result);
  EXPECT_EQ(9, m.result->id);
  EXPECT_TRUE(m.result->upload_url.empty());
}

TEST_F(ArchiveTasksTest, ReplyWithoutDataGivesTheFailureAnswer) {
  for (const TaskCase& c : AllTasks()) {
    // Each task gets {"code":0} injected on its own path just before it runs. The code says
    // success, but the reply has no "data".
    state().InjectReply(c.path, R"({"code":0})");
    const CaughtMessage m = RunCase(c);
    const TaskResult* r = Answered(c, m, c.no_data);
    if (!r) continue;
    EXPECT_FALSE(m.had_list) << c.name;
    EXPECT_FALSE(r->data) << c.name;
    // With no data, the page fields stay at 0.
    EXPECT_EQ(0, r->page) << c.name;
    EXPECT_EQ(0, r->page_count) << c.name;
    if (c.message == WM_TASK_COMMIT_VIDEO) {
      // Added but no aid came back: not submitted, and a failure.
      EXPECT_EQ(-1, m.result->code);
      // An empty aid_text and no submit request show that the commit stopped after the add.
      EXPECT_TRUE(m.result->aid_text.empty());
      EXPECT_TRUE(site_->RequestsTo("/api/archive/submit").empty());
    }
  }
  // This reply has a file name but no url, so the two fields are read separately: the name is kept
  // while the address stays empty.
  site_->Route("GET", "/get_vupload_url", [](const FakeRequest&, httplib::Response& res) {
    FakeSite::ReplyJson(res, R"({"file_name":"n1"})");
  });
  const CaughtMessage& m = RunTask<GetVideoUploadInfoTask>(window(), 9);
  ASSERT_TRUE(m.result);
  EXPECT_TRUE(m.result->upload_url.empty());
  EXPECT_EQ("n1", m.result->file_name);
}

TEST_F(ArchiveTasksTest, MissionsAndPartitionsKeepReplyOrderAndSkipNonObjects) {
  // The reply holds four elements. The number 7 and the string "text" are skipped, leaving 2
  // missions in reply order, id 3 before id 1, not sorted by id.
  state().SetMissions(nlohmann::json::parse(
      R"([{"id":3,"title":"third"}, 7, "text", {"id":1,"title":"first"}])"));
  const CaughtMessage& missions = RunTask<GetMissionListTask>(window());
  ASSERT_EQ(2u, missions.missions.size());
  EXPECT_EQ(3, missions.missions[0].id);
  EXPECT_EQ("third", missions.missions[0].title);
  EXPECT_EQ(1, missions.missions[1].id);
  EXPECT_EQ(0, missions.result->code);

  // In the first type, the number 5 among its children is skipped, so 2 children remain and the
  // second is id 25. The "children" of the second type is a string rather than an array, so that
  // type has no children.
  state().SetTypes(nlohmann::json::parse(R"([
      {"id":1,"name":"anim","description":"d","children":[{"id":24,"name":"mad"}, 5, {"id":25,"name":"mmd"}]},
      {"id":2,"name":"solo","children":"none"}])"));
  const CaughtMessage& parts = RunTask<GetPartionTask>(window());
  ASSERT_EQ(2u, parts.partitions.size());
  ASSERT_EQ(2, parts.partitions[0].children.size());
  EXPECT_EQ(25, parts.partitions[0].children[1].id);
  EXPECT_EQ("mmd", parts.partitions[0].children[1].name);
  EXPECT_TRUE(parts.partitions[1].children.isEmpty());
}

TEST_F(ArchiveTasksTest, RefusedListsStillArriveForMissionsAndPartitions) {
  // The reply is refused (-500) but still carries a list. The code is passed on, and the list is
  // still parsed into one mission.
  state().InjectReply("/api/archive/missionlist",
                      R"({"code":-500,"message":"busy","data":[{"id":1,"title":"t"}]})");
  const CaughtMessage& m = RunTask<GetMissionListTask>(window());
  ASSERT_TRUE(m.result);
  EXPECT_EQ(-500, m.result->code);
  EXPECT_EQ(1u, m.missions.size());
}

TEST_F(ArchiveTasksTest, TemplatesAreParsedFromTheirTexts) {
  // The fourth element, "skip me", is not an object, so 3 templates remain. The tags " a , b ,,c"
  // are split on commas and trimmed, and the empty piece is kept: a, b, "", c.
  state().SetTemplates(nlohmann::json::parse(R"([
      {"tid":"12","typeid":"24","name":"n","title":"t","tags":" a , b ,,c","description":"d","arctype":"Original"},
      {"tid":"x","typeid":"25x","tags":"","arctype":"original"},
      {"tid":7,"arctype":"Copy"}, "skip me"])"));
  const CaughtMessage& m = RunTask<GetUserTemplateTask>(window());
  ASSERT_TRUE(m.result);
  EXPECT_EQ(0, m.result->code);
  EXPECT_TRUE(m.had_list);
  EXPECT_TRUE(m.result->message.empty());
  const auto& t = m.result->templates;
  ASSERT_EQ(3u, t.size());
  EXPECT_EQ(12, t[0].tid);
  EXPECT_EQ(24, t[0].type_id);
  EXPECT_EQ((std::vector<std::string>{"a", "b", "", "c"}), t[0].tags);
  // "Original" gives 1 and "Copy" gives 2.
  EXPECT_EQ(1, t[0].arctype);
  EXPECT_EQ(-1, t[1].tid);      // no number in the text: the default stays
  EXPECT_EQ(25, t[1].type_id);  // leading digits count
  EXPECT_TRUE(t[1].tags.empty());
  EXPECT_EQ(0, t[1].arctype);  // letter case matters
  EXPECT_EQ(-1, t[2].tid);     // a number is no text
  EXPECT_EQ(2, t[2].arctype);
}

TEST_F(ArchiveTasksTest, RefusedArchiveListGivesNoArchivesAndNoPages) {
  // Unlike the mission list, a refused archive list drops its archives and pages even though the
  // reply carries them.
  state().InjectReply("/api/archive/all",
                      R"({"code":-101,"data":{"pn":1,"pagenum":3,"result":[{"id":1}]}})");
  const CaughtMessage& m = RunTask<GetUserUgcTask>(window(), 1);
  ASSERT_TRUE(m.result);
  EXPECT_EQ(-101, m.result->code);
  EXPECT_EQ(0, m.result->page);
  EXPECT_EQ(0, m.result->page_count);
  EXPECT_FALSE(m.had_list);
  EXPECT_TRUE(m.result->archives.empty());
}

TEST_F(ArchiveTasksTest, SearchReplyThatIsNoJsonGivesCodeMinus1000) {
  // A reply that is not JSON gives the code -1000 and no list.
  state().InjectReply("/api/search/adminSubVideo", "<html>busy</html>");
  const CaughtMessage& m = RunTask<SearchUploadedVideoTask>("x", 12, 1, window());
  ASSERT_TRUE(m.result);
  EXPECT_EQ(-1000, m.result->code);
  EXPECT_FALSE(m.had_list);
}

TEST_F(ArchiveTasksTest, SearchFindsByKeywordAndViewAndStatisticsCarryData) {
  FakeArchiveState::Archive a;
  a.owner_key = kAccessKey;
  a.title = "cats on a boat";
  a.type_id = 24;
  // A state of -1 set here must reach the found archive unchanged.
  a.state = -1;
  const qint64 aid = state().AddArchive(a);
  a.title = "dogs";
  state().AddArchive(a);

  // Only one of the two archives has "boat" in its title, so total is 1 and that archive alone is
  // returned.
  const CaughtMessage& found = RunTask<SearchUploadedVideoTask>("boat", 12, 1, window());
  ASSERT_TRUE(found.result);
  EXPECT_EQ(0, found.result->code);
  EXPECT_EQ(1, found.result->total);
  ASSERT_EQ(1u, found.result->archives.size());
  EXPECT_EQ(aid, found.result->archives[0].aid);
  EXPECT_EQ(QString("cats on a boat"), found.result->archives[0].title);
  EXPECT_EQ(-1, found.result->archives[0].state);
  const FakeRequest search = site_->LastRequestTo("/api/search/adminSubVideo");
  // The search request must carry a valid signature and must pass the page size 12 as text.
  EXPECT_TRUE(search.signature_ok);
  EXPECT_EQ("12", search.Param("pagesize"));

  const CaughtMessage& view = RunTask<GetUgcInfoTask>(window(), aid);
  ASSERT_TRUE(view.result && view.result->data);
  EXPECT_EQ(aid, view.result->id);
  EXPECT_EQ("cats on a boat", (*view.result->data)["title"]);

  // The statistics come back as the data object, so "view" reads 12.
  state().SetStat(aid, {{"view", 12}, {"coin", 3}});
  const CaughtMessage& stat = RunTask<GetVideoStatTask>(window(), aid);
  ASSERT_TRUE(stat.result && stat.result->data);
  EXPECT_EQ(12, (*stat.result->data)["view"]);

  // An aid the site does not hold gives a nonzero code and no data.
  const CaughtMessage& missing = RunTask<GetUgcInfoTask>(window(), 999999);
  ASSERT_TRUE(missing.result);
  EXPECT_NE(0, missing.result->code);
  EXPECT_FALSE(missing.result->data);
}

TEST_F(ArchiveTasksTest, EmptyListsGiveEmptyResults) {
  state().SetMissions(nlohmann::json::array());
  const CaughtMessage& m = RunTask<GetMissionListTask>(window());
  ASSERT_TRUE(m.result);
  // An empty mission array still gives a result, with no missions.
  EXPECT_TRUE(m.missions.empty());
  const CaughtMessage& u = RunTask<GetUserUgcTask>(window(), 1);
  ASSERT_TRUE(u.result);
  EXPECT_EQ(0, u.result->code);
  // An empty archive list still reports page 1 and had_list, so had_list means a list was read,
  // not that it holds any entries.
  EXPECT_EQ(1, u.result->page);
  EXPECT_TRUE(u.had_list);
  EXPECT_TRUE(u.result->archives.empty());
}

// The whole commit: cover upload, the archive with its exact parameters,
// the submit, and the archive in the user's list afterwards.
TEST_F(ArchiveTasksTest, CommitUploadsCoverAddsSubmitsAndListsTheArchive) {
  submitInfo info = SampleSubmit();
  info.cover_path = CoverFile("PNGDATA");
  info.copyright = "2";
  info.refer = "http://elsewhere/v?a=1&b=2";
  info.description = "my words";
  // The title holds &, space, % and #, so that the encoding of each can be checked in the add
  // request.
  info.title = "A&B 100% #1";
  info.videos = R"([{"description":"","eptitle":"P 1","filename":"srv_name","index":1}])";

  const CaughtMessage& m = RunTask<CommitVideoTask>(window(), info);
  ASSERT_TRUE(m.result);
  EXPECT_EQ(0, m.result->code);
  EXPECT_EQ(77, m.result->id);
  ASSERT_FALSE(m.result->aid_text.empty()) << m.result->message;


  const FakeRequest cover_req = site_->LastRequestTo("/api/archive/cover");
  ASSERT_NE(nullptr, cover_req.Part("cover"));
  EXPECT_EQ("PNGDATA", cover_req.Part("cover")->content);

  const FakeRequest add = site_->LastRequestTo("/api/archive/add");
  EXPECT_TRUE(add.signature_ok);
  EXPECT_EQ(std::to_string(kMid), add.Param("mid"));
  EXPECT_EQ("2", add.Param("copyright"));
  // The cover parameter is the address the upload returned, not the local path.
  EXPECT_EQ(0u, add.Param("cover").find("http://"));
  // Each special character is percent-encoded: & becomes %26, space %20, % %25 and # %23.
  EXPECT_EQ("A%26B%20100%25%20%231", add.Param("title"));
  // The description sent is the refer text, a space, then the description, all encoded together.
  // Slashes become %2F while the colon stays as it is.
  EXPECT_EQ("http:%2F%2Felsewhere%2Fv%3Fa%3D1%26b%3D2%20my%20words", add.Param("description"));
  // Only the string values inside the videos JSON are encoded ("P 1" becomes "P%201"); the JSON
  // punctuation stays plain.
  EXPECT_EQ(R"([{"description":"","eptitle":"P%201","filename":"srv_name","index":1}])",
            add.Param("videos"));
  EXPECT_EQ("24", add.Param("typeid"));
  EXPECT_EQ("a,b", add.Param("tags"));
  EXPECT_EQ("1", add.Param("keywords_change"));
  // With the sample's own mission id the field is left out, while the explicit 0 in
  // CommitWithoutCoverSendsNoCoverAndMissionZeroIsSent is sent.
  EXPECT_FALSE(add.Has("mission_id"));
  EXPECT_EQ(kAccessKey, add.Param("access_key"));

  const FakeRequest submit = site_->LastRequestTo("/api/archive/submit");
  EXPECT_EQ(m.result->aid_text, submit.Param("aid"));
  // The site stores the decoded title, so the encoding round-trips.
  const auto stored = state().Find(std::stoll(m.result->aid_text));
  ASSERT_TRUE(stored);
  EXPECT_TRUE(stored->submitted);
  EXPECT_EQ("A&B 100% #1", stored->title);

  // Right after the commit, the user's list shows the new archive.
  const CaughtMessage& list = RunTask<GetUserUgcTask>(window(), 1);
  ASSERT_TRUE(list.result);
  ASSERT_EQ(1u, list.result->archives.size());
  EXPECT_EQ(std::stoll(m.result->aid_text), list.result->archives[0].aid);
  EXPECT_EQ(QString("A&B 100% #1"), list.result->archives[0].title);
}

TEST_F(ArchiveTasksTest, CommitWithoutCoverSendsNoCoverAndMissionZeroIsSent) {
  submitInfo info = SampleSubmit();
  info.mission_id = 0;
  const CaughtMessage& m = RunTask<CommitVideoTask>(window(), info);
  ASSERT_TRUE(m.result);
  EXPECT_EQ(0, m.result->code);
  // With no cover path, no cover upload is made and no cover parameter is sent.
  EXPECT_TRUE(site_->RequestsTo("/api/archive/cover").empty());
  const FakeRequest add = site_->LastRequestTo("/api/archive/add");
  EXPECT_FALSE(add.Has("cover"));
  EXPECT_EQ("0", add.Param("mission_id"));
  EXPECT_EQ("hello", add.Param("description"));
}

// A cover reply without data does not stop the commit. Neither the new cover nor the older address
// in info.cover is sent.
TEST_F(ArchiveTasksTest, CoverReplyWithoutDataCommitsWithoutCover) {
  submitInfo info = SampleSubmit();
  info.cover_path = CoverFile("x");
  info.cover = "http://old/cover.png";
  state().InjectReply("/api/archive/cover", R"({"code":0})");
  const CaughtMessage& m = RunTask<CommitVideoTask>(window(), info);
  ASSERT_TRUE(m.result);
  EXPECT_EQ(0, m.result->code);
  EXPECT_FALSE(site_->LastRequestTo("/api/archive/add").Has("cover"));
}

TEST_F(ArchiveTasksTest, FailedCoverStopsTheCommitWithTheCoverMessage) {
  submitInfo info = SampleSubmit();
  // An unreadable picture stops the commit with -1 before any add request.
  info.cover_path = "/no/such/picture.png";
  const CaughtMessage& m = RunTask<CommitVideoTask>(window(), info);
  ASSERT_TRUE(m.result);
  EXPECT_EQ(-1, m.result->code);
  EXPECT_TRUE(site_->RequestsTo("/api/archive/add").empty());

  info.cover_path = CoverFile("x");
  // A refusal in an error object also gives -1, and the message is taken from that object.
  state().InjectReply("/api/archive/cover", R"({"error":{"code":21030,"message":"bad picture"}})");
  const CaughtMessage& refused = RunTask<CommitVideoTask>(window(), info);
  ASSERT_TRUE(refused.result);
  EXPECT_EQ(-1, refused.result->code);
  EXPECT_EQ("bad picture", refused.result->message);
  EXPECT_TRUE(site_->RequestsTo("/api/archive/add").empty());
}

TEST_F(ArchiveTasksTest, OnlySubmitFailingKeepsItsCodeAndTheAid) {
  // Only the submit is refused. The add has already succeeded, so the answer keeps the submit's
  // code and message, and the aid.
  state().InjectReply("/api/archive/submit", R"({"error":{"code":21050,"message":"later"}})");
  const CaughtMessage& m = RunTask<CommitVideoTask>(window(), SampleSubmit());
  ASSERT_TRUE(m.result);
  EXPECT_EQ(21050, m.result->code);
  EXPECT_EQ("later", m.result->message);
  EXPECT_FALSE(m.result->aid_text.empty());
  // The usage record names the aid; the "all done" record is not sent.
  const std::string mine = "eid=uploadtool_arc_submit_success&args=AVID%3A" + m.result->aid_text;
  ASSERT_TRUE(WaitForUsageRecord("uploadtool_arc_submit_success", "AVID%3A" + m.result->aid_text));
  // The task adds its records in order: the one before ours is not "done".
  const std::size_t start = reported_.rfind('\x02', reported_.find(mine));
  const std::size_t previous =
      start == std::string::npos ? std::string::npos : reported_.rfind('\x02', start - 1);
  const std::string before =
      start == std::string::npos ? std::string() : reported_.substr(previous + 1, start - previous);
  EXPECT_EQ(std::string::npos, before.find("uploadtool_pop_arc_finish_show")) << before;
}

TEST_F(ArchiveTasksTest, SuccessfulCommitAndEditAreReported) {
  const CaughtMessage& m = RunTask<CommitVideoTask>(window(), SampleSubmit());
  ASSERT_TRUE(m.result);
  // A full success sends the "finish" record and the submit record that names the aid.
  EXPECT_TRUE(WaitForUsageRecord("uploadtool_pop_arc_finish_show", ""));
  EXPECT_TRUE(WaitForUsageRecord("uploadtool_arc_submit_success", "AVID%3A" + m.result->aid_text));
  submitInfo info = SampleSubmit();
  info.aid = std::stoll(m.result->aid_text);
  RunTask<ModifyVideoTask>(window(), info.aid, info);
  // A successful edit sends its own modify record.
  EXPECT_TRUE(WaitForUsageRecord("uploadtool_pop_arc_modify_finish", ""));
}

TEST_F(ArchiveTasksTest, EditSendsTheRecordsAidAndReportsTheTitle) {
  const qint64 aid = AddServerArchive({"f1"});
  submitInfo info = SampleSubmit();
  info.aid = aid;
  info.title = "new title";
  // The task is given 999 as its aid, yet the request must carry the record's info.aid.
  const CaughtMessage& m = RunTask<ModifyVideoTask>(window(), 999, info);
  ASSERT_TRUE(m.result);
  EXPECT_EQ(0, m.result->code);
  EXPECT_EQ("new title", m.result->title);
  const FakeRequest edit = site_->LastRequestTo("/api/archive/edit");
  EXPECT_EQ(std::to_string(aid), edit.Param("aid"));
  // The edit sends neither the parts list nor the member id.
  EXPECT_FALSE(edit.Has("videos"));
  EXPECT_FALSE(edit.Has("mid"));
  EXPECT_EQ("new title", state().Find(aid)->title);
}

// A part's deletion made to look when refused says whether the file has
// left the site's archive: a refusal because the archive no longer holds
// it (an earlier deletion took it) counts as done, one while it is still
// there does not, and an answer that never came, or a look that failed,
// leaves the outcome unknown.
TEST_F(ArchiveTasksTest, APartDeletionThatLooksWhenRefusedSaysWhetherTheFileIsGone) {
  const char* const refusal = R"({"code":21099,"message":"no"})";
  struct Case {
    const char* name;
    std::vector<std::string> files;  // the site's archive holds
    const char* del_reply;           // injected, or null
    bool del_dropped;                // acted on, answer lost
    const char* view_reply;          // injected, or null
    bool deleted;                    // code 0
    bool unknown;
    std::size_t parts_left;
  } const cases[] = {
      {"deleted", {"f1", "f2"}, nullptr, false, nullptr, true, false, 1},
      {"gone already", {"f2"}, nullptr, false, nullptr, true, false, 1},
      {"refused while there", {"f1", "f2"}, refusal, false, nullptr, false, false, 2},
      {"answer lost", {"f1", "f2"}, nullptr, true, nullptr, false, true, 1},
      {"look failed", {"f1", "f2"}, refusal, false, R"({"code":-500,"message":"busy"})", false,
       true, 2},
  };
  // Each case gets its own archive, so no case sees another's deletions.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const qint64 aid = AddServerArchive(c.files);
    if (c.del_reply) state().InjectReply("/api/archive/video/del", c.del_reply);
    if (c.del_dropped) state().DropReply("/api/archive/video/del");
    if (c.view_reply) state().InjectReply("/api/archive/view", c.view_reply);
    // The trailing true makes the task look at the archive when the deletion is refused. For
    // example, in "gone already" the archive holds only f2, so deleting f1 ends with code 0 and
    // one part left.
    const CaughtMessage& answer = RunTask<DelPartionTask>(window(), aid, "f1", true);
    ASSERT_TRUE(answer.result);
    EXPECT_EQ(c.deleted, answer.result->code == 0) << answer.result->code;
    EXPECT_EQ(c.unknown, answer.result->outcome_unknown);
    EXPECT_EQ(c.parts_left, state().Find(aid)->parts.size());
  }
  // Made not to look, a refusal is the site's answer as it came.
  const qint64 aid = AddServerArchive({"f2"});
  const CaughtMessage& plain = RunTask<DelPartionTask>(window(), aid, "f1");
  ASSERT_TRUE(plain.result);
  EXPECT_NE(0, plain.result->code);
  EXPECT_FALSE(plain.result->outcome_unknown);
}

TEST_F(ArchiveTasksTest, PartEditDeleteAndReorderChangeTheSiteArchive) {
  const qint64 aid = AddServerArchive({"f1", "f2", "f3"});

  // parts[1] is f2 because AddServerArchive keeps the given order.
  const CaughtMessage& edited = RunTask<EditPartInfoTask>(window(), aid, SamplePart("f2"));
  ASSERT_TRUE(edited.result);
  EXPECT_EQ(0, edited.result->code);
  ASSERT_TRUE(edited.part);
  EXPECT_EQ("renamed part", edited.part->eptitle);
  EXPECT_EQ("renamed part", state().Find(aid)->parts[1].eptitle);

  const CaughtMessage& unknown = RunTask<EditPartInfoTask>(window(), aid, SamplePart("nope"));
  EXPECT_NE(0, unknown.result->code);

  const std::size_t before = site_->RequestsTo("/api/archive/video/edit").size();
  // A part with no file name gives -1 without any edit request, since the request count stays the
  // same.
  const CaughtMessage& unnamed = RunTask<EditPartInfoTask>(window(), aid, SamplePart(""));
  EXPECT_EQ(-1, unnamed.result->code);
  EXPECT_EQ(before, site_->RequestsTo("/api/archive/video/edit").size());

  const CaughtMessage& reordered = RunTask<ModifyVideoIndexTask>(
      window(), aid, R"([{"fn":"f3","index":"1"},{"fn":"f1","index":"2"},{"fn":"f2","index":"3"}])");
  EXPECT_EQ(0, reordered.result->code);
  EXPECT_EQ(0, reordered.result->id);
  // f2 is listed third, so parts[1], which is f2, now has index 3. The vector order itself does
  // not change.
  EXPECT_EQ(3, state().Find(aid)->parts[1].index);

  const CaughtMessage& removed = RunTask<DelPartionTask>(window(), aid, "f1");
  EXPECT_EQ(0, removed.result->code);
  EXPECT_EQ(2u, state().Find(aid)->parts.size());

  const CaughtMessage& gone = RunTask<DelVideoTask>(window(), aid);
  EXPECT_EQ(0, gone.result->code);
  EXPECT_FALSE(state().Find(aid));
  // Deleting an archive that is already gone is refused.
  const CaughtMessage& again = RunTask<DelVideoTask>(window(), aid);
  EXPECT_NE(0, again.result->code);
}

TEST_F(ArchiveTasksTest, APageOrderGoesWithTheKeyOfTheMemberWhoMadeIt) {
  // Made while the member is logged in, run after the log-out (as when it
  // waited for a free worker): it goes with their key, not with none or
  // the next member's.
  const qint64 aid = AddServerArchive({"f1", "f2"});
  // The task is built while the member is still logged in and started only after LogOut, so it can
  // only send the key it got when it was made.
  auto task = std::make_shared<ModifyVideoIndexTask>(
      window(), aid, R"([{"fn":"f2","index":"1"},{"fn":"f1","index":"2"}])");
  LogOut();
  const std::size_t before = catcher_->caught().size();
  task->Init();
  task.reset();
  ASSERT_TRUE(catcher_->WaitForCount(before + 1));
  ASSERT_TRUE(catcher_->last().result);
  EXPECT_EQ(0, catcher_->last().result->code);
  const auto sent = site_->RequestsTo("/api/archive/updateIndex");
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ(kAccessKey, sent[0].Param("access_key"));
  // f1 stays at parts[0] and now has index 2, which shows the order was applied.
  EXPECT_EQ(2, state().Find(aid)->parts[0].index);
}

TEST_F(ArchiveTasksTest, UploadAddressArrivesWithTheLocalId) {
  site_->Route("GET", "/get_vupload_url", [](const FakeRequest&, httplib::Response& res) {
    FakeSite::ReplyJson(res, R"({"url":"http://up/upload?x=1","file_name":"n9"})");
  });
  // The local id 42 comes back unchanged together with the site's address and file name.
  const CaughtMessage& m = RunTask<GetVideoUploadInfoTask>(window(), 42);
  ASSERT_TRUE(m.result);
  EXPECT_EQ(42, m.result->id);
  EXPECT_EQ("http://up/upload?x=1", m.result->upload_url);
  EXPECT_EQ("n9", m.result->file_name);
}

TEST_F(ArchiveTasksTest, WindowZeroDoesTheRequestAndTellsNobody) {
  const qint64 aid = AddServerArchive({"f1"});
  // A null window handle: the deletion must still happen, but no message may be posted.
  auto task = std::make_shared<DelVideoTask>(0, aid);
  task->Init();
  task.reset();
  ASSERT_TRUE(testutil::WaitUntil([&] { return !state().Find(aid); }));
  // Pumping events for a short time gives any late message a chance to arrive before the catcher
  // is checked.
  testutil::PumpEvents(std::chrono::milliseconds(50));
  EXPECT_TRUE(catcher_->caught().empty());
}

namespace {

// Lists far longer than a user can use are read up to their caps, and the
// log says so once per list.
TEST_F(ArchiveTasksTest, OverlongListsAreReadUpToTheirCaps) {
  // Builds a JSON array of n elements by calling element with each index from 0 to n-1.
  auto many = [](std::size_t n, const std::function<nlohmann::json(std::size_t)>& element) {
    nlohmann::json list = nlohmann::json::array();
    for (std::size_t i = 0; i < n; ++i) list.push_back(element(i));
    return list;
  };
  // Captures the log, so the single note written per capped list can be found.
  testutil::ScopedLogFile log;
  state().SetMissions(many(5000, [](std::size_t i) {
    return nlohmann::json{{"id", i + 1}, {"title", "e" + std::to_string(i)}};
  }));
  EXPECT_EQ(JsonFields::kMaxMissions, RunTask<GetMissionListTask>(window()).missions.size());
  EXPECT_TRUE(log.Contains("events: 5000 in the reply, the first 500 are read"));

  nlohmann::json types = many(3000, [](std::size_t i) {
    return nlohmann::json{{"id", i + 1}, {"name", "p" + std::to_string(i)}};
  });
  // The first type gets 3000 children, and these are capped by kMaxPartitions, like the types
  // themselves.
  types[0]["children"] = many(3000, [](std::size_t i) {
    return nlohmann::json{{"id", i + 1000}, {"name", "c" + std::to_string(i)}};
  });
  state().SetTypes(types);
  const CaughtMessage partitions = RunTask<GetPartionTask>(window());
  ASSERT_EQ(JsonFields::kMaxPartitions, partitions.partitions.size());
  EXPECT_EQ(static_cast<int>(JsonFields::kMaxPartitions), partitions.partitions[0].children.size());
  EXPECT_TRUE(log.Contains("sub-partitions: 3000 in the reply"));

  state().SetTemplates(many(1000, [](std::size_t i) {
    return nlohmann::json{{"tid", std::to_string(i)}, {"name", "n"}};
  }));
  EXPECT_EQ(JsonFields::kMaxTemplates, RunTask<GetUserTemplateTask>(window()).result->templates.size());
  EXPECT_TRUE(log.Contains("templates: 1000 in the reply"));

  // A page with code 0 and 5000 archives, injected directly so the archive list is read past its
  // cap.
  nlohmann::json page = {{"code", 0}, {"data", {{"pn", 1}, {"pagenum", 1}}}};
  page["data"]["result"] = many(5000, [](std::size_t i) {
    return nlohmann::json{{"id", i + 1}, {"title", "a"}, {"state", 0}};
  });
  state().InjectReply("/api/archive/all", page.dump());
  EXPECT_EQ(JsonFields::kMaxArchivesPerPage, RunTask<GetUserUgcTask>(window(), 1).result->archives.size());
  EXPECT_TRUE(log.Contains("archives: 5000 in the reply"));
}

}  // namespace
