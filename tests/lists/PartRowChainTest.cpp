// The ordered rows of a part list and their one animation, with plain rows.
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "ListsFixture.h"
#include "lists/PartRowChain.h"

namespace lists_test {
namespace {

class PartRowChainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    list_ = std::make_unique<QWidget>();
    list_->setFixedSize(813, 53);
    button_ = new QPushButton(list_.get());
    button_->setGeometry(9, 15, 140, 28);
    chain_ = new PartRowChain(
        list_.get(), button_, 53, QPoint(9, 15), [this](QWidget* row) { return index_[row]; },
        [this](QWidget* row, int index) {
          index_[row] = index;
          ++index_writes_;
        });
    QObject::connect(chain_, &PartRowChain::sigRemoved, [this] { ++removed_; });
    QObject::connect(chain_, &PartRowChain::sigMoved, [this] { ++moved_; });
    for (int i = 0; i < 4; ++i) {
      rows_[i] = new QWidget(list_.get());
      rows_[i]->setAttribute(Qt::WA_DeleteOnClose);
      rows_[i]->resize(795, 46);
      index_[rows_[i]] = i + 1;
      chain_->Append(rows_[i]);
    }
  }

  void TearDown() override {
    list_.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  std::vector<int> Ys() const {
    std::vector<int> ys;
    for (QWidget* row : chain_->Rows()) ys.push_back(row->y());
    return ys;
  }

  std::unique_ptr<QWidget> list_;
  QPushButton* button_ = nullptr;
  PartRowChain* chain_ = nullptr;
  QWidget* rows_[4] = {};
  std::map<QWidget*, int> index_;
  int index_writes_ = 0;
  int removed_ = 0;
  int moved_ = 0;
};

TEST_F(PartRowChainTest, AppendPlacesRowsAndButton) {
  EXPECT_EQ(Ys(), (std::vector<int>{5, 53, 101, 149}));
  EXPECT_EQ(rows_[0]->x(), 3);
  EXPECT_EQ(list_->height(), 53 + 4 * 48);
  EXPECT_EQ(button_->pos(), QPoint(9, 15 + 4 * 48));
}

TEST_F(PartRowChainTest, RemovalMovesTheRestUpInFourSteps) {
  ASSERT_TRUE(chain_->Remove(rows_[1]));
  EXPECT_EQ(chain_->Count(), 3);
  EXPECT_EQ(index_[rows_[2]], 2);
  EXPECT_EQ(index_[rows_[3]], 3);
  const int heights[] = {233, 221, 209, 197};
  for (int tick = 0; tick < 4; ++tick) {
    chain_->Tick();
    EXPECT_EQ(rows_[2]->y(), 101 - 12 * (tick + 1)) << tick;
    EXPECT_EQ(list_->height(), heights[tick]) << tick;
    EXPECT_EQ(removed_, 0);
  }
  chain_->Tick();
  EXPECT_EQ(removed_, 1);
  EXPECT_FALSE(chain_->Animating());
  EXPECT_EQ(Ys(), (std::vector<int>{5, 53, 101}));
  EXPECT_EQ(button_->y(), 15 + 3 * 48);
}

TEST_F(PartRowChainTest, MoveKeepsIndexesWithThePlaces) {
  ASSERT_TRUE(chain_->Move(rows_[0], 2));
  EXPECT_TRUE(chain_->Reordering());
  EXPECT_EQ(chain_->Rows(), (std::vector<QWidget*>{rows_[1], rows_[2], rows_[0], rows_[3]}));
  EXPECT_EQ(index_[rows_[1]], 1);
  EXPECT_EQ(index_[rows_[2]], 2);
  EXPECT_EQ(index_[rows_[0]], 3);
  EXPECT_EQ(index_[rows_[3]], 4);
  EXPECT_EQ(index_writes_, 3);  // the untouched row is not written
  chain_->Tick();
  EXPECT_EQ(rows_[1]->y(), 53 - 12);
  EXPECT_EQ(rows_[0]->y(), 5);  // the dragged row jumps at the end
  for (int tick = 0; tick < 4; ++tick) chain_->Tick();
  EXPECT_EQ(moved_, 1);
  EXPECT_EQ(Ys(), (std::vector<int>{5, 53, 101, 149}));
}

// A dragged row stays in its old place until the slide ends, while the
// others slide over it. A point two rows cover belongs to the one the user
// sees there, whatever their order in the list.
TEST_F(PartRowChainTest, APointTwoSlidingRowsCoverIsTheTopRows) {
  chain_->Move(rows_[3], 0);  // the newest row, drawn on top, goes first
  chain_->Finish();
  chain_->Move(rows_[3], 3);  // and back: the first row slides up under it
  chain_->Tick();
  chain_->Tick();
  const QPoint point(400, 40);
  ASSERT_TRUE(rows_[3]->geometry().contains(point));
  ASSERT_TRUE(rows_[0]->geometry().contains(point));
  EXPECT_EQ(list_->childAt(point), rows_[3]);
  EXPECT_EQ(chain_->RowAt(point), rows_[3]);
  EXPECT_EQ(chain_->RowAt(QPoint(400, 1000)), nullptr);
}

TEST_F(PartRowChainTest, NewWorkFinishesTheRunningAnimation) {
  chain_->Move(rows_[3], 0);
  chain_->Tick();
  ASSERT_TRUE(chain_->Remove(rows_[1]));  // ends the move first
  EXPECT_EQ(moved_, 1);
  EXPECT_EQ(chain_->Rows(), (std::vector<QWidget*>{rows_[3], rows_[0], rows_[2]}));
  EXPECT_EQ(index_[rows_[3]], 1);
  EXPECT_EQ(index_[rows_[0]], 2);
  EXPECT_EQ(index_[rows_[2]], 3);
  chain_->Finish();
  EXPECT_EQ(removed_, 1);
  EXPECT_EQ(Ys(), (std::vector<int>{5, 53, 101}));
}

TEST_F(PartRowChainTest, RowDeletedFromOutsideLeavesTheChain) {
  chain_->Move(rows_[0], 3);
  delete rows_[2];
  chain_->Finish();
  EXPECT_EQ(chain_->Count(), 3);
  EXPECT_EQ(Ys(), (std::vector<int>{5, 53, 101}));
  EXPECT_EQ(list_->height(), 53 + 3 * 48);
}

TEST_F(PartRowChainTest, ClearStopsTheAnimation) {
  QPointer<QWidget> last = rows_[3];
  chain_->Remove(rows_[0]);
  chain_->Clear();
  EXPECT_FALSE(chain_->Animating());
  EXPECT_EQ(removed_, 0);
  EXPECT_EQ(chain_->Count(), 0);
  EXPECT_EQ(list_->height(), 53);
  EXPECT_EQ(button_->pos(), QPoint(9, 15));
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(last.isNull());
}

// A list cleared while a dragged row still slides (a view arrived) ends the
// move first: whoever sends the order on sigMoved sends the new order, once.
TEST_F(PartRowChainTest, ClearDuringAMoveEndsItWithItsSignal) {
  std::vector<QWidget*> order_at_signal;
  QObject::connect(chain_, &PartRowChain::sigMoved, [&] { order_at_signal = chain_->Rows(); });
  ASSERT_TRUE(chain_->Move(rows_[3], 0));
  chain_->Tick();
  chain_->Clear();
  EXPECT_EQ(moved_, 1);
  EXPECT_EQ(order_at_signal, (std::vector<QWidget*>{rows_[3], rows_[0], rows_[1], rows_[2]}));
  EXPECT_EQ(index_[rows_[3]], 1);
  EXPECT_EQ(chain_->Count(), 0);
  chain_->Clear();
  EXPECT_EQ(moved_, 1);
}

TEST_F(PartRowChainTest, NothingMovesWithoutAChange) {
  EXPECT_FALSE(chain_->Move(rows_[1], 1));
  EXPECT_FALSE(chain_->Move(rows_[1], 4));
  QWidget stranger;
  EXPECT_FALSE(chain_->Remove(&stranger));
  EXPECT_FALSE(chain_->Animating());
}

}  // namespace
}  // namespace lists_test
