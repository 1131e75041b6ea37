/*
 * Checks the archive state tables against one row per code: each code's display text, or that it
 * has none, and whether it belongs to each of five state groups. A second test pins the size of
 * every group, so a code added to a group but missing from the rows still fails.
 */
#include <gtest/gtest.h>

#include "foundation/ArchiveStates.h"

namespace {

struct StateCase {
  int code;
  // Each flag says whether the group of the same name must contain this code.
  const wchar_t* text;  // null: no entry
  bool reviewing, failed, hide_reason, skip_base, locked;
};

// The codes -17 and kLocalArchiveState must have no text and belong to no group; -100 has an entry
// whose text is empty.
const StateCase kStates[] = {
    {1, L"橙色通过", false, false, false, true, false},
    {0, L"开放浏览", false, false, true, true, false},
    {-1, L"转码完成\uFF0C等待审核...", true, false, true, true, false},
    {-2, L"退回", false, true, false, false, false},
    {-3, L"锁定", false, true, false, false, true},
    {-4, L"锁定", false, true, false, false, true},
    {-5, L"锁定", false, true, false, false, true},
    {-6, L"修改内容待审核...", true, false, true, true, false},
    {-9, L"转码中", true, false, true, true, false},
    {-11, L"视频源待修", true, false, true, true, false},
    {-12, L"上传失败", false, true, false, true, false},
    {-14, L"退回", false, true, false, false, false},
    {-16, L"转码失败", false, true, false, true, false},
    {-20, L"等待审核中...", true, false, false, true, false},
    {-30, L"转码中", true, false, false, true, false},
    {-100, L"", false, false, false, false, false},
    {-17, nullptr, false, false, false, false, false},
    {kLocalArchiveState, nullptr, false, false, false, false, false},
};

TEST(ArchiveStatesTest, TextsAndGroups) {
  EXPECT_EQ(ArchiveStateText.size(), 21u);
  for (const StateCase& c : kStates) {
    // Adds the code to any failure message, since the loop shares one test.
    SCOPED_TRACE(c.code);
    auto it = ArchiveStateText.find(c.code);
    if (c.text) {
      // ASSERT stops this row here, so the end iterator is never dereferenced.
      ASSERT_NE(it, ArchiveStateText.end());
      EXPECT_EQ(it->second, c.text);
    } else {
      EXPECT_EQ(it, ArchiveStateText.end());
    }
    // Comparing count() with 1 turns set membership into a bool to match the row's flag.
    EXPECT_EQ(ReviewingStates.count(c.code) == 1, c.reviewing);
    EXPECT_EQ(FailedStates.count(c.code) == 1, c.failed);
    EXPECT_EQ(HideRejectReasonStates.count(c.code) == 1, c.hide_reason);
    EXPECT_EQ(SkipBaseInfoStates.count(c.code) == 1, c.skip_base);
    EXPECT_EQ(LockedStates.count(c.code) == 1, c.locked);
  }
}

TEST(ArchiveStatesTest, GroupSizes) {
  // These counts also catch codes that are in a group but absent from kStates.
  EXPECT_EQ(ReviewingStates.size(), 11u);
  EXPECT_EQ(FailedStates.size(), 7u);
  EXPECT_EQ(HideRejectReasonStates.size(), 10u);
  EXPECT_EQ(SkipBaseInfoStates.size(), 15u);
  EXPECT_EQ(LockedStates.size(), 3u);
}

}  // namespace
