// The commit puts an archive on the site once: an aid the site gave is
// gone on with instead of adding another archive, and a commit whose earlier
// outcome is unknown looks for its archive on the site (by the titles sent,
// then by the parts' server file names) before it adds one. An archive gone
// on with is brought to what the user has now before it is submitted.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/ArchiveTaskEnv.h"
#include "server/endpoints/CommitVideoTask.h"

namespace {

class CommitOnceTest : public ArchiveTaskTest {
 protected:
  static constexpr const char* kTitle = "my first video";

  // A part: server file name, title, description.
  using PartText = std::tuple<std::string, std::string, std::string>;

  // An archive of the test account on the site with these parts, in this
  // order; not submitted.
  qint64 SiteArchiveOf(const std::string& title, const std::vector<PartText>& parts,
                       bool submitted = false) {
    FakeArchiveState::Archive a;
    a.owner_key = kAccessKey;
    a.mid = kMid;
    a.title = title;
    a.type_id = 24;
    a.submitted = submitted;
    int index = 1;
    for (const PartText& p : parts)
      a.parts.push_back({std::get<0>(p), std::get<1>(p), std::get<2>(p), index++, 0});
    return state().AddArchive(a);
  }

  // The same with parts of these server file names.
  qint64 SiteArchive(const std::string& title, const std::vector<std::string>& files) {
    std::vector<PartText> parts;
    for (const std::string& f : files) parts.emplace_back(f, "part " + f, "");
    return SiteArchiveOf(title, parts);
  }

  // The parts of the site's archive in its order.
  std::vector<PartText> SiteParts(qint64 aid) {
    std::vector<FakeArchiveState::Part> parts = state().Find(aid)->parts;
    std::stable_sort(parts.begin(), parts.end(),
                     [](const auto& l, const auto& r) { return l.index < r.index; });
    std::vector<PartText> texts;
    for (const FakeArchiveState::Part& p : parts)
      texts.emplace_back(p.filename, p.eptitle, p.description);
    return texts;
  }

  // The picture a cover address of the site names; none for another address.
  std::optional<std::string> CoverPicture(const std::string& address) {
    const std::size_t path = address.find("/pictures/");
    if (path == std::string::npos) return std::nullopt;
    return state().Picture(address.substr(path));
  }

