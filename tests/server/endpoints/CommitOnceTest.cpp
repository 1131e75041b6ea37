// The commit puts an archive on the site once: an aid the site gave is
// submitted instead of adding another archive, and a commit whose earlier
// outcome is unknown looks for its archive on the site (by title, then by
// the parts' server file names) before it adds one.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "server/ArchiveTaskEnv.h"
#include "server/endpoints/CommitVideoTask.h"

namespace {

class CommitOnceTest : public ArchiveTaskTest {
 protected:
  static constexpr const char* kTitle = "my first video";

  // An archive of the test account on the site with parts of these server
  // file names; not submitted.
  qint64 SiteArchive(const std::string& title, const std::vector<std::string>& files) {
    FakeArchiveState::Archive a;
    a.owner_key = kAccessKey;
    a.mid = kMid;
    a.title = title;
    a.type_id = 24;
    int index = 1;
    for (const std::string& f : files) a.parts.push_back({f, "part " + f, "", index++, 0});
    return state().AddArchive(a);
  }

  // The sample archive (one part, server file "srv_name") with a cover, as
  // commits after an earlier one see it.
  submitInfo Again(qint64 added_aid, bool outcome_unknown) {
    submitInfo info = SampleSubmit();
    info.cover_path = cover_;
    info.added_aid = added_aid;
    info.outcome_unknown = outcome_unknown;
    return info;
  }

  TaskResult Commit(const submitInfo& info) {
    const CaughtMessage& m = RunTask<CommitVideoTask>(window(), info);
    EXPECT_TRUE(m.result);
    return m.result ? *m.result : TaskResult();
  }

  int Count(const std::string& path) const {
    return static_cast<int>(site_->RequestsTo(path).size());
  }

  // The archives of the sample title on the site, and whether each is
  // submitted, by aid.
  std::map<qint64, bool> Titled() {
    std::map<qint64, bool> titled;
    for (const FakeArchiveState::Archive& a : state().Titled(kTitle)) titled[a.aid] = a.submitted;
    return titled;
  }

  void SetUp() override {
    ArchiveTaskTest::SetUp();
    ASSERT_TRUE(files_.isValid());
    cover_ = (files_.path() + "/cover.png").toStdString();
    ASSERT_TRUE(WriteTestFile(QString::fromStdString(cover_), "PNGDATA"));
  }

