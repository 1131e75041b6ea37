// A new part reaches the site's archive once: an add whose earlier attempt
// has an unknown outcome views the archive first and adds the file only
// when the archive does not hold it; an ordinary add is one request.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "foundation/ArchiveStore.h"
#include "server/ArchiveTaskEnv.h"
#include "server/endpoints/AddPartToExistAvTask.h"
#include "server/tasks/TaskMessages.h"

namespace {

class AddPartOnceTest : public ArchiveTaskTest {
 protected:
  void SetUp() override {
    ArchiveTaskTest::SetUp();
    UseStore();
    FakeArchiveState::Archive on_site;
    on_site.owner_key = kAccessKey;
    on_site.mid = kMid;
    on_site.title = "on the site";
    on_site.parts = {{"srv_old", "P1", "", 1, 1}};
    aid_ = state().AddArchive(on_site);

    ugcInfo copy;
    copy.title = on_site.title;
    copy.aid = aid_;
    copy.state = 0;
    ArchiveStore::GetInstance()->AddUgcInfo(copy);
    ASSERT_GT(copy.id, 0);
    copy_ = copy.id;
  }

  // A new uploaded part of the local copy, with that server file name.
  qint64 NewPart(const std::string& file) {
    videoInfo part;
    part.tree_id = copy_;
    part.eptitle = "new " + file;
    part.upload.filename = file;
    part.upload.finished = true;
    ArchiveStore::GetInstance()->AddVideoInfo(part);
    EXPECT_GT(part.upload.id, 0);
    return part.upload.id;
  }

  TaskResult Add(qint64 part, bool look_first) {
    const CaughtMessage& m = RunTask<AddPartToExistAvTask>(window(), aid_, part, look_first);
    EXPECT_EQ(WM_TASK_ADD_PART_TO_EXIST_AV, m.message);
    EXPECT_TRUE(m.result);
    if (!m.result) return TaskResult();
    EXPECT_EQ(part, m.result->id);
    return *m.result;
  }

  int Count(const std::string& path) const {
    return static_cast<int>(site_->RequestsTo(path).size());
  }

  // How often the site's archive holds the file.
  int OnSite(const std::string& file) {
    const std::optional<FakeArchiveState::Archive> archive = state().Find(aid_);
    int count = 0;
    for (const FakeArchiveState::Part& p : archive->parts) count += p.filename == file;
    return count;
  }

  qint64 aid_ = -1;
  qint64 copy_ = -1;
};

// The first add of a part is the add request alone.
TEST_F(AddPartOnceTest, AnOrdinaryAddIsOneRequest) {
  const TaskResult result = Add(NewPart("srv_new"), false);
  EXPECT_EQ(0, result.code) << result.message;
  EXPECT_FALSE(result.outcome_unknown);
  EXPECT_EQ(1, Count("/api/archive/video/add"));
  EXPECT_EQ(0, Count("/api/archive/view"));
  EXPECT_EQ(1, OnSite("srv_new"));
}

// Which answers to the add say what became of the file: an acceptance and a
// refusal do; no answer, and one without a code (or no JSON), do not.
TEST_F(AddPartOnceTest, OnlyAnAnswerWithACodeSettlesTheAdd) {
  struct Case {
    const char* name;
    std::function<void(FakeArchiveState&)> answer;
    bool added;
    bool unknown;
  } const cases[] = {
      {"accepted", [](FakeArchiveState&) {}, true, false},
      {"refused", [](FakeArchiveState& s) {
         s.InjectReply("/api/archive/video/add", R"({"code":21020,"message":"no"})");
       }, false, false},
      {"refused with an error object", [](FakeArchiveState& s) {
         s.InjectReply("/api/archive/video/add", R"({"error":{"code":21020,"message":"no"}})");
       }, false, false},
      {"lost", [](FakeArchiveState& s) { s.DropReply("/api/archive/video/add"); }, true, true},
      {"no code", [](FakeArchiveState& s) {
         s.InjectReply("/api/archive/video/add", R"({"message":"ok"})");
       }, false, true},
      {"no JSON", [](FakeArchiveState& s) {
         s.InjectReply("/api/archive/video/add", "<html>bad gateway</html>");
       }, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.answer(state());
    const std::string file = std::string("srv ") + c.name;
    const TaskResult result = Add(NewPart(file), false);
    EXPECT_EQ(c.added && !c.unknown, result.code == 0);
    EXPECT_EQ(c.unknown, result.outcome_unknown);
    EXPECT_EQ(c.added ? 1 : 0, OnSite(file));
    EXPECT_EQ(0, Count("/api/archive/view"));
  }
}

// Looking first: a file the site's archive holds is counted as added
// without a second add; one it does not hold is added.
TEST_F(AddPartOnceTest, LookingFirstAddsOnlyAFileTheArchiveLacks) {
  for (const bool there : {true, false}) {
    SCOPED_TRACE(there ? "file there" : "file absent");
    const std::string file = there ? "srv_there" : "srv_absent";
    const qint64 part = NewPart(file);
    if (there) {
      state().DropReply("/api/archive/video/add");
      ASSERT_TRUE(Add(part, false).outcome_unknown);
      ASSERT_EQ(1, OnSite(file));
    }
    site_->ClearRequests();

    const TaskResult result = Add(part, true);
    EXPECT_EQ(0, result.code) << result.message;
    EXPECT_FALSE(result.outcome_unknown);
    EXPECT_EQ(1, Count("/api/archive/view"));
    EXPECT_EQ(std::to_string(aid_), site_->LastRequestTo("/api/archive/view").Param("aid"));
    EXPECT_EQ(there ? 0 : 1, Count("/api/archive/video/add"));
    EXPECT_EQ(1, OnSite(file));
  }
}

// The view fails: nothing is added (the archive may hold the file), the
// add fails and its outcome stays unknown.
TEST_F(AddPartOnceTest, AFailedViewAddsNothing) {
  struct Case {
    const char* name;
    std::function<void(FakeArchiveState&)> fail;
  } const cases[] = {
      {"view refused", [](FakeArchiveState& s) {
         s.InjectReply("/api/archive/view", R"({"code":-500,"message":"busy"})");
       }},
      {"view lost", [](FakeArchiveState& s) { s.DropReply("/api/archive/view"); }},
      {"view without parts", [](FakeArchiveState& s) {
         s.InjectReply("/api/archive/view", R"({"code":0,"data":{"title":"on the site"}})");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.fail(state());
    const std::string file = std::string("srv ") + c.name;
    const TaskResult result = Add(NewPart(file), true);
    EXPECT_NE(0, result.code);
    EXPECT_TRUE(result.outcome_unknown);
    EXPECT_EQ(0, Count("/api/archive/video/add"));
    EXPECT_EQ(0, OnSite(file));
  }
}

}  // namespace