  // The record with these parts, in this order.
  static void SetParts(submitInfo* info, const std::vector<PartText>& parts) {
    nlohmann::json videos = nlohmann::json::array();
    int index = 1;
    for (const PartText& p : parts) {
      videos.push_back({{"filename", std::get<0>(p)},
                        {"eptitle", std::get<1>(p)},
                        {"description", std::get<2>(p)},
                        {"index", index++}});
    }
    info->videos = videos.dump();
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
// the next commit submits that one (no second archive).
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
  // The cover goes again, with the archive's texts.
  EXPECT_EQ(2, Count("/api/archive/cover"));
  EXPECT_EQ(first.aid_text, site_->LastRequestTo("/api/archive/edit").Param("aid"));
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
  EXPECT_EQ(2, Count("/api/archive/cover"));
  EXPECT_EQ((std::map<qint64, bool>{{added.begin()->first, true}}), Titled());
}

// What the look-up finds among the member's archives: only an archive that
// holds one of the commit's files (a server file name belongs to one
// upload) is the one to go on with, whatever its title; otherwise the
// archive is added as before.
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
      {"same files, longer title", {{"my first video 2", {"srv_name"}}}, 0},
      {"same files among more", {{kTitle, {"srv_name", "more"}}}, 0},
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

// The member retitled the archive a commit of unknown outcome added on the
// site (its files stay): no archive of the sent titles holds the files, and
// the member's newest archives are looked through for them, each viewed
// once, a bounded number of list pages; the title look-up, when it finds
// the archive, asks for no list.
TEST_F(CommitOnceTest, ARetitledArchiveIsFoundByItsFiles) {
  struct Site {
    std::string title;
    std::vector<std::string> files;
  };
  // Archives of other files, added after the one sought.
  const auto newer = [](int count) {
    std::vector<Site> site;
    for (int i = 0; i < count; ++i) site.push_back({"other " + std::to_string(i), {"o" + std::to_string(i)}});
    return site;
  };
  const auto with = [](Site first, std::vector<Site> rest) {
    rest.insert(rest.begin(), std::move(first));
    return rest;
  };
  const Site retitled = {"retitled on the site", {"srv_name"}};
  struct Case {
    const char* name;
    std::vector<Site> site;  // oldest first
    int found;               // index into site of the archive to go on with; -1: added anew
    int lists;               // pages of the member's archives asked for
    int views;               // archive views, the catch-up's included
    std::string sent_title = kTitle;  // the record's title is kTitle now
  } const cases[] = {
      {"found by its title", {{kTitle, {"srv_name"}}}, 0, 0, 2},
      // The earlier title finds it where the newest archives would not.
      {"sent under an earlier title, beyond the newest",
       with({"my old title", {"srv_name"}}, newer(24)), 0, 0, 2, "my old title"},
      {"retitled", {retitled}, 0, 1, 2},
      {"retitled, a newer one of the sent title",
       {retitled, {kTitle, {"other_file"}}, {"else", {"o"}}}, 0, 1, 4},
      {"retitled, among the second page", with(retitled, newer(12)), 0, 2, 14},
      {"retitled, beyond the pages looked through", with(retitled, newer(24)), -1, 2, 24},
      {"nothing holds the files", newer(3), -1, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state().Restore({});
    std::vector<qint64> aids;
    for (const Site& s : c.site) aids.push_back(SiteArchive(s.title, s.files));
    site_->ClearRequests();
    submitInfo info = Again(-1, true);
    info.sent_titles = {c.sent_title};
    info.sent_files = {"srv_name"};

    const TaskResult result = Commit(info);
    EXPECT_EQ(0, result.code);
    EXPECT_FALSE(result.outcome_unknown);
    EXPECT_EQ(c.found == -1 ? 1 : 0, Count("/api/archive/add"));
    EXPECT_EQ(c.lists, Count("/api/archive/all"));
    EXPECT_EQ(c.views, Count("/api/archive/view"));
    if (c.found != -1) {
      const qint64 aid = aids[static_cast<std::size_t>(c.found)];
      EXPECT_EQ(std::to_string(aid), result.aid_text);
      EXPECT_EQ(c.site.size(), state().All().size());
      ASSERT_TRUE(state().Find(aid));
      EXPECT_TRUE(state().Find(aid)->submitted);
      // The record's title goes with the catch-up.
      EXPECT_EQ(kTitle, state().Find(aid)->title);
    }
  }
}

// The look-up itself fails: nothing is added (the archive may be on the
// site), and the outcome stays unknown for the next commit.
TEST_F(CommitOnceTest, AFailedLookUpAddsNothing) {
  const char* const busy = R"({"code":-500,"message":"busy"})";
  struct Case {
    const char* name;
    std::string site_title;  // of the one archive on the site (other files)
    std::function<void()> fail;
  } const cases[] = {
      {"search refused", kTitle,
       [&] { state().InjectReply("/api/search/adminSubVideo", busy); }},
      {"search lost", kTitle, [&] { state().DropReply("/api/search/adminSubVideo"); }},
      {"view lost", kTitle, [&] { state().DropReply("/api/archive/view"); }},
      {"list refused", kTitle, [&] { state().InjectReply("/api/archive/all", busy); }},
      {"list lost", kTitle, [&] { state().DropReply("/api/archive/all"); }},
      {"view of a newest archive refused", "another title",
       [&] { state().InjectReply("/api/archive/view", busy); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state().Restore({});
    SiteArchive(c.site_title, {"other_file"});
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

// An archive the site holds from an earlier commit (its aid kept, or found
// by the titles and files that commit sent) is brought to what the user has
// now before it is submitted: the parts the user deleted go, the new ones
// are added, changed part texts are edited, the order is sent when it
// differs, and the archive's texts and cover are sent with the edit.
TEST_F(CommitOnceTest, AnArchiveGoneOnWithIsBroughtToTheRecordBeforeItIsSubmitted) {
  struct Case {
    const char* name;
    std::string site_title;
    std::vector<PartText> site;
    std::string title;  // what the user has now
    std::vector<PartText> now;
    int added, deleted, edited;  // part requests
    bool order_sent;
  } const cases[] = {
      {"nothing changed", kTitle, {{"a", "A", ""}}, kTitle, {{"a", "A", ""}}, 0, 0, 0, false},
      {"a part added since",
       kTitle, {{"a", "A", ""}}, kTitle, {{"a", "A", ""}, {"b", "B", "bee"}}, 1, 0, 0, true},
      {"a part added in front",
       kTitle, {{"a", "A", ""}}, kTitle, {{"b", "B", ""}, {"a", "A", ""}}, 1, 0, 0, true},
      {"a part deleted since",
       kTitle, {{"a", "A", ""}, {"b", "B", ""}}, kTitle, {{"b", "B", ""}}, 0, 1, 0, false},
      {"every part replaced", kTitle, {{"a", "A", ""}}, kTitle, {{"c", "C", ""}}, 1, 1, 0, true},
      {"parts in another order",
       kTitle, {{"a", "A", ""}, {"b", "B", ""}, {"c", "C", ""}},
       kTitle, {{"c", "C", ""}, {"a", "A", ""}, {"b", "B", ""}}, 0, 0, 0, true},
      {"a part retitled and described",
       kTitle, {{"a", "A", ""}, {"b", "B", ""}},
       kTitle, {{"a", "A", ""}, {"b", "B 2", "about b"}}, 0, 0, 1, false},
      {"the title changed", kTitle, {{"a", "A", ""}}, "my second title", {{"a", "A", ""}},
       0, 0, 0, false},
  };
  for (const bool kept_aid : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (kept_aid ? ", aid kept" : ", outcome unknown"));
      state().Restore({});
      const qint64 aid = SiteArchiveOf(c.site_title, c.site);
      site_->ClearRequests();
      submitInfo info = Again(kept_aid ? aid : -1, !kept_aid);
      info.title = c.title;
      info.description = "what it is now";
      SetParts(&info, c.now);
      // What the earlier commit sent.
      info.sent_titles = {c.site_title};
      for (const PartText& p : c.site) info.sent_files.push_back(std::get<0>(p));

      const TaskResult result = Commit(info);
      EXPECT_EQ(0, result.code);
      EXPECT_EQ(std::to_string(aid), result.aid_text);
      EXPECT_FALSE(result.outcome_unknown);
      EXPECT_EQ(0, Count("/api/archive/add"));
      EXPECT_EQ(1u, state().All().size());
      const auto on_site = state().Find(aid);
      EXPECT_TRUE(on_site);
      if (!on_site) continue;
      EXPECT_TRUE(on_site->submitted);
      EXPECT_EQ(c.title, on_site->title);
      EXPECT_EQ("what it is now", on_site->description);
      EXPECT_EQ("a,b", on_site->tags);
      EXPECT_EQ(std::optional<std::string>("PNGDATA"), CoverPicture(on_site->cover));
      EXPECT_EQ(c.now, SiteParts(aid));
      EXPECT_EQ(c.added, Count("/api/archive/video/add"));
      EXPECT_EQ(c.deleted, Count("/api/archive/video/del"));
      EXPECT_EQ(c.edited, Count("/api/archive/video/edit"));
      EXPECT_EQ(c.order_sent ? 1 : 0, Count("/api/archive/updateIndex"));
    }
  }
}

// A step that fails ends the commit before the submission, with the aid in
// the answer (the next commit goes on with it); that next commit brings the
// archive up to date and submits it.
TEST_F(CommitOnceTest, AFailedStepKeepsTheAidAndSubmitsNothing) {
  // Every step is needed: "a" goes, "c" comes, "b" is retitled and the
  // order is sent; the texts and the cover go with the edit.
  const std::vector<PartText> now = {{"c", "C", ""}, {"b", "B 2", ""}};
  struct Case {
    const char* name;
    const char* path;
    bool lost;  // the answer is lost; else the site refuses
  } const cases[] = {
      {"view refused", "/api/archive/view", false},
      {"view lost", "/api/archive/view", true},
      {"part deletion refused", "/api/archive/video/del", false},
      {"part addition lost", "/api/archive/video/add", true},
      {"part edit refused", "/api/archive/video/edit", false},
      {"order refused", "/api/archive/updateIndex", false},
      {"cover refused", "/api/archive/cover", false},
      {"edit refused", "/api/archive/edit", false},
      {"edit lost", "/api/archive/edit", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state().Restore({});
    const qint64 aid = SiteArchiveOf(kTitle, {{"a", "A", ""}, {"b", "B", ""}});
    site_->ClearRequests();
    submitInfo info = Again(aid, false);
    SetParts(&info, now);
    info.sent_files = {"a", "b"};  // what the commit that added it sent
    if (c.lost)
      state().DropReply(c.path);
    else
      state().InjectReply(c.path, R"({"code":-500,"message":"busy"})");

    const TaskResult failed = Commit(info);
    EXPECT_NE(0, failed.code);
    EXPECT_EQ(std::to_string(aid), failed.aid_text);
    EXPECT_FALSE(failed.outcome_unknown);
    EXPECT_EQ(0, Count("/api/archive/submit"));
    EXPECT_FALSE(state().Find(aid)->submitted);

    const TaskResult again = Commit(info);
    EXPECT_EQ(0, again.code);
    EXPECT_EQ(std::to_string(aid), again.aid_text);
    EXPECT_TRUE(state().Find(aid)->submitted);
    EXPECT_EQ(now, SiteParts(aid));
    EXPECT_EQ(0, Count("/api/archive/add"));
    EXPECT_EQ(1u, state().All().size());
  }
}

// The site shows the archive submitted already (the answer to its
// submission was lost): it is brought up to date but not submitted again,
// and the commit succeeds.
TEST_F(CommitOnceTest, AnArchiveTheSiteShowsSubmittedIsNotSubmittedAgain) {
  for (const bool kept_aid : {true, false}) {
    SCOPED_TRACE(kept_aid ? "aid kept" : "outcome unknown");
    state().Restore({});
    const qint64 aid = SiteArchiveOf(kTitle, {{"a", "A", ""}}, true);
    site_->ClearRequests();
    submitInfo info = Again(kept_aid ? aid : -1, !kept_aid);
    SetParts(&info, {{"a", "A 2", ""}});

    const TaskResult result = Commit(info);
    EXPECT_EQ(0, result.code);
    EXPECT_EQ(std::to_string(aid), result.aid_text);
    EXPECT_EQ(0, Count("/api/archive/submit"));
    EXPECT_EQ(0, Count("/api/archive/add"));
    EXPECT_EQ((std::vector<PartText>{{"a", "A 2", ""}}), SiteParts(aid));
  }
}

// The first add went with an event ("summer event", id 1); its submission
// was refused. The user then leaves the event ("no event", or the archive
// becomes a reprint, which joins no event): the record sends mission_id -1.
// The next commit goes on with the archive the site holds: it leaves the
// event, as an add of the same record would join none.
TEST_F(CommitOnceTest, AnEventTheUserLeftDoesNotStayOnTheArchiveGoneOnWith) {
  struct Case {
    const char* name;
    const char* copyright;
    const char* refer;
  } const cases[] = {
      {"no event chosen", "1", ""},
      {"became a reprint", "2", "somewhere"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state().Restore({});
    submitInfo first = SampleSubmit();
    first.mission_id = 1;
    state().InjectReply("/api/archive/submit", R"({"code":21050,"message":"later"})");
    const TaskResult refused = Commit(first);
    ASSERT_NE(0, refused.code);
    ASSERT_FALSE(refused.aid_text.empty());
    const qint64 aid = std::stoll(refused.aid_text);
    ASSERT_EQ(1, state().Find(aid)->mission_id);

    submitInfo now = SampleSubmit();
    now.copyright = c.copyright;
    now.refer = c.refer;
    now.mission_id = -1;  // what submitInfo sends for "no event" and for a reprint
    now.added_aid = aid;
    const TaskResult again = Commit(now);
    EXPECT_EQ(0, again.code);
    ASSERT_TRUE(state().Find(aid));
    EXPECT_TRUE(state().Find(aid)->submitted);
    // An add of the same record leaves the archive in no event (0).
    EXPECT_EQ(0, state().Find(aid)->mission_id);
  }
}

// The site submitted the archive but the submission's answer was lost (the
// aid is kept); the review passed and the archive is public (state 0).
// The user submits again without changing anything: the commit goes on with
// the archive and, with nothing to bring over, leaves it public rather than
// send it back to review with an edit of the same texts.
TEST_F(CommitOnceTest, AnUnchangedPublicArchiveGoneOnWithIsNotSentBackToReview) {
  const submitInfo info = SampleSubmit();  // no cover picture
  state().InjectReply("/api/archive/submit", R"({"code":21050,"message":"later"})");
  const TaskResult refused = Commit(info);
  ASSERT_FALSE(refused.aid_text.empty());
  const qint64 aid = std::stoll(refused.aid_text);
  // What the lost answer hid: submitted, reviewed, public.
  FakeArchiveState::Kept kept = state().Keep();
  for (FakeArchiveState::Archive& a : kept.archives) a.submitted = true;
  state().Restore(kept);
  state().SetState(aid, 0);

  submitInfo again = info;
  again.added_aid = aid;
  const TaskResult result = Commit(again);
  EXPECT_EQ(0, result.code);
  EXPECT_EQ(1u, site_->RequestsTo("/api/archive/submit").size());
  EXPECT_EQ(0, state().Find(aid)->state) << "edits sent: "
                                         << site_->RequestsTo("/api/archive/edit").size();
}

// The site no longer holds the archive of the kept aid (the user deleted
// it there): the commit adds nothing in its place and says so; the
// receiver forgets the aid before an add anew goes out.
TEST_F(CommitOnceTest, AKeptAidWhoseArchiveIsGoneAddsNothing) {
  const qint64 aid = SiteArchive(kTitle, {"srv_name"});
  state().Restore({});
  site_->ClearRequests();
  const TaskResult result = Commit(Again(aid, false));
  EXPECT_NE(0, result.code);
  EXPECT_TRUE(result.site_archive_gone);
  EXPECT_TRUE(result.aid_text.empty());
  EXPECT_FALSE(result.outcome_unknown);
  EXPECT_EQ(0, Count("/api/archive/add"));
  EXPECT_EQ(0, Count("/api/archive/submit"));
  EXPECT_TRUE(state().All().empty());
}

// The look-up meets an archive of the title that the site no longer holds
// (deleted after the search listed it, or still listed by a search that
// lags behind) before the one the earlier commit added: that one cannot be
// the archive to go on with, and the look-up goes on to the next (before,
// it ended as failed: the commit added nothing and failed, at every try
// while the search still listed the deleted archive).
TEST_F(CommitOnceTest, ALookUpPassesOverAnArchiveGoneMeanwhile) {
  const qint64 mine = SiteArchive(kTitle, {"srv_name"});
  SiteArchive(kTitle, {"other_file"});  // listed first (newest)
  state().InjectReply("/api/archive/view", R"({"code":-404,"message":"archive not found"})");
  const TaskResult result = Commit(Again(-1, true));
  EXPECT_EQ(0, result.code) << result.message;
  EXPECT_EQ(std::to_string(mine), result.aid_text);
  EXPECT_EQ(0, Count("/api/archive/add"));
}

}  // namespace
