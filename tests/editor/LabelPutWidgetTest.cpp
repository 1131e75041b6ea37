// The plain row of tag chips: adding, refusing, pressing a chip away and
// removing chips by their tag.
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include "editor/UiLabelItem.h"
#include "editor/UiLabelPutWidget.h"
#include "support/SignalRecorder.h"

namespace {

// Fixture: each test builds a fresh row inside a shown 500 by 30 page, so the chips' positions can
// be compared.
class LabelPutWidgetTest : public ::testing::Test {
 protected:
  LabelPutWidgetTest() {
    // The row is a child of page_, so page_ owns and deletes it and row_ only borrows the pointer.
    row_ = new UiLabelPutWidget(&page_);
    row_->resize(500, 30);
    page_.resize(500, 30);
    page_.show();
  }

  // Runs pending events and then deferred deletions, so chips removed by a press are destroyed
  // before the test counts children or reads positions.
  void Settle() {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  static void Press(QWidget* chip, Qt::MouseButton button) {
    // The press lands at (3, 3), inside the chip's top-left corner, and the same button is given
    // as the only one held.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), button, button, Qt::NoModifier);
    QApplication::sendEvent(chip, &press);
  }

  QWidget page_;
  UiLabelPutWidget* row_ = nullptr;
};

TEST_F(LabelPutWidgetTest, ChipsFollowEachOtherInTheOrderAdded) {
  for (const char* tag : {"骑行", "Vlog", "a<b>"}) EXPECT_TRUE(row_->AddItem(QString::fromUtf8(tag)));
  Settle();
  EXPECT_EQ(row_->Items(), (QStringList{QString::fromUtf8("骑行"), "Vlog", "a<b>"}));
  const QList<UiLabelItem*> chips = row_->Chips();
  ASSERT_EQ(chips.size(), 3);
  for (int i = 1; i < chips.size(); ++i) {
    // Chip i must start right of chip i-1's right edge; the streamed index names the failing pair.
    EXPECT_GT(chips[i]->x(), chips[i - 1]->geometry().right()) << i;
    EXPECT_EQ(chips[i]->y(), chips[0]->y());
  }
  // The tag is the user's text: shown as typed, not as markup.
  EXPECT_TRUE(chips[2]->TextLabel()->text().contains("a&lt;b&gt;"));
}

TEST_F(LabelPutWidgetTest, RefusesEmptyTextsAndTagsAlreadyThere) {
  ASSERT_TRUE(row_->AddItem("a"));
  struct Case {
    const char* text;
  } cases[] = {{""}, {"   "}, {"a"}};
  for (const Case& c : cases) {
    // The trace labels each failure with its text, since the blank case otherwise prints like the
    // empty one.
    SCOPED_TRACE(c.text);
    EXPECT_FALSE(row_->AddItem(c.text));
    EXPECT_EQ(row_->Items(), QStringList{"a"});
  }
  // Only an exact match is the same tag.
  EXPECT_TRUE(row_->AddItem(" a"));
  EXPECT_EQ(row_->Items(), (QStringList{"a", " a"}));
}

TEST_F(LabelPutWidgetTest, PressingAChipRemovesItAndSaysWhich) {
  for (const char* tag : {"a", "b", "c"}) row_->AddItem(tag);
  Settle();
  SignalRecorder deleted(row_, &UiLabelPutWidget::sigItemDeleted);
  UiLabelItem* b = row_->Chips()[1];
  // b's position is saved so the test can check that c moves into it once b is removed.
  const int b_x = b->x();

  Press(b, Qt::RightButton);  // only the left button removes
  Settle();
  EXPECT_EQ(row_->Items(), (QStringList{"a", "b", "c"}));
  EXPECT_TRUE(deleted.isEmpty());

  Press(b, Qt::LeftButton);
  Settle();
  EXPECT_EQ(row_->Items(), (QStringList{"a", "c"}));
  ASSERT_EQ(deleted.count(), 1);
  EXPECT_EQ(deleted.at(0).at(0).toString(), "b");
  EXPECT_EQ(row_->Chips()[1]->x(), b_x);  // the next chip closes the gap
  // Counting child widgets checks that the removed chip is destroyed, not only dropped from
  // Items().
  EXPECT_EQ(row_->findChildren<UiLabelItem*>().size(), 2);
}

TEST_F(LabelPutWidgetTest, DeleteAndClearByTagWithoutTheSignal) {
  for (const char* tag : {"a", "b", "c"}) row_->AddItem(tag);
  SignalRecorder deleted(row_, &UiLabelPutWidget::sigItemDeleted);
  EXPECT_TRUE(row_->DeleteItem("a"));
  // DeleteItem returns false for a tag already removed and for one never added.
  EXPECT_FALSE(row_->DeleteItem("a"));
  EXPECT_FALSE(row_->DeleteItem("zz"));
  EXPECT_EQ(row_->Items(), (QStringList{"b", "c"}));
  row_->Clear();
  Settle();
  EXPECT_TRUE(row_->Items().isEmpty());
  EXPECT_TRUE(row_->findChildren<UiLabelItem*>().isEmpty());
  EXPECT_TRUE(deleted.isEmpty());
  // A cleared row takes the same tags again.
  EXPECT_TRUE(row_->AddItem("a"));
}

}  // namespace