  QTemporaryDir files_;
  std::string cover_;
};

// Only the submit fails: the answer names the archive the site added, and
// the next commit submits that one (no cover, no second archive).
TEST_F(CommitOnceTest, AnAidTheSiteGaveIsSubmittedInsteadOfAddingAgain) {
  state().InjectReply("/api/archive/submit", R"({"code":21050,"message":"later"})");
  const TaskResult first = Commit(Again(-1, false));
  EXPECT_EQ(21050, first.code);
  ASSERT_FALSE(first.aid_text.empty());
  EXPECT_FALSE(first.outcome_unknown);
  const qint64 aid = std::stoll(first.aid_text);

  const TaskResult second = Commit(Again(aid, false));
  EXPECT_EQ(0, second.code);
  EXPECT_EQ(first.aid_text, second.aid_text);
  EXPECT_EQ(1, Count("/api/archive/add"));
  EXPECT_EQ(1, Count("/api/archive/cover"));
  EXPECT_EQ(first.aid_text, site_->LastRequestTo("/api/archive/submit").Param("aid"));
  EXPECT_EQ((std::map<qint64, bool>{{aid, true}}), Titled());
}

// The site adds the archive but its answer is lost on the way: the outcome
// is unknown, and the next commit finds that archive and submits it.
TEST_F(CommitOnceTest, AnAddWhoseAnswerWasLostIsFoundAndSubmitted) {
  state().DropReply("/api/archive/add");
  const TaskResult first = Commit(Again(-1, false));
  EXPECT_NE(0, first.code);
  EXPECT_TRUE(first.aid_text.empty());
  EXPECT_TRUE(first.outcome_unknown);
  const std::map<qint64, bool> added = Titled();
  ASSERT_EQ(1u, added.size());
  EXPECT_FALSE(added.begin()->second);
  EXPECT_EQ(0, Count("/api/archive/submit"));

  const TaskResult second = Commit(Again(-1, true));
  EXPECT_EQ(0, second.code);
  EXPECT_FALSE(second.outcome_unknown);
  EXPECT_EQ(std::to_string(added.begin()->first), second.aid_text);
  EXPECT_EQ(1, Count("/api/archive/add"));
  EXPECT_EQ(1, Count("/api/archive/cover"));
  EXPECT_EQ((std::map<qint64, bool>{{added.begin()->first, true}}), Titled());
}

// What the look-up finds among the member's archives: only an archive of
// exactly that title whose parts are the commit's files is the one to go on
// with; otherwise the archive is added as before.
TEST_F(CommitOnceTest, TheLookUpMatchesTitleAndFiles) {
  struct Site {
    std::string title;
    std::vector<std::string> files;
  };
  struct Case {
    const char* name;
    std::vector<Site> site;  // oldest first
    int found;               // index into site of the archive to go on with; -1: added anew
  } const cases[] = {
      {"nothing on the site", {}, -1},
      {"same title, other files", {{kTitle, {"other_file"}}}, -1},
      {"same files, longer title", {{"my first video 2", {"srv_name"}}}, -1},
      {"same files among more", {{kTitle, {"srv_name", "more"}}}, -1},
      {"the one among others", {{kTitle, {"other_file"}}, {kTitle, {"srv_name"}}, {kTitle, {}}}, 1},
      {"beyond the first page",
       {{kTitle, {"srv_name"}}, {kTitle, {"a"}}, {kTitle, {"b"}}, {kTitle, {"c"}}, {kTitle, {"d"}},
        {kTitle, {"e"}}, {kTitle, {"f"}}, {kTitle, {"g"}}, {kTitle, {"h"}}, {kTitle, {"i"}},
        {kTitle, {"j"}}, {kTitle, {"k"}}, {kTitle, {"l"}}},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<qint64> aids;
    for (const Site& s : c.site) aids.push_back(SiteArchive(s.title, s.files));
    site_->ClearRequests();

    const TaskResult result = Commit(Again(-1, true));
    EXPECT_EQ(0, result.code);
    EXPECT_FALSE(result.outcome_unknown);
    EXPECT_EQ(c.found == -1 ? 1 : 0, Count("/api/archive/add"));
    const std::string expected_aid =
        c.found == -1 ? site_->LastRequestTo("/api/archive/submit").Param("aid")
                      : std::to_string(aids[static_cast<std::size_t>(c.found)]);
    EXPECT_EQ(expected_aid, result.aid_text);
    EXPECT_EQ(expected_aid, site_->LastRequestTo("/api/archive/submit").Param("aid"));
    // Only the archive gone on with is submitted.
    for (const FakeArchiveState::Archive& a : state().All())
      EXPECT_EQ(std::to_string(a.aid) == expected_aid, a.submitted) << a.aid;
    state().Restore({});
  }
}

// The look-up itself fails: nothing is added (the archive may be on the
// site), and the outcome stays unknown for the next commit.
TEST_F(CommitOnceTest, AFailedLookUpAddsNothing) {
  struct Case {
    const char* name;
    std::function<void()> fail;
  } const cases[] = {
      {"search refused",
       [&] { state().InjectReply("/api/search/adminSubVideo", R"({"code":-500,"message":"busy"})"); }},
      {"search lost", [&] { state().DropReply("/api/search/adminSubVideo"); }},
      {"view lost", [&] { state().DropReply("/api/archive/view"); }},
  };
  SiteArchive(kTitle, {"other_file"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.fail();
    const TaskResult result = Commit(Again(-1, true));
    EXPECT_NE(0, result.code);
    EXPECT_TRUE(result.outcome_unknown);
    EXPECT_TRUE(result.aid_text.empty());
    EXPECT_EQ(0, Count("/api/archive/add"));
    EXPECT_EQ(0, Count("/api/archive/submit"));
  }
}

// Which answers to the add say what became of the archive: a refusal and
// an aid do; no answer, an answer without an aid and one that is no JSON
// leave the outcome unknown.
TEST_F(CommitOnceTest, OnlyARefusalOrAnAidSettlesTheAdd) {
  struct Case {
    const char* name;
    const char* reply;  // nullptr: the connection is cut after the add
    bool unknown;
  } const cases[] = {
      {"refused", R"({"code":21001,"message":"title or type missing"})", false},
      {"refused with an error object", R"({"error":{"code":21001,"message":"no"}})", false},
      {"lost", nullptr, true},
      {"no aid", R"({"code":0,"message":"0","data":{}})", true},
      {"no JSON", "<html>bad gateway</html>", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.reply)
      state().InjectReply("/api/archive/add", c.reply);
    else
      state().DropReply("/api/archive/add");
    const TaskResult result = Commit(Again(-1, false));
    EXPECT_NE(0, result.code);
    EXPECT_EQ(c.unknown, result.outcome_unknown);
    EXPECT_EQ(0, Count("/api/archive/submit"));
  }
}

}  // namespace
