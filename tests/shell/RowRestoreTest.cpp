// Rows of stored archives built a few at once, the rest between events.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "shell/RowRestore.h"
#include "support/TestUtil.h"

namespace {

class RowRestoreTest : public ::testing::Test {
 protected:
  std::vector<qint64> built_;
  // built_ is declared before restore_, so it exists before the callback can run; the callback
  // records each archive id in the order it is built.
  RowRestore restore_{[this](qint64 id) { built_.push_back(id); }, 16};
};

TEST_F(RowRestoreTest, BuildsTheFirstAtOnceAndTheOthersInOrderFromTheEventLoop) {
  // With 2 built at once, 5 and 3 are built inside Start, and 9, 1, 4 wait in that order for the
  // event loop.
  restore_.Start({5, 3, 9, 1, 4}, 2);
  EXPECT_EQ(built_, (std::vector<qint64>{5, 3}));
  EXPECT_EQ(restore_.Waiting(), (std::deque<qint64>{9, 1, 4}));
  // WaitUntil runs the event loop until the queue is empty, and the rows keep the list's order.
  ASSERT_TRUE(testutil::WaitUntil([&] { return restore_.Waiting().empty(); }));
  EXPECT_EQ(built_, (std::vector<qint64>{5, 3, 9, 1, 4}));
}

TEST_F(RowRestoreTest, FewerArchivesThanAtOnceAreAllBuiltNow) {
  // When the list holds fewer ids than the at-once count, all of them are built now and nothing is
  // queued. An empty list builds nothing and leaves the two earlier rows as they are.
  restore_.Start({2, 8}, 3);
  EXPECT_EQ(built_, (std::vector<qint64>{2, 8}));
  EXPECT_TRUE(restore_.Waiting().empty());
  restore_.Start({}, 3);
  EXPECT_EQ(built_.size(), 2u);
}

TEST_F(RowRestoreTest, FinishBuildsEveryWaitingRowNowAndNothingMoreComes) {
  restore_.Start({1, 2, 3, 4}, 1);
  // Finish builds 2, 3 and 4 synchronously. Pumping afterwards adds nothing, so no queued event
  // builds a row a second time.
  restore_.Finish();
  EXPECT_EQ(built_, (std::vector<qint64>{1, 2, 3, 4}));
  EXPECT_TRUE(restore_.Waiting().empty());
  testutil::PumpEvents();
  EXPECT_EQ(built_.size(), 4u);
}

TEST_F(RowRestoreTest, DroppedRowsAreNeverBuilt) {
  restore_.Start({1, 2, 3, 4}, 1);
  // Drop empties the queue. Neither later events nor a Finish on the empty queue build 2, 3 or 4.
  restore_.Drop();
  EXPECT_TRUE(restore_.Waiting().empty());
  testutil::PumpEvents();
  restore_.Finish();
  EXPECT_EQ(built_, (std::vector<qint64>{1}));
}

TEST_F(RowRestoreTest, ANewStartReplacesWhatTheEarlierOneLeft) {
  restore_.Start({1, 2, 3, 4}, 1);
  // The second Start builds 7 at once and replaces the earlier queue {2, 3, 4} with {8, 9}.
  restore_.Start({7, 8, 9}, 1);
  EXPECT_EQ(restore_.Waiting(), (std::deque<qint64>{8, 9}));
  ASSERT_TRUE(testutil::WaitUntil([&] { return restore_.Waiting().empty(); }));
  // No archive of the first list after its first row, none twice.
  EXPECT_EQ(built_, (std::vector<qint64>{1, 7, 8, 9}));
}

}  // namespace
