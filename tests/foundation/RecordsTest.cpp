/*
 * Checks record types: the rules ugcInfo::IsComplete applies, the defaults of videoInfo, ugcInfo
 * and TaskResult, and how submitInfo is filled from the current profile and from an archive. The
 * submitInfo tests use ProfileFixture because a submitInfo takes the member id from the current
 * profile.
 */
#include <gtest/gtest.h>

#include <functional>

#include "foundation/ProfileFixture.h"
#include "foundation/TaskResult.h"
#include "foundation/submitInfo.h"
#include "foundation/ugcInfo.h"
#include "foundation/videoInfo.h"

namespace {

// The smallest set of fields that makes an archive complete; each case below changes one thing
// from it.
ugcInfo CompleteArchive() {
  ugcInfo info;
  info.is_conform_autoSubmit = true;
  info.title = "t";
  info.type_id = 17;
  info.tag = {"game"};
  info.description = "d";
  info.copyright = 1;
  return info;
}

struct CompletenessCase {
  const char* name;
  // Applied to a fresh complete archive before IsComplete is checked.
  std::function<void(ugcInfo&)> change;
  bool complete;
};

TEST(RecordsTest, UgcInfoCompleteness) {
  EXPECT_FALSE(ugcInfo().IsComplete());
  const CompletenessCase cases[] = {
      {"all set", [](ugcInfo&) {}, true},
      {"not confirmed", [](ugcInfo& u) { u.is_conform_autoSubmit = false; }, false},
      {"no title", [](ugcInfo& u) { u.title.clear(); }, false},
      {"no type", [](ugcInfo& u) { u.type_id = -1; }, false},
      {"no tag", [](ugcInfo& u) { u.tag.clear(); }, false},
      {"no description", [](ugcInfo& u) { u.description.clear(); }, false},
      {"copyright unset", [](ugcInfo& u) { u.copyright = 0; }, false},
      {"reprint without source", [](ugcInfo& u) { u.copyright = 2; }, false},
      {"reprint with source",
       [](ugcInfo& u) {
         u.copyright = 2;
         u.refer = "http://127.0.0.1/src";
       },
       true},
      {"unknown copyright with source",
       [](ugcInfo& u) {
         u.copyright = 3;
         u.refer = "x";
       },
       false},
      {"mission, cover and aid are not looked at",
       [](ugcInfo& u) {
         u.mission_id = -1;
         u.cover_url.clear();
         u.aid = -1;
       },
       true},
  };
  for (const CompletenessCase& c : cases) {
    SCOPED_TRACE(c.name);
    ugcInfo info = CompleteArchive();
    c.change(info);
    EXPECT_EQ(info.IsComplete(), c.complete);
  }
}

TEST(RecordsTest, Defaults) {
  const videoInfo part;
  // A new part starts local and first in order, with no upload, tree or cid yet.
  EXPECT_EQ(part.state, "video_local");
  EXPECT_EQ(part.index_order, 1);
  EXPECT_EQ(part.upload.id, -1);
  EXPECT_EQ(part.tree_id, -1);
  EXPECT_EQ(part.cid, -1);

  const ugcInfo archive;
  EXPECT_EQ(archive.state, 9999999);
  EXPECT_EQ(archive.keywords_change, 1);
  EXPECT_EQ(archive.aid, -1);

  // A new result holds no data, no list and no archives.
  const TaskResult result;
  EXPECT_EQ(result.data, nullptr);
  EXPECT_EQ(result.list, nullptr);
  EXPECT_TRUE(result.archives.empty());
}

class SubmitInfoTest : public foundation_test::ProfileFixture {};

TEST_F(SubmitInfoTest, CarriesCurrentMemberAndEmptyVideoList) {
  // Before any login the member id is -1.
  EXPECT_EQ(submitInfo().mid, -1);
  Profile::GetInstance()->SetCurrentUser("alice", 4242, 100, "key", true);
  // A record built now reads the current member id at construction, so it shows 4242 after the
  // login above.
  const submitInfo info;
  EXPECT_EQ(info.mid, 4242);
  EXPECT_EQ(info.videos, "[]");
  EXPECT_EQ(info.mission_id, 0);
  EXPECT_EQ(info.type_id, -1);
}

// A record keeps the other kind's field when the user switches kind; only
// the current kind's event or source goes out.
TEST_F(SubmitInfoTest, SendsOnlyTheCurrentKindsEventAndSource) {
  struct Case {
    int copyright;
    int expected_mission;
    const char* expected_refer;
  };
  const Case cases[] = {
      {1, 77, ""},        // self-made, former source dropped
      {2, -1, "sm9"},     // reprint, former event dropped
      {0, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.copyright);
    ugcInfo archive;
    archive.copyright = c.copyright;
    archive.mission_id = 77;
    archive.refer = "sm9";
    archive.description = "desc";
    const submitInfo info(archive, "[]");
    EXPECT_EQ(info.mission_id, c.expected_mission);
    EXPECT_EQ(info.refer, c.expected_refer);
    EXPECT_EQ(info.description, "desc");
  }
}

}  // namespace
